// vlmtool save-pattern SONG.sng OUT.pat and load-pattern IN.pat SONG.sng: one pattern of a song
// file written as a pattern file, and a pattern file read into an empty pattern of a song file.
#include <cstdio>

#include "files/pattern_file.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_place.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp savePatternHelp = {
    "save-pattern", "write a pattern of a song as a pattern file",
    "SONG.sng OUT.pat", 2, 2,
    "Writes one pattern of the song file SONG.sng, its name and its 24 tracks with their\n"
    "parameters and events, as the pattern file OUT.pat.",
    {
        {"--pattern", "P", "the pattern to write, 1 to 18 (default: the song's current pattern)"},
    },
    true,
    "vlmtool save-pattern --pattern 3 song.sng chorus.pat",
};

const CommandHelp loadPatternHelp = {
    "load-pattern", "read a pattern file into an empty pattern of a song",
    "IN.pat SONG.sng", 2, 2,
    "Reads the pattern file IN.pat into a pattern of the song file SONG.sng and saves the song back.\n"
    "The pattern must be empty: loading never merges.",
    {
        {"--pattern", "P", "the pattern to fill, 1 to 18 (default: the song's current pattern)"},
    },
    true,
    "vlmtool load-pattern --pattern 5 chorus.pat song.sng",
};

int savePatternRun(const CommandLine& line) {
  const std::string& song = line.operands()[0];
  const std::string& out = line.operands()[1];
  SongSession session;
  SongPlace at;
  if (const int status = openSongPlace(line, song, session, at)) return status;
  consoleBackend().queueFilePath(out);
  clearFileError();
  if (!savePattern(at.pattern)) {
    if (!reportFileError(out)) std::fprintf(stderr, "vlmtool: %s was not written\n", out.c_str());
    return 1;
  }
  return 0;
}

int loadPatternRun(const CommandLine& line) {
  const std::string& in = line.operands()[0];
  const std::string& song = line.operands()[1];
  if (!inputFileOpens(in)) return 1;
  SongSession session;
  SongPlace at;
  if (const int status = openSongPlace(line, song, session, at)) return status;
  consoleBackend().queueFilePath(in);
  if (!loadPattern(at.pattern)) return 1;  // every refusal has shown its message
  // The song read from SONG.sng goes back into it.
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  return saveSongFile(song) ? 0 : 1;
}
