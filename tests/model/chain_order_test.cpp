// Sorting and merging chains. sortTrack must give exactly the slot order of the stable exchange
// sort, which is kept here in its literal form (passes of exchanges on the raw slots) as the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "model/engine_state.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

std::uint32_t timeOf(const EventSlot& s) {
  return s.bytes[2] | s.bytes[3] << 8 | (s.bytes[4] & 0x0F) << 16;
}

// The exchange sort on the raw slots of a chain (END not included), pass after pass until a pass
// exchanges nothing. Two readings are made where the literal steps would tear a group apart:
// case d bubbles the single event through the continuation slots only (never past END), and case c
// continues from p's head.
void exchangeSort(std::vector<EventSlot>& s) {
  const std::size_t n = s.size();
  if (n == 0) return;
  auto kind = [&](std::size_t i) -> std::uint8_t { return i < n ? s[i].bytes[5] : END; };
  auto isCont = [&](std::size_t i) { return i < n && isContinuationKind(kind(i)); };
  auto next = [&](std::size_t i) {
    std::size_t j = i + 1;
    while (j < n && !isEventKind(kind(j))) ++j;
    return j;
  };
  auto groupEnd = [&](std::size_t head) {
    std::size_t j = head + 1;
    while (isCont(j)) ++j;
    return j;
  };
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    std::size_t p = 0;
    for (;;) {
      const std::size_t out = next(p);
      if (out >= n) break;
      if (!(timeOf(s[out]) < timeOf(s[p]))) {
        p = out;
        continue;
      }
      const bool pMulti = kind(p) >= 0xF0, outMulti = kind(out) >= 0xF0;
      if (!pMulti && !outMulti) {  // a
        std::swap(s[p], s[out]);
        p = out;
      } else if (pMulti && !outMulti) {  // b
        std::swap(s[p], s[out]);
        for (std::size_t k = p + 1; isCont(k); ++k) std::swap(s[k], s[out]);
        p = p + 1;
      } else if (pMulti && outMulti) {  // c
        std::vector<EventSlot> scratch(s.begin() + out, s.begin() + groupEnd(out));
        const std::size_t outLength = scratch.size();
        scratch.insert(scratch.end(), s.begin() + p, s.begin() + groupEnd(p));
        std::copy(scratch.begin(), scratch.end(), s.begin() + p);
        p = p + outLength;
      } else {  // d
        std::swap(s[p], s[out]);
        std::size_t q = out;
        while (isCont(q + 1)) {
          std::swap(s[q], s[q + 1]);
          ++q;
        }
        p = q;
      }
      exchanged = true;
    }
  }
}

std::vector<std::uint8_t> randomData(std::mt19937& rng, int n, bool sysexEnd) {
  std::vector<std::uint8_t> d(n);
  for (auto& b : d) b = static_cast<std::uint8_t>(rng() & 0x7F);
  if (sysexEnd) d.back() = 0xF7;
  return d;
}

// A random event of any kind; system exclusive and text of random length (their F7 or 0 may fall
// on byte 5 of a continuation slot), some of them shortened with filler behind.
ChainEvent randomEvent(std::mt19937& rng, std::uint32_t time) {
  const int pick = static_cast<int>(rng() % 20);
  const int ch = static_cast<int>(rng() % 16);
  if (pick < 10) return noteOn(time, ch, rng() % 128, 1 + rng() % 127);
  if (pick < 12) return noteOff(time, ch, rng() % 128);
  if (pick < 13) return controller(time, ch, rng() % 128, rng() % 128);
  if (pick < 14) return tempoEvent(time, 30 + rng() % 200);
  if (pick < 15) return signatureEvent(time, 1 + rng() % 12, 4);
  ChainEvent e = pick < 18 ? sysex(time, randomData(rng, 1 + rng() % 40, true))
                           : text(time, std::string(rng() % 30, 'a' + rng() % 26));
  if (rng() % 3 == 0) e = withFiller(e, 1 + rng() % 4);
  return e;
}

class ChainOrderTest : public TestSongFixture {};

}  // namespace

TEST_F(ChainOrderTest, SortGivesTheExchangeSortsSlotOrderOnRandomChains) {
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 rng(seed);
    const int count = 1 + static_cast<int>(rng() % 150);
    const std::uint32_t span = 1 + rng() % (seed % 3 == 0 ? 4 : 400);  // small spans: many equal times
    std::vector<ChainEvent> events;
    for (int i = 0; i < count; ++i) events.push_back(randomEvent(rng, 3072 + rng() % span));
    if (seed % 5 == 0) std::sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time > b.time; });

    const BuiltChain chain = buildChain(events);
    std::vector<EventSlot> expected = rawSlots(chain.first);
    exchangeSort(expected);
    sortTrack(chain.first);
    const std::vector<EventSlot> got = rawSlots(chain.first);
    ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(std::memcmp(got[i].bytes, expected[i].bytes, SLOT_SIZE), 0) << "seed " << seed << " slot " << i;
    ASSERT_TRUE(chainIsValid(chain.first)) << "seed " << seed;
    releaseChain(chain.first, chain.chunks);
  }
}

