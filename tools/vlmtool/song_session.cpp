#include "tools/vlmtool/song_session.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/pool.h"
#include "files/song_file.h"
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
