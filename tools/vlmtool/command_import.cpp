// vlmtool import IN.mid OUT.sng: reads a Standard MIDI File into a new song (or, with --into, into
// the song OUT.sng holds) and saves the song as OUT.sng. A file that ends early exits with status
// 1; what was read is saved only with --partial.
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_import.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/song_session.h"

namespace {

int usage() {
  std::fputs("Usage: vlmtool import [--yes|--no] [--keep-old] [--no-tempo] [--pattern P] [--into] "
             "[--partial] IN.mid OUT.sng\n",
             stderr);
  return 2;
}

}  // namespace

int runImport(int argc, char** argv) {
  std::vector<const char*> paths;
  bool keepOld = false, noTempo = false, into = false, partial = false;
  int pattern = -1;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep-old") == 0) {
      keepOld = true;
    } else if (std::strcmp(argv[i], "--no-tempo") == 0) {
      noTempo = true;
    } else if (std::strcmp(argv[i], "--into") == 0) {
      into = true;
    } else if (std::strcmp(argv[i], "--partial") == 0) {
      partial = true;
    } else if (std::strcmp(argv[i], "--pattern") == 0) {
      if (++i == argc) return usage();
      if (!parsePatternNumber(argv[i], pattern)) return 2;
    } else if (!takeConsoleOption(argv[i])) {
      if (argv[i][0] == '-') return usage();
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) return usage();
  SongSession session;
  if (!session.open()) return 1;
  if (into && !loadSongFile(paths[1])) return 1;
  if (pattern >= 0) engineState().currentPattern = static_cast<std::int16_t>(pattern);
  if (!setSongPath(paths[0])) return 1;
  if (!importMidiFile(1, keepOld ? 1 : 0, noTempo ? 0 : 1)) {
    // The reason was shown, except for a file that cannot be opened.
    std::fprintf(stderr, "vlmtool: %s was not imported\n", paths[0]);
    return 1;
  }
  const bool endedEarly = midiFileEndedEarly();
  if (endedEarly && !partial) {
    std::fprintf(stderr, "vlmtool: %s ended early; nothing saved (--partial saves what was read)\n", paths[0]);
    return 1;
  }
  // The song read from OUT.sng goes back into it.
  if (into) consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  if (!saveSongFile(paths[1])) return 1;
  return endedEarly ? 1 : 0;
}
