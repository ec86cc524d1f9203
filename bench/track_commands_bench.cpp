// The track commands on tracks of 10,000 and 100,000 events, each against sortTrack of the same
// track in the same run: the time of each command at both sizes, how much it grows from the
// smaller to the larger (n log n grows about 12.5 times), and its ratio to sortTrack at the
// larger size. Mixdown runs on a pattern of 24 tracks holding that many events between them
// (24 tracks of 100,000 events each would not fit the largest pool). Best of several runs; the
// track is built again before each. The remixes' messages appear on stderr.
//
//   build/release/bench/vlm_bench_track_commands
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "model/chain_order.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "processing/measures.h"
#include "processing/mixdown.h"
#include "processing/modify_track.h"
#include "processing/note_lengths.h"
#include "processing/push_track.h"
#include "processing/remix.h"
#include "processing/track_check.h"
#include "processing/track_undo.h"
#include "processing/twelve_tone.h"
#include "tests/support/chain_builder.h"
#include "tests/support/test_song.h"

namespace {

constexpr int PATTERN = 1;
constexpr int RUNS = 5;
constexpr Tick START = 3072;

// Notes of random pitch and channel, each 20-200 ticks long, eight ticks apart, with a controller
// after every tenth note; `missing` note-offs in every 1,000 notes are left out.
std::vector<ChainEvent> makeTrack(int events, int missing, std::mt19937& rng) {
  struct Timed {
    ChainEvent e;
    int order;
  };
  std::vector<Timed> out;
  int order = 0;
  for (int i = 0; static_cast<int>(out.size()) + 2 <= events; ++i) {
    const Tick on = START + 8 * i;
    const int channel = static_cast<int>(rng() % 16);
    const int pitch = 24 + static_cast<int>(rng() % 80);
    const int velocity = 1 + static_cast<int>(rng() % 127);
    const Tick length = 20 + static_cast<Tick>(rng() % 180);
    out.push_back({noteOn(on, channel, pitch, velocity), order++});
    if (static_cast<int>(i % 1000) >= missing) out.push_back({noteOff(on + length, channel, pitch), order++});
    if (i % 10 == 0 && static_cast<int>(out.size()) < events) out.push_back({controller(on + 1, channel, 7, 64), order++});
  }
  std::stable_sort(out.begin(), out.end(), [](const Timed& a, const Timed& b) { return a.e.time < b.e.time; });
  std::vector<ChainEvent> chain;
  for (const Timed& t : out) chain.push_back(t.e);
  return chain;
}

double bestSeconds(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best = std::min(best, d.count());
  }
  return best;
}

struct Command {
  const char* name;
  int missing;     // note-offs left out per 1,000 notes
  bool pattern;    // spread over the 24 tracks of the pattern
  std::function<void()> run;
};

void clearPattern() {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(PATTERN, t).hasData) releaseTestTrack(PATTERN, t);
  discardTrackUndo();
}

void install(const Command& c, int events, unsigned seed) {
  clearPattern();
  std::mt19937 rng(seed);
  if (!c.pattern) {
    installTrack(PATTERN, 0, makeTrack(events, c.missing, rng));
    return;
  }
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) installTrack(PATTERN, t, makeTrack(events / TRACKS_PER_PATTERN, c.missing, rng));
}

double timeOf(const Command& c, int events) {
  return bestSeconds([&] { install(c, events, 7); }, c.run);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
  setUpTestSong(50);
  if (startUpSongStructure() != 1) {
    std::fprintf(stderr, "no song structure\n");
    return 1;
  }
  EngineState& s = engineState();
  s.currentPattern = 0;
  s.currentTrack = 0;
  // The (stopped) engine's main layer plays pattern 6 and never PATTERN, even when a command
  // makes PATTERN current: nothing waits for an engine that does not run.
  entryRecord(0).pattern = trackAt(5, 0);
  s.curEntry = entryAt(0);

  const Command sortReference{"sortTrack (reference)", 0, false, [] { sortTrack(trackRecord(PATTERN, 0).firstEvent); }};
  const Command commands[] = {
      {"modify: channel, transpose, velocity, quantize 16", 0, false,
       [] {
         ModifySettings& m = modifySettings();
         m = ModifySettings{};
         m.channelOn = m.transposeOn = m.velocityOn = m.quantizeOn = true;
         m.channel = 3;
         m.transpose = 5;
         m.velocity = -10;
         m.quantize = 16;
         modifyTrack(0, MAX_TICK, PATTERN, 0);
       }},
      {"freeze track parameters", 0, false,
       [] {
         TrackRecord& r = trackRecord(PATTERN, 0);
         r.transpose = 3;
         r.velocity = 5;
         r.delay = -4;
         freezeTrackParams(PATTERN, 0);
       }},
      {"change note length: maximum 48", 0, false,
       [] {
         lengthSettings() = {LengthOperation::Maximum, 48, false};
         changeNoteLengths(0, MAX_TICK, PATTERN, 0);
       }},
      {"push track forward 96 (with undo copy)", 0, false,
       [] {
         pushSettings() = {false, 96};
         pushTrack(PATTERN, 0);
       }},
      {"mirror pitches", 0, false, [] { mirrorPitches(PATTERN, 0); }},
      {"reverse pitches", 0, false, [] { reversePitches(PATTERN, 0); }},
      {"check track, nothing to repair", 0, false, [] { repairTrack(PATTERN, 0); }},
      {"check track, 1 in 1,000 note-offs missing", 1, false, [] { repairTrack(PATTERN, 0); }},
      {"check note overlap", 0, false, [] { removeNoteOverlaps(PATTERN, 0); }},
      {"insert measures: two bars at bar 5", 0, false,
       [] {
         measureSettings().allTracks = true;
         measuresOnTracks(START + 4 * 768, START + 6 * 768, false, PATTERN);
       }},
      {"delete measures: bars 5 to 20", 0, false,
       [] {
         measureSettings().allTracks = true;
         measuresOnTracks(START + 4 * 768, START + 20 * 768, true, PATTERN);
       }},
      {"mixdown of 24 tracks", 0, true, [] { mixdownTracks(PATTERN); }},
      {"remix by note number (23 pitches to the empty tracks)", 0, false, [] { remixTrackByNote(PATTERN, 0); }},
      {"remix by channel (16 channels)", 0, false, [] { remixTrackByChannel(PATTERN, 0); }},
  };

  std::printf("best of %d runs; growth = time at 100,000 / time at 10,000 (n log n: about 12.5)\n\n", RUNS);
  std::printf("%-52s %10s %10s %8s %10s\n", "command", "10,000", "100,000", "growth", "x sort");
  const double sortSmall = timeOf(sortReference, 10000);
  const double sortLarge = timeOf(sortReference, 100000);
  std::printf("%-52s %8.2f ms %8.2f ms %8.1f %10.2f\n", sortReference.name, sortSmall * 1e3, sortLarge * 1e3,
              sortLarge / sortSmall, 1.0);
  for (const Command& c : commands) {
    const double small = timeOf(c, 10000);
    const double large = timeOf(c, 100000);
    std::printf("%-52s %8.2f ms %8.2f ms %8.1f %10.2f\n", c.name, small * 1e3, large * 1e3, large / small,
                large / sortLarge);
  }
  clearPattern();
  tearDownTestSong();
  return 0;
}
