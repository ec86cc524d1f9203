// vlmtool new OUT.sng: writes the new-song state as a song file.
#include <cstdio>
#include <string_view>
#include <vector>

#include "files/song_file.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/song_session.h"

int runNew(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 0; i < argc; ++i)
    if (!takeConsoleOption(argv[i])) paths.push_back(argv[i]);
  if (paths.size() != 1) {
    std::fputs("Usage: vlmtool new [--yes|--no] OUT.sng\n", stderr);
    return 2;
  }
  SongSession session;
  if (!session.open()) return 1;
  clearSong();
  // The save dialog takes the path the command line named.
  consoleBackend().queueFilePath(paths[0]);
  if (!saveSong()) {
    std::fprintf(stderr, "vlmtool: %s was not written\n", paths[0]);
    return 1;
  }
  return 0;
}
