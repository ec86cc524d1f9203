// vlmtool save-track SONG.sng OUT.trk and load-track IN.trk SONG.sng: one track of a song file
// written as a track file, and a track file read into an empty track of a song file.
#include <cstdio>
#include <cstdlib>

#include "files/pattern_file.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "tools/vlmtool/commands.h"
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

namespace {

bool parseTrackNumber(const char* text, int& track) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > TRACKS_PER_PATTERN) {
    std::fprintf(stderr, "vlmtool: track %s: give a number from 1 to %d\n", text, TRACKS_PER_PATTERN);
    return false;
  }
  track = static_cast<int>(value) - 1;
  return true;
}

// The song, and the pattern and track the command works on.
int openSongTrack(const CommandLine& line, const std::string& song, SongSession& session, int& pattern, int& track) {
  pattern = -1;
  track = -1;
  if (const char* p = line.value("--pattern"))
    if (!parsePatternNumber(p, pattern)) return 2;
  if (const char* t = line.value("--track"))
    if (!parseTrackNumber(t, track)) return 2;
  if (!session.open() || !loadSongFile(song)) return 1;
  if (pattern < 0) pattern = engineState().currentPattern;
  if (track < 0) track = engineState().currentTrack;
  return 0;
}

}  // namespace

int saveTrackRun(const CommandLine& line) {
  const std::string& song = line.operands()[0];
  const std::string& out = line.operands()[1];
  SongSession session;
  int pattern = 0, track = 0;
  if (const int status = openSongTrack(line, song, session, pattern, track)) return status;
  consoleBackend().queueFilePath(out);
  clearFileError();
  if (!saveTrack(pattern, track)) {
    if (!reportFileError(out) && trackRecord(pattern, track).hasData == 1)
      std::fprintf(stderr, "vlmtool: %s was not written\n", out.c_str());
    return 1;
  }
  return 0;
}

int loadTrackRun(const CommandLine& line) {
  const std::string& in = line.operands()[0];
  const std::string& song = line.operands()[1];
  if (!inputFileOpens(in)) return 1;
  SongSession session;
  int pattern = 0, track = 0;
  if (const int status = openSongTrack(line, song, session, pattern, track)) return status;
  consoleBackend().queueFilePath(in);
  if (!loadTrack(pattern, track)) return 1;  // every refusal has shown its message
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  return saveSongFile(song) ? 0 : 1;
}
