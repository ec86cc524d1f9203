// vlmtool new OUT.sng: writes the new-song state as a song file.
#include "files/song_file.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp newHelp = {
    "new", "write a new, empty song",
    "OUT.sng", 1, 1,
    "Writes a new, empty song (the state Clear Song leaves) as the song file OUT.sng.",
    {},
    true,
    "vlmtool new --yes song.sng",
};

int newRun(const CommandLine& line) {
  SongSession session;
  // An empty song takes the first chunks of one block; the pool is set up (zeroed and locked in
  // memory) whole, which for the largest pool is most of the command's time.
  if (!session.open(1)) return 1;
  clearSong();
  return saveSongFile(line.operands()[0]) ? 0 : 1;
}
