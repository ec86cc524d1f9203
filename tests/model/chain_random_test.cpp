// Long random sequences of chain operations on a few tracks, with system exclusive and text
// events across chunk boundaries; after every step each track must decode to its model and the
// whole pool must pass the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "model/engine_state.h"
#include "model/chain_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

constexpr int TRACKS = 6;

// Six tracks of pattern 0, each with a plain vector as its model. Every operation changes the
// chain and the model alike and keeps both in time order, which seekTime and mergeChains rely on.
// The operations also keep freeChunks and chunkCount in step where the chain functions leave that
// to the caller.
struct RandomChains {
  // All choices are drawn from this one generator, so adding or moving a draw changes every later
  // step of a seed.
  std::mt19937 rng;
  std::vector<ChainEvent> model[TRACKS];

  explicit RandomChains(std::uint32_t seed) : rng(seed) {}

  int pick(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }
  TrackRecord& track(int t) { return trackRecord(0, t); }

  ChainEvent event(std::uint32_t time) {
    const int k = pick(12);
    if (k < 6) return noteOn(time, pick(16), pick(128), 1 + pick(127));
    if (k < 8) return noteOff(time, pick(16), pick(128));
    if (k < 9) return controller(time, pick(16), pick(128), pick(128));
    if (k < 10) {
      std::vector<std::uint8_t> d(1 + pick(60));
      for (auto& b : d) b = static_cast<std::uint8_t>(pick(128));
      // The other bytes stay below 0x80, so F7 appears only as the closing byte. With up to 60
      // bytes, 2 in the head and 58 behind, such an event takes up to 11 slots.
      d.back() = 0xF7;
      return sysex(time, d);
    }
    ChainEvent e = text(time, std::string(pick(40), static_cast<char>('A' + pick(26))));
    return pick(2) ? withFiller(e, 1 + pick(3)) : e;
  }

  std::vector<ChainEvent> sortedEvents(int n) {
    std::vector<ChainEvent> events;
    for (int i = 0; i < n; ++i) events.push_back(event(3072 + pick(2000)));
    // A stable sort, so events of equal time keep the order in which they were drawn.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return events;
  }

  FarPtr eventAt(int t, int index) {
    FarPtr p = track(t).firstEvent;
    for (int i = 0; i < index; ++i) p = nextEvent(p);
    return p;
  }

  void build(int t) {
    model[t] = sortedEvents(pick(250));
    installTrack(0, t, model[t]);
  }

  void release(int t) {
    releaseTestTrack(0, t);
    model[t].clear();
  }

  // Times reach 5171, while the other operations stop at 5071, so some notes go in directly before
  // END.
  void insert(int t) {
    const ChainEvent e = noteOn(3072 + pick(2100), pick(16), pick(128), 1 + pick(127));
    const FarPtr at = seekTime(track(t).firstEvent, e.time);
    const int took = insertSlot(at);
    ASSERT_GE(took, 0);
    std::memcpy(farToHost(at), toSlots(e)[0].bytes, SLOT_SIZE);
    engineState().freeChunks -= took;
    track(t).chunkCount = static_cast<std::int16_t>(track(t).chunkCount + took);
    // The first event at or after the time, the same place that seekTime gives: among equal times
    // the new note comes first in chain and model.
    const auto place = std::find_if(model[t].begin(), model[t].end(), [&](auto& m) { return m.time >= e.time; });
    model[t].insert(place, e);
  }

  void remove(int t) {
    const int index = pick(static_cast<int>(model[t].size()));
    const FarPtr at = eventAt(t, index);
    // Removing a slot moves the following ones up, so the next slot of the same event arrives at
    // the same address. An event of a head and three continuation slots takes four removals at
    // this place; advancing it would skip slots.
    for (int s = 0; s < slotCount(model[t][index]); ++s) {
      const int gave = removeSlot(at);
      engineState().freeChunks += gave;
      track(t).chunkCount = static_cast<std::int16_t>(track(t).chunkCount - gave);
    }
    model[t].erase(model[t].begin() + index);
  }

