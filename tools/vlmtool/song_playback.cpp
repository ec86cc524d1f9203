#include "tools/vlmtool/song_playback.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "model/engine_state.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/transport.h"
#include "tools/vlmtool/song_session.h"

namespace {

bool hasMidiName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const char* ext = path.c_str() + dot;
  return strcasecmp(ext, ".mid") == 0 || strcasecmp(ext, ".kar") == 0 || strcasecmp(ext, ".midi") == 0;
}

bool startsWithMidiHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char tag[4] = {};
  const bool midi = std::fread(tag, 1, 4, f) == 4 && std::memcmp(tag, "MThd", 4) == 0;
  std::fclose(f);
  return midi;
}

// The tick after a track's last event, counted in its layer (delay added); -1 for a track
// without data or with a loop (it never ends).
Tick trackLastTick(const TrackRecord& track) {
  if (!track.hasData || track.loopEnd != MAX_POSITION) return -1;
  const FarPtr last = prevEvent(trackEnd(track.firstEvent));
  if (!isEventKind(getKind(last))) return -1;
  return static_cast<Tick>(getTime(last)) + track.delay + 1;
}

bool patternHoldsData(int pattern) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(pattern, t).hasData) return true;
  return false;
}

Tick patternEnd(int pattern) {
  Tick end = -1;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) end = std::max(end, trackLastTick(trackRecord(pattern, t)));
  return end;
}

}  // namespace

bool parsePosition(const char* text, Tick& position) {
  char* end = nullptr;
  const long first = std::strtol(text, &end, 10);
  if (end != text && *end == '\0' && first >= 0 && first <= MAX_POSITION) {
    position = static_cast<Tick>(first);
    return true;
  }
  if (end != text && *end == ':' && first >= 1) {
    char* rest = nullptr;
    const long beat = std::strtol(end + 1, &rest, 10);
    if (rest != end + 1 && *rest == '\0' && beat >= 1) {
      Tick p = SONG_START;
      for (long bar = 1; bar < first && p < MAX_POSITION; ++bar) p += signatureOf(signatureAt(p)).barLength();
      p += static_cast<Tick>(beat - 1) * signatureOf(signatureAt(p)).beatLength();
      position = std::min(p, MAX_POSITION);
      return true;
    }
  }
  std::fprintf(stderr, "vlmtool: position %s: give ticks (3840) or bar:beat (2:1)\n", text);
  return false;
}

bool takePlaybackOption(int argc, char** argv, int& i, PlaybackOptions& options, bool& bad) {
  const char* a = argv[i];
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vlmtool: %s needs a value\n", a);
      bad = true;
      return nullptr;
    }
    return argv[++i];
  };
  if (std::strcmp(a, "--song") == 0) {
    options.songMode = true;
  } else if (std::strcmp(a, "--cycle") == 0) {
    options.cycle = true;
  } else if (std::strcmp(a, "--pattern") == 0) {
    if (const char* v = value()) bad = !parsePatternNumber(v, options.pattern);
  } else if (std::strcmp(a, "--from") == 0) {
    // Kept as text: bar:beat needs the song's signature map, read once the song is loaded.
    if (const char* v = value()) options.from = v;
  } else if (std::strcmp(a, "--seconds") == 0) {
    if (const char* v = value()) {
      char* end = nullptr;
      options.seconds = std::strtod(v, &end);
      if (end == v || *end != '\0' || options.seconds <= 0) {
        std::fprintf(stderr, "vlmtool: --seconds %s: give a positive number\n", v);
        bad = true;
      }
    }
  } else {
    return false;
  }
  return true;
}

bool loadPlaybackSong(const PlaybackOptions& options) {
  if (!setSongPath(options.file.c_str())) return false;
  const bool midi = startsWithMidiHeader(options.file) || hasMidiName(options.file);
  const int loaded = midi ? importMidiFile(1, 0, 1) : loadSong(1);
  if (!loaded) {
    std::fprintf(stderr, "vlmtool: %s was not loaded\n", options.file.c_str());
    return false;
  }
  return true;
}

Tick songEndTick() {
  const EngineState& s = engineState();
  if (!s.songMode) {
    if (s.cycle & 0xFF) return -1;  // the cycle repeats for ever
    return patternEnd(std::clamp<int>(s.currentPattern, 0, PATTERN_COUNT - 1));
  }
  Tick end = patternEnd(PARALLEL_PATTERN);
  for (int e = ARRANGEMENT_LAST_USER; e >= 0; --e) {
    const ArrangementEntry& entry = entryRecord(e);
    if (entry.patternNo < PATTERN_COUNT && patternHoldsData(entry.patternNo)) {
      end = std::max<Tick>(end, entry.endTick);
      break;
    }
  }
  return end;
}

bool startPlayback(const PlaybackOptions& options) {
  EngineState& s = engineState();
  s.songMode = options.songMode ? 1 : 0;
  if (options.pattern >= 0) s.currentPattern = static_cast<std::int16_t>(options.pattern);
  s.cycle = options.cycle ? 1 : 0;
  if (options.from.empty()) {
    transportPlay();
    return true;
  }
  Tick from = 0;
  if (!parsePosition(options.from.c_str(), from)) return false;
  locate(from);
  transportPause();  // stopped: continues from the located position
  return true;
}
