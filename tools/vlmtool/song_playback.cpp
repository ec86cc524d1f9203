#include "tools/vlmtool/song_playback.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/track_merge.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/transport.h"
#include "platform/multimedia/multimedia.h"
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

}  // namespace

Tick trackEndTick(const TrackRecord& track) {
  if (!track.hasData || track.loopEnd != MAX_POSITION) return -1;
  const FarPtr last = prevEvent(trackEnd(track.firstEvent));
  if (!isEventKind(getKind(last))) return -1;
  return static_cast<Tick>(getTime(last)) + track.delay + 1;
}

int trackEventCount(const TrackRecord& track) {
  if (!track.hasData) return 0;
  int n = 0;
  FarPtr e = track.firstEvent;
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  for (; !isChainEnd(e); e = nextEvent(e)) ++n;
  return n;
}

bool patternHoldsData(int pattern) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(pattern, t).hasData) return true;
  return false;
}

Tick patternEndTick(int pattern) {
  Tick end = -1;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) end = std::max(end, trackEndTick(trackRecord(pattern, t)));
  return end;
}

bool isMidiFile(const std::string& path) { return startsWithMidiHeader(path) || hasMidiName(path); }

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

std::vector<OptionHelp> playbackOptionHelp(std::vector<OptionHelp> own) {
  std::vector<OptionHelp> options = {
      {"--song", nullptr, "song mode: the arrangement with the parallel pattern (default: pattern mode, one pattern)"},
      {"--pattern", "P", "the pattern to play in pattern mode, 1 to 18 (default: the song's current pattern)"},
      {"--from", "POSITION", "start at a tick (3840) or bar:beat (2:1) (default: the song's start position)"},
      {"--cycle", nullptr, "repeat between the locators (needs --seconds to end)"},
      {"--seconds", "S", "stop after S seconds (default: at the song's end)"},
      {"--partial", nullptr, "go on with what was loaded of a file too large for the pool (the status stays 1)"},
  };
  options.insert(options.end(), own.begin(), own.end());
  return options;
}

bool readPlaybackOptions(const CommandLine& line, PlaybackOptions& options) {
  options.file = line.operands().front();
  options.songMode = line.has("--song");
  options.cycle = line.has("--cycle");
  options.partial = line.has("--partial");
  if (const char* v = line.value("--pattern"))
    if (!parsePatternNumber(v, options.pattern)) return false;
  // Kept as text: bar:beat needs the song's signature map, read once the song is loaded.
  if (const char* v = line.value("--from")) options.from = v;
  if (const char* v = line.value("--seconds")) {
    char* end = nullptr;
    options.seconds = std::strtod(v, &end);
    if (end == v || *end != '\0' || !(options.seconds > 0)) {
      std::fprintf(stderr, "vlmtool: --seconds %s: give a positive number\n", v);
      return false;
    }
  }
  return true;
}

int poolBlocksFor(const std::string& file, int least) {
  // Every event of a Standard MIDI File takes at least two bytes of it and one slot of the pool
  // (a song file takes more bytes a slot); 32 slots to a chunk, and each track and the tempo and
  // signature tracks may leave one chunk part-filled.
  constexpr std::int64_t MIN_BYTES_PER_SLOT = 2;
  constexpr std::int64_t SLOTS_PER_CHUNK = 32;
  constexpr std::int64_t SPARE_CHUNKS = PATTERN_COUNT * TRACKS_PER_PATTERN + 16;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return least;
  std::int64_t size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  const std::int64_t chunks = std::max<std::int64_t>(size, 0) / MIN_BYTES_PER_SLOT / SLOTS_PER_CHUNK + SPARE_CHUNKS;
  const std::int64_t blocks = (chunks + CHUNKS_PER_BLOCK - 1) / CHUNKS_PER_BLOCK;
  return static_cast<int>(std::clamp<std::int64_t>(blocks, least, MAX_POOL_BLOCKS));
}

bool reportTracksLeftOut(const PlaybackOptions& options, const char* refusal) {
  const MidiImportOmissions& left = midiImportOmissions();
  if (!left.any()) return false;
  const char* file = options.file.c_str();
  if (!left.tooBig.empty()) {
    std::string list;
    for (std::size_t i = 0; i < left.tooBig.size(); ++i)
      list += (i == 0 ? "" : ", ") + std::to_string(left.tooBig[i]);
    const bool one = left.tooBig.size() == 1;
    std::fprintf(stderr, "vlmtool: %s: %s %s of the file %s left out (the largest pool is full)\n", file,
                 one ? "track" : "tracks", list.c_str(), one ? "was" : "were");
  }
  if (left.beyondLimit) std::fprintf(stderr, "vlmtool: %s: the tracks after the 64th of the file were left out\n", file);
  if (!options.partial) std::fprintf(stderr, "vlmtool: %s\n", refusal);
  return true;
}

namespace {

// A MIDI file of more than 24 tracks fills the patterns after the first as well, and a pattern
// plays alone: the tracks that spilled are merged into the first pattern's, each with its own
// channels kept in its events, so that every track of the file is heard. What cannot be merged
// (the song memory is full) is named, with the way to hear it.
void gatherSpilledTracks(const std::string& file, int first) {
  int count = 0, merged = 0;
  std::string left;
  for (int p = first + 1; p < PARALLEL_PATTERN; ++p) {
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
      if (!trackRecord(p, t).hasData) continue;
      ++count;
      const int into = (TRACKS_PER_PATTERN + count - 1) % TRACKS_PER_PATTERN;
      if (mergeTrackInto(p, t, first, into, true)) {
        ++merged;
      } else if (left.empty() || left.back() == ' ') {
        left += "pattern " + std::to_string(p + 1) + " ";
      }
    }
  }
  if (count == 0) return;
  const int total = TRACKS_PER_PATTERN + count;
  if (merged > 0)
    std::fprintf(stderr, "vlmtool: %s has %d tracks: tracks 25 to %d play merged into tracks 1 to %d of pattern %d\n",
                 file.c_str(), total, TRACKS_PER_PATTERN + merged, std::min(merged, TRACKS_PER_PATTERN), first + 1);
  if (merged < count)
    std::fprintf(stderr,
                 "vlmtool: %d tracks of %s are not heard (no song memory left to merge them): 'vlmtool import' it "
                 "and play its %swith --pattern\n",
                 count - merged, file.c_str(), left.c_str());
}

}  // namespace

bool loadPlaybackSong(const PlaybackOptions& options, bool gather) {
  setSongPath(options.file);
  if (!isMidiFile(options.file)) return loadSong(1) == 1;
  // The file was checked to open; every failure from here on shows its own message.
  const int first = engineState().currentPattern;
  if (importMidiFile(1, 0, 1) != 1) return false;
  if (gather && options.pattern < 0) gatherSpilledTracks(options.file, first);
  return true;
}

Tick songEndTick() {
  const EngineState& s = engineState();
  if (!s.songMode) {
    if (s.cycle & 0xFF) return -1;  // the cycle repeats for ever
    return patternEndTick(std::clamp<int>(s.currentPattern, 0, PATTERN_COUNT - 1));
  }
  Tick end = patternEndTick(PARALLEL_PATTERN);
  for (int e = ARRANGEMENT_LAST_USER; e >= 0; --e) {
    const ArrangementEntry& entry = entryRecord(e);
    if (entry.patternNo < PATTERN_COUNT && patternHoldsData(entry.patternNo)) {
      const Tick entryEnd = entry.endTick;  // a packed field: copied, not bound to a reference
      end = std::max(end, entryEnd);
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
  awaitOutputsReady();  // the built-in synth may still be loading its sounds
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
