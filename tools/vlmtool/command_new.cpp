// vlmtool new OUT.sng: writes the new-song state as a song file.
#include <cstdio>

#include "files/song_file.h"
#include "tools/vlmtool/song_session.h"

int runNew(int argc, char** argv) {
  const std::vector<const char*> paths = pathArguments(argc, argv);
  if (paths.size() != 1) {
    std::fputs("Usage: vlmtool new [--yes|--no] OUT.sng\n", stderr);
    return 2;
  }
  SongSession session;
  if (!session.open()) return 1;
  clearSong();
  return saveSongFile(paths[0]) ? 0 : 1;
}