  // Changes up to 19 times first and sorts once at the end. Until then neither side is reordered,
  // so an index means the same event in the chain and in the model. The model needs a stable sort
  // because sortTrack keeps equal times in their order.
  void retimeAndSort(int t) {
    for (int n = pick(20); n > 0; --n) {
      const int index = pick(static_cast<int>(model[t].size()));
      const std::uint32_t time = 3072 + pick(2000);
      setTime(eventAt(t, index), time);
      model[t][index].time = time;
    }
    sortTrack(track(t).firstEvent);
    std::stable_sort(model[t].begin(), model[t].end(), [](auto& a, auto& b) { return a.time < b.time; });
  }

  // a merged with b into a new chain that replaces b; a is released.
  void merge(int a, int b) {
    FarPtr write = beginChain();
    const FarPtr start = write;
    ASSERT_EQ(mergeChains(track(a).firstEvent, track(b).firstEvent, write), 1);
    // The chunk the writer stands in is noted before detachChain ends the writing; countChain
    // needs it below.
    const FarPtr last = engineState().writeChunk;
    detachChain();
    // Both sources are released only now, since mergeChains reads them while it writes the new
    // chain.
    releaseTestTrack(0, a);
    releaseTestTrack(0, b);
    countChain(last, 0, b);
    track(b).firstEvent = track(b).playEvent = start;
    track(b).hasData = 1;
    std::vector<ChainEvent> merged;
    std::merge(model[a].begin(), model[a].end(), model[b].begin(), model[b].end(), std::back_inserter(merged),
               [](auto& x, auto& y) { return x.time < y.time; });  // equal times: a first
    model[b] = merged;
    model[a].clear();
  }
};

// Runs once per seed with song memory of its own, set up and torn down around every run.
class ChainRandomTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override { setUpTestSong(2); }
  void TearDown() override { tearDownTestSong(); }
};

}  // namespace

TEST_P(ChainRandomTest, EveryStepKeepsTheChainsAndThePoolWhole) {
  RandomChains r(GetParam());
  for (int step = 0; step < 600; ++step) {
    const int t = r.pick(TRACKS);
    const bool has = r.track(t).hasData != 0;
    const bool room = engineState().freeChunks > 40;
    // 0 releases, 1 to 3 insert, 4 to 6 remove, 7 and 8 sort, and 9 merges. A track without data
    // is built whatever op says, or left alone when room is short. An insert without room becomes
    // a removal if the track has events.
    const int op = r.pick(10);
    const char* name = "";
    if (!has || op == 0) {
      if (room || has) {
        name = has ? "release" : "build";
        has ? r.release(t) : r.build(t);
      }
    } else if (op < 4 && room) {
      name = "insert";
      r.insert(t);
    } else if (op < 7 && !r.model[t].empty()) {
      name = "remove";
      r.remove(t);
    } else if (op < 9) {
      name = "sort";
      r.retimeAndSort(t);
    } else {
      // Cannot be t itself, because the distance is 1 to 5 of 6 tracks: for t = 5 a pick of 0
      // gives track 0 and a pick of 4 gives track 4.
      const int other = (t + 1 + r.pick(TRACKS - 1)) % TRACKS;
      // An upper bound for the merged chain, which holds the slots of both but only one END. Both
      // sources still occupy their chunks while it is written, so this many must be free on top.
      const int need = r.track(t).chunkCount + r.track(other).chunkCount;
      if (r.track(other).hasData && need + 2 < engineState().freeChunks) {
        name = "merge";
        r.merge(t, other);
      }
    }
    ASSERT_TRUE(poolIsConsistent()) << "seed " << GetParam() << " step " << step << " " << name;
    // Checks every track, not just the one changed, so that a step that damages a neighbour fails
    // at once.
    for (int k = 0; k < TRACKS; ++k)
      if (r.track(k).hasData) {
        ASSERT_EQ(decodeChain(r.track(k).firstEvent), r.model[k])
            << "seed " << GetParam() << " step " << step << " " << name << " track " << k;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChainRandomTest, ::testing::Values(1u, 7u, 42u, 1234u, 98765u));
