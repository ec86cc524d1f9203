/*
 * Stores the settings as one sequential byte stream, reads them back, and fits a remembered window
 * to the current screen. Reader and writer each go through the fields by hand in the same order,
 * so a field added or resized in one must change at the same place in the other. The small helpers
 * ignore the result of each transfer; success is judged once, by fileReadShort after the last read
 * and by flushFile after the last write. startReading or startWriting must come before the first
 * field.
 */
#include "files/settings_file.h"

#include <algorithm>
#include <cstring>

#include "files/file_buffer.h"
#include "platform/windowing/file_access.h"

namespace {

// The cast restores the sign: bytes FC FF give 65532, which becomes -4.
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

// Byte by byte up to and including the zero, and never past the end of the file. A path longer
// than the system allows names no file: it is read as none, and the reader stays on the layout.
void readString(std::string& into) {
  into.clear();
  bool tooLong = false;
  for (;;) {
    std::uint8_t c = 0;
    if (readBytes(&c, 1) == 0 || c == 0) break;
    // The + 1 leaves room for the zero, so 4095 characters are kept and a 4096th marks the path as
    // too long.
    if (into.size() + 1 < SETTINGS_PATH_MAX) into += static_cast<char>(c);
    else tooLong = true;
  }
  if (tooLong) into.clear();
}

void write16(std::int16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  writeBytes(b, 2);
}

void write8(std::uint8_t v) { writeBytes(&v, 1); }

// The path and its zero. One longer than the reader takes is written as none: cut, it would name
// another file.
void writeString(const std::string& s) {
  // Measured to the first zero, where the reader will stop; a zero inside the string would
  // otherwise shift every field behind it.
  const std::size_t n = std::strlen(s.c_str());
  if (n < SETTINGS_PATH_MAX) writeBytes(s.data(), static_cast<std::uint32_t>(n));
  write8(0);
}

void write32(std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  writeBytes(b, 4);
}

}  // namespace

std::string composeSettingsPath(std::string_view directory) {
  std::string path(directory);
  // The empty test must come first, as back() on an empty string is undefined.
  if (path.empty() || path.back() != '/') path += '/';
  return path + SETTINGS_FILE_NAME;
}

bool readSettingsFile(const std::string& path, SettingsImage& image) {
  const int handle = fileOpen(path.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (handle == FILE_ERROR) return false;
  startReading(handle);
  std::uint8_t tag[4] = {};
  readBytes(tag, 4);
  // The top byte is widened before its shift, since 24 places could reach the sign bit of an int.
  const std::uint32_t found = tag[0] | tag[1] << 8 | tag[2] << 16 | static_cast<std::uint32_t>(tag[3]) << 24;
  if (found != SETTINGS_FILE_TAG) {
    fileClose(handle);
    return false;
  }
  // Fields go into a copy, so a file that proves incomplete leaves the caller's image untouched.
  SettingsImage s = image;
  s.deviceA = read16();
  s.deviceB = read16();
  s.deviceIn = read16();
  s.memBlocksWanted = read16();
  for (auto& port : s.gmFlags)
    for (std::int16_t& flag : port) flag = read16();
  s.timerInterval = read16();
  // Consumes the two zero bytes behind timerInterval; without this the window fields would be read
  // two bytes early.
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
  for (std::string& entry : s.recentFiles) readString(entry);
  s.zoomProgram = read16();
  s.showRealTimeClock = read8();
  s.allowDoubleClicks = read8();
  s.rememberPaths = read8();
  for (char* name : s.deviceNames) {
    readBytes(name, SETTINGS_DEVICE_NAME_CHARS);
    // A name filling all 32 bytes has no terminator, so its last character gives way to one.
    name[SETTINGS_DEVICE_NAME_CHARS - 1] = 0;
  }
  // 195 - 3 * 32 leaves 99 spare bytes to pass before the directories.
  skipBytes(SETTINGS_ZERO_BYTES - 3 * SETTINGS_DEVICE_NAME_CHARS);
  readString(s.songLoadDir);
  readString(s.midiLoadDir);
  readString(s.songSaveDir);
  readString(s.midiSaveDir);
  const bool complete = !fileReadShort();
  fileClose(handle);
  // A file cut off before its last directory would leave zeros for whatever it lacked (a timer
  // interval or memory amount of 0 among them): all of it is taken, or none.
  if (!complete) return false;
  image = s;
  return true;
}

bool writeSettingsFile(const std::string& path, const SettingsImage& s) {
  const int handle = fileCreate(path.c_str());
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
  for (const std::string& entry : s.recentFiles) writeString(entry);
  write16(s.zoomProgram);
  write8(s.showRealTimeClock);
  write8(s.allowDoubleClicks);
  write8(s.rememberPaths);
  for (const char* name : s.deviceNames) {
    char padded[SETTINGS_DEVICE_NAME_CHARS] = {};
    // At most 31 characters are copied into the zeroed array, so the name stays terminated and
    // nothing left behind its zero reaches the file.
    std::memcpy(padded, name, strnlen(name, SETTINGS_DEVICE_NAME_CHARS - 1));
    writeBytes(padded, SETTINGS_DEVICE_NAME_CHARS);
  }
  const std::uint8_t zeros[SETTINGS_ZERO_BYTES - 3 * SETTINGS_DEVICE_NAME_CHARS] = {};
  writeBytes(zeros, sizeof zeros);
  writeString(s.songLoadDir);
  writeString(s.midiLoadDir);
  writeString(s.songSaveDir);
  writeString(s.midiSaveDir);
  write32(SETTINGS_FILE_TAG);
  return flushFile() == 1;
}

// The upper limit is applied before the lower, so on a screen narrower than 320 the left edge ends
// at -4 at the lowest. On a 1920 wide screen a left of 1800 becomes 1600, -3 stays and -10 becomes
// -4. Only the minimum size is sure to fit: a width of 800 at 1600 still reaches past the right
// edge.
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
