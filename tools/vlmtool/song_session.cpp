/*
 * Runs the engine library for command line work without MIDI devices and moves song files in and
 * out through the program's own load and save calls. SongSession stops on destruction only an
 * engine that it started. File failures are told through one recorded error code, cleared before
 * an operation and read by reportFileError after it.
 */
#include "tools/vlmtool/song_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "files/song_file.h"
#include "model/song_records.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "shell/engine_link.h"

bool SongSession::open(int poolBlocks) {
  // No MIDI device is needed to read or write a file, nor the device lists.
  setMultimediaBackend(MultimediaBackend::noDevices);
  // startEngine returns 0 on success. The block count is narrowed to 16 bits, so it must not
  // exceed 32767.
  opened_ = startEngine([poolBlocks] {
              EngineState& s = engineState();
              s.memBlocksWanted = static_cast<std::int16_t>(poolBlocks);
              s.deviceA = s.deviceB = s.deviceIn = 0;
            }) == 0;
  return opened_;
}

SongSession::~SongSession() {
  if (opened_) stopEngine();
}

bool inputFileOpens(const std::string& path) {
  clearFileError();
  const int handle = fileOpen(path.c_str(), FILE_READ);
  if (handle == FILE_ERROR) {
    if (!reportFileError(path)) std::fprintf(stderr, "vlmtool: %s cannot be opened\n", path.c_str());
    return false;
  }
  fileClose(handle);
  return true;
}

bool reportFileError(const std::string& path) {
  if (fileErrorCode() == 0) return false;
  std::fprintf(stderr, "vlmtool: %s: %s\n", path.c_str(), std::strerror(fileErrorCode()));
  return true;
}

namespace {

bool parseNumber(const char* what, const char* text, int count, int& index) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The first two tests refuse text without digits and trailing characters, as in "3x". strtol
  // saturates on overflow, so huge numbers fail the range test. "3" gives index 2; on failure
  // index is left alone.
  if (end == text || *end != '\0' || value < 1 || value > count) {
    std::fprintf(stderr, "vlmtool: %s %s: give a number from 1 to %d\n", what, text, count);
    return false;
  }
  index = static_cast<int>(value) - 1;
  return true;
}

}  // namespace

bool parsePatternNumber(const char* text, int& pattern) { return parseNumber("pattern", text, PATTERN_COUNT, pattern); }

bool parseTrackNumber(const char* text, int& track) { return parseNumber("track", text, TRACKS_PER_PATTERN, track); }

void setSongPath(const std::string& path) { filePath = path; }

bool loadSongFile(const std::string& path) {
  // A file that cannot be opened is the one failure loadSong leaves to its caller to tell.
  setSongPath(path);
  if (!inputFileOpens(path)) return false;
  return loadSong(1) == 1;  // every other failure has shown its message
}

bool saveSongFile(const std::string& path) {
  // The path must be queued before saveSong runs, because its dialog takes the name from there.
  consoleBackend().queueFilePath(path);
  clearFileError();
  if (!saveSong()) {
    if (!reportFileError(path)) std::fprintf(stderr, "vlmtool: %s was not written\n", path.c_str());
    return false;
  }
  return true;
}
