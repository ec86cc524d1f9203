#include "files/settings_file.h"

#include <algorithm>
#include <cstring>

#include "files/file_buffer.h"
#include "platform/windowing/file_access.h"

namespace {

std::int16_t read16() {
  std::uint8_t b[2] = {};
  readBytes(b, 2);
  return static_cast<std::int16_t>(b[0] | b[1] << 8);
}

std::uint8_t read8() {
  std::uint8_t b = 0;
  readBytes(&b, 1);
  return b;
}

// Byte by byte up to and including the zero; what does not fit the buffer is skipped, so the
// buffer always ends in a zero and the reader stays on the layout.
void readString(char* into, int capacity) {
  int n = 0;
  for (;;) {
    std::uint8_t c = 0;
    if (readBytes(&c, 1) == 0 || c == 0) break;
    if (n < capacity - 1) into[n++] = static_cast<char>(c);
  }
  into[n] = 0;
}

void write16(std::int16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  writeBytes(b, 2);
}

void write8(std::uint8_t v) { writeBytes(&v, 1); }

void writeString(const char* s, int capacity) {
  const std::size_t n = strnlen(s, static_cast<std::size_t>(capacity - 1));
  writeBytes(s, static_cast<std::uint32_t>(n));
  write8(0);
}

void write32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  writeBytes(b, 4);
}

}  // namespace

bool composeSettingsPath(const char* directory, char* path, int capacity) {
  const std::size_t dirLength = std::strlen(directory);
  const bool slash = dirLength > 0 && directory[dirLength - 1] == '/';
  const std::size_t needed = dirLength + (slash ? 0 : 1) + std::strlen(SETTINGS_FILE_NAME) + 1;
  if (capacity <= 0 || needed > static_cast<std::size_t>(capacity)) {
    if (capacity > 0) path[0] = 0;
    return false;
  }
  std::memcpy(path, directory, dirLength);
  std::size_t at = dirLength;
  if (!slash) path[at++] = '/';
  std::strcpy(path + at, SETTINGS_FILE_NAME);
  return true;
}

bool readSettingsFile(const char* path, SettingsImage& image) {
  const int handle = fileOpen(path, FILE_READ | FILE_SHARE_DENY_WRITE);
  if (handle == FILE_ERROR) return false;
  startReading(handle);
  std::uint8_t tag[4] = {};
  readBytes(tag, 4);
  const std::uint32_t found = tag[0] | tag[1] << 8 | tag[2] << 16 | static_cast<std::uint32_t>(tag[3]) << 24;
  if (found != SETTINGS_FILE_TAG) {
    fileClose(handle);
    return false;
  }
  SettingsImage s = image;
  s.deviceA = read16();
  s.deviceB = read16();
  s.deviceIn = read16();
  s.memBlocksWanted = read16();
  for (auto& port : s.gmFlags)
    for (std::int16_t& flag : port) flag = read16();
  s.timerInterval = read16();
  read16();
  s.windowLeft = read16();
  s.windowTop = read16();
  s.windowWidth = read16();
  s.windowHeight = read16();
  s.simpleBarDisplay = read8();
  s.clickPlaying = read8();
  s.clickOn = read8();
  s.clockOut = read8();
  s.actualPosition = read8();
  s.countIn2Bars = read8();
  s.chaseEvents = read8();
  s.resetOnStop = read8();
  s.ccVolume = read8();
  for (char* entry : s.recentFiles) readString(entry, RECENT_ENTRY_CHARS);
  s.zoomProgram = read16();
  s.showRealTimeClock = read8();
  s.allowDoubleClicks = read8();
  s.rememberPaths = read8();
  for (char* name : s.deviceNames) {
    readBytes(name, SETTINGS_DEVICE_NAME_CHARS);
    name[SETTINGS_DEVICE_NAME_CHARS - 1] = 0;
  }
  skipBytes(SETTINGS_ZERO_BYTES - 3 * SETTINGS_DEVICE_NAME_CHARS);
  readString(s.songLoadDir, SETTINGS_DIR_CHARS);
  readString(s.midiLoadDir, SETTINGS_DIR_CHARS);
  readString(s.songSaveDir, SETTINGS_DIR_CHARS);
  readString(s.midiSaveDir, SETTINGS_DIR_CHARS);
  const bool complete = !fileReadShort();
  fileClose(handle);
  // A file cut off before its last directory would leave zeros for whatever it lacked (a timer
  // interval or memory amount of 0 among them): all of it is taken, or none.
  if (!complete) return false;
  image = s;
  return true;
}

bool writeSettingsFile(const char* path, const SettingsImage& s) {
  const int handle = fileCreate(path);
  if (handle == FILE_ERROR) return false;
  startWriting(handle);
  write32(SETTINGS_FILE_TAG);
  write16(s.deviceA);
  write16(s.deviceB);
  write16(s.deviceIn);
  write16(s.memBlocksWanted);
  for (const auto& port : s.gmFlags)
    for (std::int16_t flag : port) write16(flag);
  write16(s.timerInterval);
  write16(0);
  write16(s.windowLeft);
  write16(s.windowTop);
  write16(s.windowWidth);
  write16(s.windowHeight);
  write8(s.simpleBarDisplay);
  write8(s.clickPlaying);
  write8(s.clickOn);
  write8(s.clockOut);
  write8(s.actualPosition);
  write8(s.countIn2Bars);
  write8(s.chaseEvents);
  write8(s.resetOnStop);
  write8(s.ccVolume);
  for (const char* entry : s.recentFiles) writeString(entry, RECENT_ENTRY_CHARS);
  write16(s.zoomProgram);
  write8(s.showRealTimeClock);
  write8(s.allowDoubleClicks);
  write8(s.rememberPaths);
  for (const char* name : s.deviceNames) {
    char padded[SETTINGS_DEVICE_NAME_CHARS] = {};
    std::memcpy(padded, name, strnlen(name, SETTINGS_DEVICE_NAME_CHARS - 1));
    writeBytes(padded, SETTINGS_DEVICE_NAME_CHARS);
  }
  const std::uint8_t zeros[SETTINGS_ZERO_BYTES - 3 * SETTINGS_DEVICE_NAME_CHARS] = {};
  writeBytes(zeros, sizeof zeros);
  writeString(s.songLoadDir, SETTINGS_DIR_CHARS);
  writeString(s.midiLoadDir, SETTINGS_DIR_CHARS);
  writeString(s.songSaveDir, SETTINGS_DIR_CHARS);
  writeString(s.midiSaveDir, SETTINGS_DIR_CHARS);
  write32(SETTINGS_FILE_TAG);
  return flushFile() == 1;
}

WindowPlacement placeRememberedWindow(const WindowPlacement& r, int screenWidth, int screenHeight) {
  WindowPlacement p = r;
  p.left = std::min(p.left, screenWidth - MIN_WINDOW_WIDTH);
  p.top = std::min(p.top, screenHeight - MIN_WINDOW_HEIGHT);
  if (p.left < -3) p.left = -4;
  if (p.top < -3) p.top = -4;
  p.width = std::max(p.width, MIN_WINDOW_WIDTH);
  p.height = std::max(p.height, MIN_WINDOW_HEIGHT);
  return p;
}
