// vlmtool export IN.sng OUT.mid: writes a pattern of a song file as a Standard MIDI File.
#include <cstdio>

#include "files/midi_export.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_place.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp exportHelp = {
    "export", "write a pattern as a Standard MIDI File",
    "IN.sng OUT.mid", 2, 2,
    "Writes one pattern of the song file IN.sng as the Standard MIDI File OUT.mid: format 0 for a\n"
    "pattern of one track, format 1 (a tempo track, then one chunk a track) otherwise, with the\n"
    "song's tempo and signatures.",
    {
        {"--pattern", "P", "the pattern to write, 1 to 18 (default: the song's current pattern)"},
    },
    true,
    "vlmtool export --pattern 3 song.sng verse.mid",
};

int exportRun(const CommandLine& line) {
  const std::string& in = line.operands()[0];
  const std::string& out = line.operands()[1];
  // Declared here so that the session openSongPlace opens lasts through the export.
  SongSession session;
  SongPlace at;
  // Any nonzero status ends the command and is passed on as the exit status.
  if (const int status = openSongPlace(line, in, session, at)) return status;
  // The export call takes only the pattern; the output path reaches it through this queue, so it
  // must be queued first.
  consoleBackend().queueFilePath(out);
  // Clears any earlier file error, so the report below can only concern this export.
  clearFileError();
  if (!exportMidiFile(at.pattern)) {
    // The general message is for a failure that left no file error to report.
    if (!reportFileError(out)) std::fprintf(stderr, "vlmtool: %s was not written\n", out.c_str());
    return 1;
  }
  return 0;
}