TEST_F(ChainOrderTest, SortKeepsEqualTimesInOrderAndMultiSlotEventsWhole) {
  const ChainEvent ex = sysex(200, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
  const ChainEvent words = withFiller(text(100, "shortened"), 2);
  const std::vector<ChainEvent> input = {
      noteOn(300, 0, 60, 90), controller(100, 0, 7, 1), ex,     noteOn(100, 0, 61, 90),
      words,                  controller(100, 0, 7, 2), noteOff(50, 0, 60), tempoEvent(100, 140)};
  const std::vector<ChainEvent> expected = {
      noteOff(50, 0, 60), controller(100, 0, 7, 1), noteOn(100, 0, 61, 90), words,
      controller(100, 0, 7, 2), tempoEvent(100, 140), ex, noteOn(300, 0, 60, 90)};
  const BuiltChain chain = buildChain(input);
  sortTrack(chain.first);
  EXPECT_EQ(decodeChain(chain.first), expected);
  EXPECT_TRUE(chainIsValid(chain.first));
}

TEST_F(ChainOrderTest, SortLeavesEmptyAndSortedChainsAlone) {
  const BuiltChain empty = buildChain({});
  sortTrack(empty.first);
  EXPECT_EQ(getKind(empty.first), END);
  const std::vector<ChainEvent> sorted = {controller(1, 0, 1, 1), sysex(1, {1, 2, 3, 0xF7}), noteOn(2, 0, 1, 1)};
  const BuiltChain chain = buildChain(sorted);
  sortTrack(chain.first);
  EXPECT_EQ(decodeChain(chain.first), sorted);
}

// Slots that belong to no event's data (a kind the writers never store, continuation bytes behind
// a single event) are carried along with the event in front of them: nothing is lost or torn.
TEST_F(ChainOrderTest, SortCarriesStraySlotsWithTheEventTheyFollow) {
  auto raw = [](std::uint32_t time, std::uint8_t kind, std::uint8_t b0) {
    ChainEvent e;
    e.kind = kind;
    e.time = time;
    e.byte0 = b0;
    return toSlots(e)[0];
  };
  std::vector<EventSlot> slots = {raw(50, 0xB0, 1), raw(0, 0xF5, 2), raw(9, 0x11, 3),
                                  raw(40, 0xF0, 4), raw(0, 0x12, 5), raw(0, 0xF9, 6), raw(0, 0x13, 7),
                                  raw(10, 0xC0, 8)};
  const BuiltChain chain = buildRawChain(slots);
  sortTrack(chain.first);
  std::vector<int> order;
  for (const EventSlot& s : rawSlots(chain.first)) order.push_back(s.bytes[0]);
  EXPECT_EQ(order, (std::vector<int>{8, 4, 5, 6, 7, 1, 2, 3}));
}

TEST_F(ChainOrderTest, MergeWritesBothChainsInTimeOrderWithTheFirstAheadOnEqualTimes) {
  const std::vector<ChainEvent> a = {noteOn(10, 0, 60, 90), sysex(20, std::vector<std::uint8_t>(70, 0x22)),
                                     noteOff(30, 0, 60), text(30, "lyrics")};
  std::vector<ChainEvent> b = {controller(0, 1, 7, 100), noteOn(20, 1, 62, 90), noteOff(30, 1, 62),
                               withFiller(text(40, "end"), 3)};
  const BuiltChain ca = buildChain(a);
  const BuiltChain cb = buildChain(b);
  FarPtr write = beginChain();
  const FarPtr start = write;
  ASSERT_EQ(mergeChains(ca.first, cb.first, write), 1);
  const FarPtr last = engineState().writeChunk;
  detachChain();
  const std::vector<ChainEvent> expected = {b[0], a[0], a[1], b[1], a[2], a[3], b[2], b[3]};
  EXPECT_EQ(decodeChain(start), expected);
  EXPECT_TRUE(chainIsValid(start));
  // The sources are untouched.
  EXPECT_EQ(decodeChain(ca.first), a);
  EXPECT_EQ(decodeChain(cb.first), b);
  int chunks = 0;
  for (FarPtr c = last; c != 0; c = getLink(c)) ++chunks;
  engineState().freeChunks -= chunks;
  EXPECT_TRUE(poolIsConsistent({ca.first, cb.first, start}));
}

TEST_F(ChainOrderTest, MergeThatRunsOutOfChunksReportsItAndDetachesNothing) {
  std::vector<ChainEvent> big;
  for (int i = 0; i < 32 * 100; ++i) big.push_back(controller(i, 0, 1, i % 128));
  const BuiltChain a = buildChain(big);
  const BuiltChain b = buildChain(big);
  const FarPtr freeFirst = engineState().freeFirst;
  FarPtr write = beginChain();
  EXPECT_EQ(mergeChains(a.first, b.first, write), 0);
  EXPECT_EQ(+engineState().freeFirst, freeFirst);
  EXPECT_TRUE(poolIsConsistent({a.first, b.first}));
}

TEST_F(ChainOrderTest, CopyEventOutCopiesTheGroupAndReturnsTheNextEvent) {
  const ChainEvent ex = sysex(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xF7});
  const BuiltChain src = buildChain({ex, tempoEvent(6, 200)});
  FarPtr write = beginChain();
  const FarPtr start = write;
  const FarPtr next = copyEventOut(src.first, write);
  EXPECT_EQ(getKind(next), 0xF1);
  EXPECT_EQ(getByte0(next), 200);
  EXPECT_EQ(write, start + 3 * SLOT_SIZE) << "head and two continuation slots written";
  EXPECT_EQ(copyEventOut(next, write), trackEnd(src.first));
  ASSERT_EQ(terminateChain(write), 1);
  EXPECT_EQ(decodeChain(start), decodeChain(src.first));
}
