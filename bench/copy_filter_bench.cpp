// The copy and filter commands on a track of 10,000 and of 100,000 events (notes, controllers
// and a system exclusive message in every hundred), each against sortTrack of the same track in
// the same run (its events displaced by a few places). The pattern commands run on a pattern of
// 24 tracks holding that many events together: the pool's 50 blocks hold about half a million
// slots, so 24 tracks of 100,000 events each do not fit. Prints the best of several runs, the
// ratio to sortTrack, and the growth from 10,000 to 100,000 events (n log n would be about 12.5).
//
//   build/release/bench/vlm_bench_copy_filter
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/state_defaults.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/multimedia.h"
#include "processing/copy_functions.h"
#include "processing/filter_track.h"
#include "processing/part_locators.h"
#include "processing/transform_track.h"

namespace {

// Each timed figure is the smallest of this many runs, see best().
constexpr int RUNS = 5;
constexpr Tick T = 3072;
// Patterns the engine does not play, so that no command waits for it.
constexpr int SRC = 5, DST = 6, OTHER = 7;

// Sorted events 8 ticks apart: note pairs, controllers, a system exclusive message now and then.
std::vector<EventSlot> makeSlots(int events, std::mt19937& rng) {
  // One event with all its slots. A system exclusive message takes three slots and only the first
  // is given the time, so events are sorted as whole groups; sorting single slots could part a
  // message from its continuation.
  struct Timed {
    std::uint32_t time;
    std::vector<EventSlot> slots;
  };
  std::vector<Timed> all;
  int made = 0;
  // The loop ends on the number of events, not of steps: a note pair counts as two, so made can
  // finish one above events. Each step moves the time on by 8 ticks whatever it adds.
  for (int i = 0; made < events; ++i) {
    const std::uint32_t t = T + 8 * i;
    const int pick = rng() % 100;
    if (pick == 0) {
      all.push_back({t, {makeEventSlot(0x41, 0x10, t, 0xF0), makeEventSlot(0x42, 0x12, 0x10203, 0x12),
                         makeEventSlot(0x40, 0xF7, 0, 0x00)}});
      made += 1;
    } else if (pick < 40) {
      all.push_back({t, {makeEventSlot(static_cast<std::uint8_t>(rng() % 128), static_cast<std::uint8_t>(rng() % 128), t,
                                       static_cast<std::uint8_t>(0xB0 | rng() % 16))}});
      made += 1;
    } else {
      const auto ch = static_cast<std::uint8_t>(rng() % 16);
      const auto note = static_cast<std::uint8_t>(rng() % 128);
      // The velocity runs from 1 to 127; a note on with velocity 0 would count as a note off in
      // MIDI.
      all.push_back({t, {makeEventSlot(note, static_cast<std::uint8_t>(1 + rng() % 127), t,
                                       static_cast<std::uint8_t>(0x90 | ch))}});
      // The note off follows 8 to 96 ticks later, so it is appended ahead of events that come
      // before it in time. The sort below puts it in place.
      const std::uint32_t off = t + 8 * (1 + rng() % 12);
      all.push_back({off, {makeEventSlot(note, 64, off, static_cast<std::uint8_t>(0x80 | ch))}});
      made += 2;
    }
  }
  // Stable, so that events of equal time keep the order they were made in: the note off of an
  // earlier note stays ahead of a note on at the same tick.
  std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });
  std::vector<EventSlot> slots;
  for (const Timed& e : all) slots.insert(slots.end(), e.slots.begin(), e.slots.end());
  return slots;
}

// Replaces the track's contents by a newly written chain. The old chain is released first, so its
// chunks are back before the new ones are taken.
void install(int pattern, int track, const std::vector<EventSlot>& slots) {
  TrackRecord& r = trackRecord(pattern, track);
  if (r.hasData) releaseTrack(pattern, track);
  FarPtr pos = beginChain();
  // Kept before any slot is written, because the record needs the start of the chain and pos is
  // the place of writing.
  const FarPtr first = pos;
  for (const EventSlot& s : slots) putSlot(pos, s);
  if (!terminateChain(pos)) {
    std::fprintf(stderr, "pool too small for the benchmark\n");
    std::exit(1);
  }
  // Read while the chain is still the one being written; countChain needs its last chunk after
  // detachChain has let go of it.
  const FarPtr last = engineState().writeChunk;
  detachChain();
  // Zeroed so that the count holds only the new chain's chunks.
  r.chunkCount = 0;
  countChain(last, pattern, track);
  r.firstEvent = r.playEvent = first;
  r.hasData = 1;
}

