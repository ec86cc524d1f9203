// In-place insertion and removal: chunks stay full up to END, a chunk is taken from the back of
// the free chain when the END leaves slot 32 and handed back when a chunk empties.
#include <gtest/gtest.h>

#include <cstring>

#include "model/engine_state.h"
#include "model/chain_edit.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

// Pairs every edit of track (0, 0) with the same edit of a plain vector, so that a test can
// compare the decoded chain with model afterwards.
class ChainEditTest : public TestSongFixture {
 protected:
  // Controllers take one slot each, so event i sits in data slot i + 1 of the chain and END in
  // slot n + 1. The times 100, 110, 120 leave gaps for an event in between.
  void install(int n) {
    std::vector<ChainEvent> events;
    for (int i = 0; i < n; ++i) events.push_back(controller(100 + 10 * i, 0, 7, i));
    installTrack(0, 0, events);
    model = events;
  }
  TrackRecord& track() { return trackRecord(0, 0); }
  FarPtr eventAt(int index) {
    FarPtr p = track().firstEvent;
    for (int i = 0; i < index; ++i) p = nextEvent(p);
    return p;
  }
  // Inserts e before event `index` (index = size: before END) and keeps the counters.
  int insertAt(int index, const ChainEvent& e) {
    const FarPtr p = eventAt(index);
    // insertSlot opens the gap at p itself, so p stays the place to write to. It relinks chunks
    // but leaves freeChunks and chunkCount to the caller, which has to follow a result of 1 or the
    // pool check fails. Only the first slot of e is written, so the helper suits single-slot
    // events.
    const int took = insertSlot(p);
    const EventSlot s = toSlots(e)[0];
    std::memcpy(farToHost(p), s.bytes, SLOT_SIZE);
    if (took == 1) {
      --engineState().freeChunks;
      ++track().chunkCount;
    }
    model.insert(model.begin() + index, e);
    return took;
  }
  int removeAt(int index) {
    const int gave = removeSlot(eventAt(index));
    if (gave == 1) {
      ++engineState().freeChunks;
      --track().chunkCount;
    }
    model.erase(model.begin() + index);
    return gave;
  }
  std::vector<ChainEvent> model;
};

}  // namespace

TEST_F(ChainEditTest, InsertWithEndInSlot32TakesTheLastFreeChunkAndRemovingGivesItBack) {
  install(31);  // END in slot 32
  const FarPtr chunk1 = track().firstEvent - FIRST_EVENT_OFFSET;
  const FarPtr backOfFree = engineState().freeLast;
  // Read before the insertion, which overwrites this link: afterwards the chunk taken points back
  // to chunk1 instead of to its neighbour in the free chain.
  const FarPtr beforeBack = getLink(backOfFree);
  ASSERT_EQ(+track().chunkCount, 1);

  // Time 145 lies between event 4 at 140 and event 5 at 150, so the chain stays in time order.
  EXPECT_EQ(insertAt(5, controller(145, 0, 1, 1)), 1);
  EXPECT_EQ(getLink(chunk1 + LINK_NEXT_OFFSET), backOfFree) << "the chunk from the back is linked behind";
  EXPECT_EQ(getLink(backOfFree), chunk1);
  EXPECT_EQ(+engineState().freeLast, beforeBack);
  EXPECT_EQ(trackEnd(track().firstEvent), backOfFree + FIRST_EVENT_OFFSET) << "END moved into its slot 1";
  EXPECT_EQ(decodeChain(track().firstEvent), model);
  EXPECT_TRUE(poolIsConsistent());

  // A different event from the one inserted: a removal at the front also pulls END from slot 1 of
  // the second chunk back to slot 32 of the first.
  EXPECT_EQ(removeAt(0), 1) << "the second chunk is empty again";
  EXPECT_EQ(+engineState().freeLast, backOfFree);
  EXPECT_EQ(getLink(chunk1 + LINK_NEXT_OFFSET), 0u);
  EXPECT_EQ(+track().chunkCount, 1);
  EXPECT_EQ(decodeChain(track().firstEvent), model);
  EXPECT_TRUE(poolIsConsistent());
}

// The indexes hit the borders of the chunks: 31 is the last slot of the first chunk, 32 the first
// of the second, 64 the first of the third, and index = length is the place of END. Only length 63
// takes a chunk, because its END stands in the last slot of the second chunk; 64 already has END
// in a third.
TEST_F(ChainEditTest, InsertAndRemoveAtEveryPlaceOfAThreeChunkChain) {
  struct Case {
    int length;   // events before the edit
    int index;    // place of the edit
  } cases[] = {{70, 0}, {70, 31}, {70, 32}, {70, 33}, {70, 64}, {70, 70}, {63, 63}, {64, 0}, {64, 63}, {65, 64}};
  for (const Case& c : cases) {
    install(c.length);
    const int chunksBefore = track().chunkCount;
    // Takes the time of the event it goes in front of, or a time behind all others at the end, so
    // the order by time holds.
    const int took = insertAt(c.index, controller(c.index < c.length ? 100 + 10 * c.index : 100000, 0, 2, 9));
    EXPECT_EQ(took, (c.length + 1) % 32 == 0 ? 1 : 0) << c.length << "/" << c.index;
    EXPECT_EQ(+track().chunkCount, chunksBefore + took);
    EXPECT_EQ(decodeChain(track().firstEvent), model) << c.length << "/" << c.index;
    EXPECT_TRUE(poolIsConsistent()) << c.length << "/" << c.index;

    const int gave = removeAt(c.index);
    EXPECT_EQ(gave, took) << c.length << "/" << c.index;
    EXPECT_EQ(decodeChain(track().firstEvent), model) << c.length << "/" << c.index;
    EXPECT_TRUE(poolIsConsistent()) << c.length << "/" << c.index;
  }
}

// 65 events fill two chunks and one slot of a third. Chunks go back on the steps from 64 to 63 and
// from 32 to 31 events, when END leaves slot 1 of the last chunk.
TEST_F(ChainEditTest, RemovingEveryEventLeavesAnEmptyOneChunkChain) {
  install(65);
  while (!model.empty()) {
    removeAt(static_cast<int>(model.size()) / 2);
    ASSERT_TRUE(poolIsConsistent()) << model.size() << " left";
  }
  EXPECT_EQ(getKind(track().firstEvent), END);
  EXPECT_EQ(+track().chunkCount, 1);
  EXPECT_EQ(removeSlot(track().firstEvent), 0) << "removing the END changes nothing";
  EXPECT_EQ(getKind(track().firstEvent), END);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(ChainEditTest, InsertNeverTakesTheLastFreeChunk) {
  install(31);
  // Give every free chunk but one to a scratch chain.
  EngineState& st = engineState();
  // The filler fills freeChunks - 2 chunks to the last slot, and its END needs one more, which
  // leaves one free. With 10 free chunks, 256 slots fill 8, END goes into the ninth and the tenth
  // remains.
  std::vector<EventSlot> filler(32 * (st.freeChunks - 2), toSlots(controller(1, 0, 1, 1))[0]);
  const BuiltChain scratch = buildRawChain(filler);
  ASSERT_EQ(+st.freeChunks, 1);
  const std::vector<ChainEvent> before = decodeChain(track().firstEvent);
  // Calls insertSlot directly, since insertAt would go on to write its event over the first one
  // although no slot was opened.
  EXPECT_EQ(insertSlot(track().firstEvent), -1);
  EXPECT_EQ(decodeChain(track().firstEvent), before);
  EXPECT_TRUE(poolIsConsistent({scratch.first}));
}
