// vlmtool import IN.mid OUT.sng: reads a Standard MIDI File into a new song (or, with --into, into
// the song OUT.sng holds) and saves the song as OUT.sng. A file that ends early exits with status
// 1; what was read is saved only with --partial.
#include <cstdio>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "files/midi_import.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/progress_bar.h"
#include "tools/vlmtool/song_session.h"

const CommandHelp importHelp = {
    "import", "import a Standard MIDI File into a song file",
    "IN.mid OUT.sng", 2, 2,
    "Reads the Standard MIDI File IN.mid (format 0 or 1, .mid or .kar) into a new song and saves it\n"
    "as OUT.sng. Each track of the file fills the next free track from track 1 of the pattern on;\n"
    "after track 24 the tracks go on in the following patterns. Tempo and time signature events go\n"
    "into the tempo and signature tracks. 'vlmtool info IN.mid' shows where the tracks will go.",
    {
        {"--pattern", "P", "start placing tracks in pattern P, 1 to 18 (default: the song's current pattern, 1 for a new song)"},
        {"--into", nullptr, "import into the song OUT.sng holds, beside its tracks, and save it back (default: a new song)"},
        {"--no-tempo", nullptr, "ignore the file's tempo and time signature events (default: take them)"},
        {"--keep-old", nullptr, "place tempo and signature events from the current song position on and keep the older ones before it (default: replace them)"},
        {"--partial", nullptr, "save what was read of a file that ends early (the status is still 1; default: save nothing)"},
    },
    true,
    "vlmtool import --pattern 2 tune.mid tune.sng",
};

namespace {

constexpr std::int64_t LARGE_FILE = 1 << 20;  // files that take long enough to show progress
ProgressBar* importProgress = nullptr;

void showImportProgress(std::int64_t done, std::int64_t total) {
  if (total < LARGE_FILE) return;
  importProgress->show(static_cast<double>(done) / static_cast<double>(total));
  // The import's own messages follow the last block: they start on a clean line.
  if (done >= total) importProgress->finish();
}

}  // namespace

int importRun(const CommandLine& line) {
  const std::string& in = line.operands()[0];
  const std::string& out = line.operands()[1];
  int pattern = -1;
  if (const char* p = line.value("--pattern"))
    if (!parsePatternNumber(p, pattern)) return 2;
  if (!inputFileOpens(in)) return 1;
  SongSession session;
  if (!session.open()) return 1;
  const bool into = line.has("--into");
  if (into && !loadSongFile(out)) return 1;
  if (pattern >= 0) engineState().currentPattern = static_cast<std::int16_t>(pattern);
  setSongPath(in);
  ProgressBar progress("importing");
  importProgress = &progress;
  setFileReadProgress(showImportProgress);
  const int imported = importMidiFile(1, line.has("--keep-old") ? 1 : 0, line.has("--no-tempo") ? 0 : 1);
  setFileReadProgress(nullptr);
  progress.finish();
  importProgress = nullptr;
  if (!imported) {
    reportFileError(in);  // the one failure without a message of its own: the file did not open
    return 1;
  }
  const bool endedEarly = midiFileEndedEarly();
  if (endedEarly && !line.has("--partial")) {
    std::fprintf(stderr, "vlmtool: %s ended early; nothing saved (--partial saves what was read)\n", in.c_str());
    return 1;
  }
  // The song read from OUT.sng goes back into it.
  if (into) consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  if (!saveSongFile(out)) return 1;
  return endedEarly ? 1 : 0;
}
