#include "tools/vlmtool/song_session.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/pool.h"
#include "files/song_file.h"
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

bool setSongPath(const char* path) {
  if (std::strlen(path) >= sizeof filePath) {
    std::fprintf(stderr, "vlmtool: %s: path too long (at most %zu characters)\n", path,
                 sizeof filePath - 1);
    return false;
  }
  std::strcpy(filePath, path);
  return true;
}
