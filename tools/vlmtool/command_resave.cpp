// vlmtool resave IN.sng OUT.sng: loads a song file and writes it again.
#include <cstdio>

#include "tools/vlmtool/song_session.h"

int runResave(int argc, char** argv) {
  const std::vector<const char*> paths = pathArguments(argc, argv);
  if (paths.size() != 2) {
    std::fputs("Usage: vlmtool resave [--yes|--no] IN.sng OUT.sng\n", stderr);
    return 2;
  }
  SongSession session;
  if (!session.open() || !loadSongFile(paths[0])) return 1;
  return saveSongFile(paths[1]) ? 0 : 1;
}