// Skips tracks without data, so it can be called on a pattern that is already empty.
void clearPattern(int pattern) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(pattern, t).hasData) releaseTrack(pattern, t);
}

// Runs prepare before every run but outside the timing, since a command changes the tracks it
// works on. The minimum is kept because other load on the machine can only add time.
double best(const std::function<void()>& prepare, const std::function<void()>& run) {
  double fastest = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, d.count());
  }
  return fastest;
}

struct Command {
  const char* name;
  bool pattern;  // on 24 tracks
  std::function<void()> prepare;
  std::function<void()> run;
};

// The seconds of every command for a track (or pattern) of `events` events, then sortTrack's.
std::vector<double> measure(int events, std::mt19937& rng, std::vector<const char*>* names) {
  const std::vector<EventSlot> track = makeSlots(events, rng);
  // Integer division gives 416 events a track for 10,000 and 4,166 for 100,000, so 24 tracks
  // together hold about as many as the single track.
  const std::vector<EventSlot> small = makeSlots(events / TRACKS_PER_PATTERN, rng);
  // The prepare functions refer to track, small and other locals of this function, so the list
  // must not outlive it.
  std::vector<Command> commands;
  // Emptying the destination as well gives back what the previous run copied there, so the runs
  // don't fill the pool one after the other.
  const auto fresh = [&] {
    clearPattern(SRC);
    clearPattern(DST);
    clearPattern(OTHER);
    install(SRC, 0, track);
  };
  const auto freshPattern = [&] {
    clearPattern(SRC);
    clearPattern(DST);
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) install(SRC, t, small);
  };
  const Tick end = T + 8 * events;
  // The locators are globals and not arguments of the commands, so they are set in prepare. With
  // 10,000 events end is 83,072, which puts them at 23,072 and 63,072.
  const auto middle = [&] {
    partLeft = T + (end - T) / 4;
    partRight = T + 3 * (end - T) / 4;
  };
  const Tick smallEnd = T + 8 * (events / TRACKS_PER_PATTERN);
  // The same quarters for the short tracks: with 416 events smallEnd is 6,400 and the locators are
  // 3,904 and 5,568.
  const auto smallMiddle = [&] {
    partLeft = T + (smallEnd - T) / 4;
    partRight = T + 3 * (smallEnd - T) / 4;
  };
  commands.push_back({"copyTrack", false, fresh, [] { copyTrack(SRC, 0, DST, 0); }});
  commands.push_back({"part copy", false, [&] { fresh(); middle(); }, [] { partCopyInMode(SRC, 0, DST, 0, PART_MODE_COPY); }});
  commands.push_back({"extract", false, [&] { fresh(); middle(); }, [] { partCopyInMode(SRC, 0, DST, 0, PART_MODE_EXTRACT); }});
  // The destination gets the same track, so there are two full tracks to merge. The mode is a
  // global here, where partCopyInMode takes it as an argument.
  commands.push_back({"merge part copy", false, [&] { fresh(); install(DST, 0, track); middle(); partMode = PART_MODE_COPY; },
                      [] { mergePartCopy(SRC, 0, DST, 0, true); }});
  // middle() has to come before segmentTarget is set, because the target is the right locator it
  // has just placed.
  commands.push_back({"segment copy (replace)", false,
                      [&] { fresh(); install(DST, 0, track); middle(); segmentTarget = partRight; segmentCopies = 1; segmentReplace = true; },
                      [] { copySegment(SRC, 0, DST, 0); }});
  // The kinds 0x90 to 0x9F are the note ons of all 16 channels, and the range from 0 to
  // MAX_POSITION takes in the whole track.
  commands.push_back({"delete events", false, fresh, [] {
                        EventCondition c;
                        c.kindIndex = KIND_NOTE;
                        c.kindLow = 0x90;
                        c.kindHigh = 0x9F;
                        filterTrack(c, 0, MAX_POSITION, SRC, 0);
                      }});
  // 0xB0 to 0xBF are the controllers of all 16 channels.
  commands.push_back({"keep events", false, fresh, [] {
                        EventCondition c;
                        c.deleteMode = KEEP_EVENTS;
                        c.kindIndex = KIND_CONTROL;
                        c.kindLow = 0xB0;
                        c.kindHigh = 0xBF;
                        filterTrack(c, 0, MAX_POSITION, SRC, 0);
                      }});
  // The settings are shared state, so they are reset first and only processValue1 differs from the
  // defaults.
  commands.push_back({"transform events", false, fresh, [] {
                        EventCondition c;
                        c.deleteMode = TRANSFORM_EVENTS;
                        c.kindIndex = KIND_NOTE;
                        c.kindLow = 0x90;
                        c.kindHigh = 0x9F;
                        transformSettings() = TransformSettings{};
                        transformSettings().processValue1 = 5;
                        transformTrack(c, 0, MAX_POSITION, SRC, 0);
                      }});
  commands.push_back({"copyPattern (24 tracks)", true, freshPattern, [] { copyPattern(SRC, DST); }});
  commands.push_back({"pattern segment (24 tracks)", true,
                      [&] { freshPattern(); smallMiddle(); segmentTarget = partRight; segmentCopies = 1; segmentReplace = true; },
                      [] {
                        for (int t = 0; t < TRACKS_PER_PATTERN; ++t) copySegment(SRC, t, DST, t);
                      }});
  std::vector<double> seconds;
  // Names and seconds are appended in the same order, so one index serves both in main.
  for (const Command& c : commands) {
    seconds.push_back(best(c.prepare, c.run));
    if (names) names->push_back(c.name);
  }

  // sortTrack of the same track, its events displaced by up to three places.
  std::vector<EventSlot> shuffled = track;
  // Swaps slots 0 and 3, 4 and 7, and so on. Byte 5 is the slot's status: below 0x80 it marks a
  // continuation slot, and 0xF0 the head of a system exclusive message. Leaving both out keeps
  // messages whole, as three slots cannot fit between the two that change places.
  for (std::size_t i = 0; i + 3 < shuffled.size(); i += 4)
    if (shuffled[i].bytes[5] >= 0x80 && shuffled[i + 3].bytes[5] >= 0x80 && shuffled[i].bytes[5] != 0xF0 &&
        shuffled[i + 3].bytes[5] != 0xF0)
      std::swap(shuffled[i], shuffled[i + 3]);
  // The displaced track is installed anew for every run; otherwise the later runs would sort a
  // track already in order and the best time would be theirs.
  seconds.push_back(best([&] { fresh(); install(SRC, 1, shuffled); },
                         [] { sortTrack(trackRecord(SRC, 1).firstEvent); }));
  if (names) names->push_back("sortTrack (reference)");
  // Gives the chunks back before the next, larger measurement.
  clearPattern(SRC);
  clearPattern(DST);
  clearPattern(OTHER);
  return seconds;
}

}  // namespace

