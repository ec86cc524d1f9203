#include "tools/vlmtool/song_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "files/song_file.h"
#include "model/song_records.h"
#include "platform/windowing/console_backend.h"
#include "shell/engine_link.h"

bool SongSession::open() {
  // No MIDI device is needed to read or write a file; the largest pool takes any song.
  opened_ = startEngine([] {
              EngineState& s = engineState();
              s.memBlocksWanted = MAX_POOL_BLOCKS;
              s.deviceA = s.deviceB = s.deviceIn = 0;
            }) == 0;
  return opened_;
}

SongSession::~SongSession() {
  if (opened_) stopEngine();
}

std::vector<const char*> pathArguments(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i)
    if (!takeConsoleOption(argv[i])) paths.push_back(argv[i]);
  return paths;
}

bool parsePatternNumber(const char* text, int& pattern) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > PATTERN_COUNT) {
    std::fprintf(stderr, "vlmtool: pattern %s: give a number from 1 to %d\n", text, PATTERN_COUNT);
    return false;
  }
  pattern = static_cast<int>(value) - 1;
  return true;
}

bool setSongPath(const char* path) {
  if (std::strlen(path) >= sizeof filePath) {
    std::fprintf(stderr, "vlmtool: %s: path too long (at most %zu characters)\n", path,
                 sizeof filePath - 1);
    return false;
  }
  std::strcpy(filePath, path);
  return true;
}

bool loadSongFile(const char* path) {
  if (!setSongPath(path)) return false;
  if (!loadSong(1)) {
    // A file that cannot be opened is the one failure loadSong leaves to its caller to tell.
    std::fprintf(stderr, "vlmtool: %s was not loaded\n", path);
    return false;
  }
  return true;
}

bool saveSongFile(const char* path) {
  consoleBackend().queueFilePath(path);
  if (!saveSong()) {
    std::fprintf(stderr, "vlmtool: %s was not written\n", path);
    return false;
  }
  return true;
}
