// vlmtool export IN.sng OUT.mid: writes a pattern of a song file as a Standard MIDI File.
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_export.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/song_session.h"

namespace {

int usage() {
  std::fputs("Usage: vlmtool export [--yes|--no] [--pattern P] IN.sng OUT.mid\n", stderr);
  return 2;
}

}  // namespace

int runExport(int argc, char** argv) {
  std::vector<const char*> paths;
  int pattern = -1;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pattern") == 0) {
      if (++i == argc) return usage();
      if (!parsePatternNumber(argv[i], pattern)) return 2;
    } else if (!takeConsoleOption(argv[i])) {
      if (argv[i][0] == '-') return usage();
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) return usage();
  SongSession session;
  if (!session.open() || !loadSongFile(paths[0])) return 1;
  if (pattern < 0) pattern = engineState().currentPattern;
  consoleBackend().queueFilePath(paths[1]);
  if (!exportMidiFile(pattern)) {
    std::fprintf(stderr, "vlmtool: %s was not written\n", paths[1]);
    return 1;
  }
  return 0;
}