int main() {
  if (!setMultimediaBackend(MultimediaBackend::loopback)) return 1;
  EngineState& s = engineState();
  // The order matters: clear everything, apply the defaults, then set the fields that differ from
  // them, all before the engine starts.
  std::memset(&s, 0, sizeof s);
  applyProgramDefaults(s);
  s.memBlocksWanted = 50;
  s.deviceA = 1;
  s.deviceB = 2;
  s.deviceIn = 0;
  // The two calls report success differently, the first with 0 and the second with 1.
  if (INIT_FUNC_IN_DLL() != 0 || startUpSongStructure() != 1) {
    std::fprintf(stderr, "no engine\n");
    return 1;
  }
  std::printf("free chunks %d; best of %d runs\n", static_cast<int>(s.freeChunks), RUNS);
  // A fixed seed, so that every run of the program draws the same random numbers.
  std::mt19937 rng(2026);
  std::vector<const char*> names;
  // Only the first call collects the names; a second collection would double the rows of the
  // table.
  const std::vector<double> small = measure(10000, rng, &names);
  const std::vector<double> large = measure(100000, rng, nullptr);
  // measure() puts sortTrack last, so the last element is the reference for the ratios.
  const double sortSmall = small.back();
  const double sortLarge = large.back();
  std::printf("%-30s %12s %8s %12s %8s %8s\n", "", "10,000 ms", "x sort", "100,000 ms", "x sort", "growth");
  for (std::size_t i = 0; i < names.size(); ++i)
    std::printf("%-30s %12.3f %8.2f %12.3f %8.2f %8.2f\n", names[i], small[i] * 1e3, small[i] / sortSmall,
                large[i] * 1e3, large[i] / sortLarge, large[i] / small[i]);
  CLEANUP_FUNC_IN_DLL();
  return 0;
}
