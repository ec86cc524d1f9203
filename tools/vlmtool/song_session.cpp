#include "tools/vlmtool/song_session.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_interface.h"
#include "engine/engine_state.h"
#include "engine/state_defaults.h"
#include "files/song_file.h"
#include "model/song_structure.h"

bool SongSession::open() {
  arenaBase = static_cast<std::uint8_t*>(GET_POINTER_TO_DLL_DATA());
  applyProgramDefaults(engineState());
  int code = INIT_FUNC_IN_DLL();
  if (code != 0) {
    std::fprintf(stderr, "vlmtool: the engine library refused to start (error %d)\n", code);
    CLEANUP_FUNC_IN_DLL();
    return false;
  }
  opened_ = true;
  if (!startUpSongStructure()) {
    std::fputs("vlmtool: no song memory\n", stderr);
    return false;
  }
  return true;
}

SongSession::~SongSession() {
  if (opened_) CLEANUP_FUNC_IN_DLL();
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
