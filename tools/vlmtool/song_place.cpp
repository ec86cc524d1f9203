/*
 * Checks the place options first, then opens the session and loads the song.
 */
#include "tools/vlmtool/song_place.h"

#include "model/engine_state.h"

int openSongPlace(const CommandLine& line, const std::string& song, SongSession& session, SongPlace& place) {
  int pattern = -1, track = -1;
  if (const char* p = line.value("--pattern"))
    if (!parsePatternNumber(p, pattern)) return 2;
  if (const char* t = line.value("--track"))
    if (!parseTrackNumber(t, track)) return 2;
  if (!session.open() || !loadSongFile(song)) return 1;
  // Below 0 means not given; the song's current values can be read only after the load.
  place.pattern = pattern < 0 ? engineState().currentPattern : pattern;
  place.track = track < 0 ? engineState().currentTrack : track;
  return 0;
}
