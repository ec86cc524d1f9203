// vlmtool resave IN.sng OUT.sng: loads a song file and writes it again.
#include <cstdio>
#include <vector>

#include "files/song_file.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/song_session.h"

int runResave(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i)
    if (!takeConsoleOption(argv[i])) paths.push_back(argv[i]);
  if (paths.size() != 2) {
    std::fputs("Usage: vlmtool resave [--yes|--no] IN.sng OUT.sng\n", stderr);
    return 2;
  }
  SongSession session;
  if (!session.open() || !setSongPath(paths[0])) return 1;
  if (!loadSong(1)) {
    // A file that cannot be opened is the one failure loadSong leaves to its caller to tell.
    std::fprintf(stderr, "vlmtool: %s was not loaded\n", paths[0]);
    return 1;
  }
  consoleBackend().queueFilePath(paths[1]);
  if (!saveSong()) {
    std::fprintf(stderr, "vlmtool: %s was not written\n", paths[1]);
    return 1;
  }
  return 0;
}
