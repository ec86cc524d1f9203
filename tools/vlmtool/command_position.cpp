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
#include "shell/engine_link.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr const char* USAGE = "Usage: vlmtool position [--song FILE] [--note-length N] [--simple] TICK...\n";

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

int runPosition(int argc, char** argv) {
  long noteLength = SongSettings().editNoteLength;
  bool noteLengthGiven = false;
  const char* song = nullptr;
  bool simple = false;
  std::vector<Tick> ticks;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    long value = 0;
    if (std::strcmp(arg, "--simple") == 0) {
      simple = true;
    } else if (std::strcmp(arg, "--note-length") == 0) {
      if (i + 1 >= argc || !parseNumber(argv[i + 1], value) || !isNoteLength(value)) {
        std::fputs("vlmtool position: --note-length takes one of 192, 128, 96, 64, 48, 32, 24, 16\n", stderr);
        return 2;
      }
      noteLength = value;
      noteLengthGiven = true;
      ++i;
    } else if (std::strcmp(arg, "--song") == 0) {
      if (i + 1 >= argc) {
        std::fputs(USAGE, stderr);
        return 2;
      }
      song = argv[++i];
    } else if (parseNumber(arg, value) && value >= 0 && value <= MAX_POSITION) {
      ticks.push_back(static_cast<Tick>(value));
    } else {
      std::fprintf(stderr, "vlmtool position: '%s' is no tick from 0 to %d\n", arg, MAX_POSITION);
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
  if (ticks.empty()) {
    std::fputs(USAGE, stderr);
    return 2;
  }

  // The new song's state; no MIDI device is needed, and the smallest pool is enough unless a song
  // file is to be loaded.
  if (startEngine([song] {
        EngineState& s = engineState();
        s.memBlocksWanted = song ? MAX_POOL_BLOCKS : 1;
        s.deviceA = s.deviceB = s.deviceIn = 0;
      }) != 0)
    return 1;
  if (song && (!setSongPath(song) || !loadSong(1))) {
    std::fprintf(stderr, "vlmtool: %s was not loaded\n", song);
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
