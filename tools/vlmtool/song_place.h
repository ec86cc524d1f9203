// The pattern and the track a song command works on, as its command line names them
// (--pattern, --track) or, where it names none, the song's current ones.
#pragma once

#include <string>

#include "tools/vlmtool/command_line.h"
#include "tools/vlmtool/song_session.h"

// Counted from 0.
struct SongPlace {
  int pattern = 0;
  int track = 0;
};

// Opens `session`, loads the song file at `song` and puts the place the command line names into
// `place`. 0; 2, after printing why, for a number out of range (nothing has started then); 1 when
// the song was not loaded.
int openSongPlace(const CommandLine& line, const std::string& song, SongSession& session, SongPlace& place);
