// vlmtool resave IN.sng OUT.sng: loads a song file and writes it again.
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp resaveHelp = {
    "resave", "load a song file and save it again",
    "IN.sng OUT.sng", 2, 2,
    "Loads the song file IN.sng and saves it as OUT.sng (the same bytes for a file this system wrote).",
    {},
    true,
    "vlmtool resave old.sng new.sng",
};

int resaveRun(const CommandLine& line) {
  SongSession session;
  if (!session.open() || !loadSongFile(line.operands()[0])) return 1;
  return saveSongFile(line.operands()[1]) ? 0 : 1;
}
