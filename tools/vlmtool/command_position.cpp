// vlmtool position: for each tick, the tick, the position display and the time display, separated
// by tabs, as the transport shows them for the new song's signature map and tempo, or for those of
// the song file given with --song.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "files/song_file.h"
#include "model/position_format.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/multimedia/multimedia.h"
#include "shell/engine_link.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_session.h"

namespace {

// The note values the song's note-value field offers.
bool isNoteLength(long n) {
  for (long v : {192, 128, 96, 64, 48, 32, 24, 16})
    if (n == v) return true;
  return false;
}

bool parseNumber(const char* text, long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return errno == 0 && end != text && *end == 0;
}

}  // namespace

const CommandHelp positionHelp = {
    "position", "show the position and time display of ticks",
    "TICK...", 1, -1,
    "For each tick (0 to 1044480, also in hex as 0x...), prints the tick, the position display\n"
    "(bar, beat, note value, tick) and the time display (minutes:seconds), separated by tabs, as the\n"
    "transport shows them: for the new song (4/4, 120 beats per minute), or for the song given.",
    {
        {"--song", "FILE", "take the signature map, tempo and note value of this song file"},
        {"--note-length", "N", "the note value in ticks: 192, 128, 96, 64, 48, 32, 24 or 16 (default 48, or the song's)"},
        {"--simple", nullptr, "the simple bar display: bar, beat and tick"},
    },
    false,
    "vlmtool position --song song.sng 3072 6144",
};

int positionRun(const CommandLine& line) {
  long noteLength = SongSettings().editNoteLength;
  const bool noteLengthGiven = line.has("--note-length");
  const char* song = line.value("--song");
  const bool simple = line.has("--simple");
  long value = 0;
  if (noteLengthGiven) {
    if (!parseNumber(line.value("--note-length"), value) || !isNoteLength(value))
      return usageError(positionHelp, "--note-length takes one of 192, 128, 96, 64, 48, 32, 24, 16");
    noteLength = value;
  }
  std::vector<Tick> ticks;
  for (const std::string& arg : line.operands()) {
    if (!parseNumber(arg.c_str(), value) || value < 0 || value > MAX_POSITION)
      return usageError(positionHelp, "'" + arg + "' is no tick from 0 to " + std::to_string(MAX_POSITION));
    ticks.push_back(static_cast<Tick>(value));
  }
  if (song && !inputFileOpens(song)) return 1;

  // The new song's state; no MIDI device (nor device list) is needed, and the smallest pool is
  // enough unless a song file is to be loaded.
  setMultimediaBackend(MultimediaBackend::noDevices);
  if (startEngine([song] {
        EngineState& s = engineState();
        s.memBlocksWanted = song ? MAX_POOL_BLOCKS : 1;
        s.deviceA = s.deviceB = s.deviceIn = 0;
      }) != 0)
    return 1;
  if (song && !loadSongFile(song)) {
    stopEngine();
    return 1;
  }
  // The song's own note value unless one is given.
  if (noteLengthGiven || !song) songSettings().editNoteLength = static_cast<std::int16_t>(noteLength);
  preferences().simpleBarDisplay = simple;
  for (Tick t : ticks)
    std::printf("%d\t%s\t%s\n", t, formatPosition(t).c_str(), formatClock(t).c_str());
  stopEngine();
  return 0;
}
