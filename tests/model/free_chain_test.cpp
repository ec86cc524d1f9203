// The free chain and the chain writer's protocol.
#include <gtest/gtest.h>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

class FreeChainTest : public TestSongFixture {};

EventSlot anEvent(std::uint32_t t) { return toSlots(controller(t, 0, 7, 1))[0]; }

}  // namespace

TEST_F(FreeChainTest, WritingToTheEndOfAChunkStepsIntoSlot1OfTheNext) {
  EngineState& st = engineState();
  const FarPtr first = st.freeFirst;
  const FarPtr second = getLink(first + LINK_NEXT_OFFSET);
  FarPtr pos = beginChain();
  EXPECT_EQ(pos, first + FIRST_EVENT_OFFSET);
  EXPECT_EQ(+st.writeChunk, first);
  // Writing begins in slot 1, so 31 steps reach slot 32, the last one that holds data. A chunk
  // therefore takes 32 events.
  for (int i = 0; i < 31; ++i) pos = advanceWrite(pos);
  EXPECT_EQ(pos, first + LAST_DATA_SLOT_OFFSET);
  pos = advanceWrite(pos);
  EXPECT_EQ(pos, second + FIRST_EVENT_OFFSET) << "never the LINK_NEXT slot";
  EXPECT_EQ(+st.writeChunk, second);
}

TEST_F(FreeChainTest, BuildDetachCountAndReleaseKeepThePoolWhole) {
  EngineState& st = engineState();
  const int before = st.freeChunks;
  ASSERT_EQ(before, 320);
  FarPtr pos = beginChain();
  const FarPtr start = pos;
  // 40 events and the END make 41 slots: 32 in the first chunk and 9 in the second, hence the
  // chunk count of 2 below.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(putSlot(pos, anEvent(i)), 1);
  ASSERT_EQ(terminateChain(pos), 1);
  // Read only after terminateChain, because writing the END can move the writer on to another
  // chunk. countChain needs the chunk in which the chain really ends.
  const FarPtr last = st.writeChunk;
  detachChain();
  // Detaching moves the front of the free chain past the written chunks, so recStart has to follow
  // the new first chunk, whose backward link must be 0.
  EXPECT_EQ(+st.recStart, st.freeFirst + FIRST_EVENT_OFFSET);
  EXPECT_EQ(getLink(st.freeFirst), 0u);
  countChain(last, 2, 5);
  TrackRecord& tr = trackRecord(2, 5);
  tr.firstEvent = tr.playEvent = start;
  tr.hasData = 1;
  EXPECT_EQ(+tr.chunkCount, 2);
  EXPECT_EQ(+st.freeChunks, before - 2);
  EXPECT_TRUE(poolIsConsistent());

  // Released chunks go to the back, new chains come from the front: the same size fits again.
  releaseChain(tr.firstEvent, tr.chunkCount);
  tr.hasData = 0;
  tr.chunkCount = 0;
  // The released chain is appended in its own order, so its last chunk becomes the last of the
  // free chain.
  EXPECT_EQ(+st.freeLast, last);
  EXPECT_EQ(+st.freeChunks, before);
  EXPECT_TRUE(poolIsConsistent());
  installRawTrack(2, 5, std::vector<EventSlot>(40, anEvent(1)));
  EXPECT_EQ(+trackRecord(2, 5).chunkCount, 2);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(FreeChainTest, TerminateNeverUsesTheLastFreeChunk) {
  EngineState& st = engineState();
  // The limit is 319 chunks of 32 slots, or 10208. With 10207 events the END takes the last of
  // these slots and the chain is accepted; with 10208 the END would need chunk 320, and the call
  // returns 0.
  struct Case {
    const char* name;
    int slots;  // slots written before terminating
    int result;
  } cases[] = {
      {"END in slot 32 of the last but one chunk", 32 * (320 - 1) - 1, 1},
      {"END would open the last chunk", 32 * (320 - 1), 0},
      {"writer already inside the last chunk", 32 * (320 - 1) + 5, 0},
      {"writer ran to the end of the free chain", 32 * 320 + 3, 0},
  };
  for (const Case& c : cases) {
    // Saved now because detachChain moves freeFirst on. A refused chain is never detached, so the
    // next case simply begins again at the same chunk.
    const FarPtr freeFirst = st.freeFirst;
    FarPtr pos = beginChain();
    int written = 0;
    for (int i = 0; i < c.slots; ++i) written += putSlot(pos, anEvent(i));
    // The pool holds 32 * 320 = 10240 events. The last case tries 10243, and its final three
    // putSlot calls must return 0.
    EXPECT_EQ(written, std::min(c.slots, 32 * 320)) << c.name;
    EXPECT_EQ(terminateChain(pos), c.result) << c.name;
    if (c.result == 1) {
      const FarPtr last = st.writeChunk;
      detachChain();
      EXPECT_EQ(+st.freeChunks, 320) << "detaching leaves the count to countChain";
      countChain(last, 0, 0);
      TrackRecord& tr = trackRecord(0, 0);
      tr.firstEvent = freeFirst + FIRST_EVENT_OFFSET;
      tr.hasData = 1;
      // The accepted chain fills 319 of the 320 chunks.
      EXPECT_EQ(+st.freeChunks, 1) << c.name;
      EXPECT_TRUE(poolIsConsistent()) << c.name;
      // Gives the chunks back so that the next case again starts with a full pool.
      releaseTestTrack(0, 0);
    }
    EXPECT_TRUE(poolIsConsistent()) << c.name;
  }
}

TEST_F(FreeChainTest, TakeChunkServesTheBackAndRefusesTheLastFreeChunk) {
  EngineState& st = engineState();
  const FarPtr back = st.freeLast;
  const FarPtr beforeBack = getLink(back);
  const FarPtr c = takeChunk();
  EXPECT_EQ(c, back);
  EXPECT_EQ(getLink(c), 0u);
  EXPECT_EQ(getLink(c + LINK_NEXT_OFFSET), 0u);
  EXPECT_EQ(+st.freeLast, beforeBack);
  EXPECT_EQ(+st.freeChunks, 319);
  // The taken chunk has no events yet; the END makes it a complete, empty chain that the pool
  // check can be given as an extra one.
  setKind(c + FIRST_EVENT_OFFSET, END);
  EXPECT_TRUE(poolIsConsistent({c + FIRST_EVENT_OFFSET}));

  std::vector<FarPtr> taken{c};
  // Each call takes one chunk off the count, so the loop stops with 319 chunks in `taken` and a
  // single one in the free chain, where freeFirst and freeLast meet.
  while (st.freeChunks > 1) {
    taken.push_back(takeChunk());
    ASSERT_NE(taken.back(), 0u);
  }
  EXPECT_EQ(takeChunk(), 0u);
  EXPECT_EQ(+st.freeChunks, 1);
  EXPECT_EQ(+st.freeFirst, +st.freeLast);
  // The chunks were taken singly and are not linked to each other, so each goes back as a chain of
  // its own with a count of 1.
  for (FarPtr t : taken) {
    setKind(t + FIRST_EVENT_OFFSET, END);
    releaseChain(t + FIRST_EVENT_OFFSET, 1);
  }
  EXPECT_TRUE(poolIsConsistent());
}
