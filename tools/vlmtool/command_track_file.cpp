// vlmtool save-track SONG.sng OUT.trk and load-track IN.trk SONG.sng: one track of a song file
// written as a track file, and a track file read into an empty track of a song file.
#include <cstdio>

#include "files/pattern_file.h"
#include "model/song_records.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_place.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp saveTrackHelp = {
    "save-track", "write a track of a song as a track file",
    "SONG.sng OUT.trk", 2, 2,
    "Writes one track of the song file SONG.sng, its parameters, name and events, as the track file\n"
    "OUT.trk.",
    {
        {"--pattern", "P", "the track's pattern, 1 to 18 (default: the song's current pattern)"},
        {"--track", "T", "the track, 1 to 24 (default: the song's current track)"},
    },
    true,
    "vlmtool save-track --pattern 2 --track 4 song.sng bass.trk",
};

const CommandHelp loadTrackHelp = {
    "load-track", "read a track file into an empty track of a song",
    "IN.trk SONG.sng", 2, 2,
    "Reads the track file IN.trk into a track of the song file SONG.sng and saves the song back.\n"
    "The track must be empty: loading never merges.",
    {
        {"--pattern", "P", "the track's pattern, 1 to 18 (default: the song's current pattern)"},
        {"--track", "T", "the track to fill, 1 to 24 (default: the song's current track)"},
    },
    true,
    "vlmtool load-track --track 5 bass.trk other.sng",
};

// Only reads the song file: the track goes out to its own file and the song is never saved back.
int saveTrackRun(const CommandLine& line) {
  const std::string& song = line.operands()[0];
  const std::string& out = line.operands()[1];
  SongSession session;
  SongPlace at;
  if (const int status = openSongPlace(line, song, session, at)) return status;
  // saveTrack is given only a pattern and a track, so the output path has to be queued before the
  // call.
  consoleBackend().queueFilePath(out);
  // Drops any file error left from loading the song, so that what reportFileError prints below
  // belongs to this write.
  clearFileError();
  if (!saveTrack(at.pattern, at.track)) {
    // The general message is for a track with data whose failure left no file error; an empty
    // track prints nothing here but still ends with status 1.
    if (!reportFileError(out) && trackRecord(at.pattern, at.track).hasData == 1)
      std::fprintf(stderr, "vlmtool: %s was not written\n", out.c_str());
    return 1;
  }
  return 0;
}

int loadTrackRun(const CommandLine& line) {
  const std::string& in = line.operands()[0];
  const std::string& song = line.operands()[1];
  // Tested before the session opens, so a track file that cannot be read ends the command before
  // the song is loaded.
  if (!inputFileOpens(in)) return 1;
  SongSession session;
  SongPlace at;
  if (const int status = openSongPlace(line, song, session, at)) return status;
  consoleBackend().queueFilePath(in);
  if (!loadTrack(at.pattern, at.track)) return 1;  // every refusal has shown its message
  // The save replaces the song file just loaded, so the Yes is queued for it, and only after
  // loadTrack succeeded: a refused track leaves the song file as it was.
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  return saveSongFile(song) ? 0 : 1;
}
