// Building and freeing the event pool.
#include <gtest/gtest.h>

#include <cstring>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "model/chain_walk.h"
#include "platform/memory/global_memory.h"
#include "tests/support/chain_checker.h"

namespace {

// Builds the event pool under different wanted sizes, refused allocations and scarce memory, and
// checks the chunk count and the links of the free chain. A test sets memBlocksWanted, calls
// buildPool and reads the outcome from the shared engine state, which SetUp has zeroed. TearDown
// frees the pool again, even where the test already did, and compares the global block count with
// the one taken at the start.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&engineState(), 0, sizeof(EngineState));
    blocksBefore = globalBlocksInUse();
  }
  void TearDown() override {
    freePool();
    globalSetRefuseAfter(-1);
    EXPECT_EQ(globalBlocksInUse(), blocksBefore) << "freePool left blocks behind";
  }
  int blocksBefore = 0;
};

}  // namespace

TEST_F(PoolTest, BlockCountIsClampedAndEveryChunkIsFree) {
  const int available = static_cast<int>(globalCompact() / POOL_BLOCK_SIZE);
  ASSERT_GE(available, 50) << "the arena has room for the largest pool";
  // The request is held to 1 to 50 blocks: -3 and 0 give 1, 80 gives 50.
  struct Case {
    int wanted, blocks;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {50, 50}, {80, 50}};
  for (const Case& c : cases) {
    engineState().memBlocksWanted = static_cast<std::int16_t>(c.wanted);
    ASSERT_EQ(buildPool(), 0) << c.wanted;
    EXPECT_EQ(+engineState().memBlocksWanted, c.blocks) << c.wanted;
    EXPECT_EQ(+engineState().memBlocksFree, available) << c.wanted;
    EXPECT_EQ(poolBlockCount(), c.blocks) << c.wanted;
    EXPECT_EQ(+engineState().freeChunks, c.blocks * CHUNKS_PER_BLOCK) << c.wanted;
    // 10240 / 32 makes 320 chunks a block, so two blocks show 640 * 32 = 20480 free events.
    EXPECT_EQ(engineState().freeChunks * 32, c.blocks * 10240) << "free events shown";
    EXPECT_EQ(+engineState().recStart, engineState().freeFirst + FIRST_EVENT_OFFSET);
    EXPECT_EQ(getKind(endSentinel()), END);
    EXPECT_TRUE(freeChainIsValid()) << c.wanted;
    // available was read before the loop, so this pool must be gone before the next build is
    // compared with it.
    freePool();
    EXPECT_EQ(poolBlockCount(), 0);
  }
}

TEST_F(PoolTest, ChunksAreLinkedInBlockOrderAcrossBlocks) {
  engineState().memBlocksWanted = 3;
  ASSERT_EQ(buildPool(), 0);
  const EngineState& st = engineState();
  int n = 0;
  FarPtr prev = 0;
  for (FarPtr c = st.freeFirst; c != 0; c = getLink(c + LINK_NEXT_OFFSET), ++n) {
    ASSERT_EQ(getKind(c), LINK_PREV);
    ASSERT_EQ(getKind(c + LINK_NEXT_OFFSET), LINK_NEXT);
    ASSERT_EQ(getLink(c), prev);
    // Inside a block the next chunk is adjacent; where the selector changes, the chain must go
    // from the last chunk of one block to offset 0 of the next.
    if (prev != 0 && farSelector(prev) == farSelector(c)) {
      ASSERT_EQ(c, prev + CHUNK_SIZE) << "chunk " << n;
    } else if (prev != 0) {
      ASSERT_EQ(farOffset(c), 0) << "a block starts with its chunk 0";
      ASSERT_EQ(farOffset(prev), (CHUNKS_PER_BLOCK - 1) * CHUNK_SIZE) << "after the previous block's last";
    }
    prev = c;
  }
  EXPECT_EQ(n, 3 * CHUNKS_PER_BLOCK);
  EXPECT_EQ(prev, +st.freeLast);
}

TEST_F(PoolTest, RefusedBlocksShrinkThePoolQuietlyOrFailItWithCode2) {
  struct Case {
    int allowed, blocks;
    std::int16_t result;
  } cases[] = {{0, 0, 2}, {1, 1, 0}, {3, 3, 0}};
  for (const Case& c : cases) {
    engineState().memBlocksWanted = 5;
    globalSetRefuseAfter(c.allowed);
    EXPECT_EQ(buildPool(), c.result) << c.allowed;
    globalSetRefuseAfter(-1);
    EXPECT_EQ(poolBlockCount(), c.blocks) << c.allowed;
    // Unlike the clamp, a refusal is not written back.
    EXPECT_EQ(+engineState().memBlocksWanted, 5) << "still the number asked for";
    EXPECT_EQ(+engineState().freeChunks, c.blocks * CHUNKS_PER_BLOCK);
    if (c.blocks > 0) {
      EXPECT_TRUE(freeChainIsValid()) << c.allowed;
    }
    freePool();
  }
}

TEST_F(PoolTest, FewerFreeFramesThanWantedLimitTheCount) {
  // Hold all but two frames' worth of memory elsewhere.
  std::vector<std::uint16_t> held;
  while (globalCompact() / POOL_BLOCK_SIZE > 2) held.push_back(globalAlloc(100, false));
  engineState().memBlocksWanted = 10;
  ASSERT_EQ(buildPool(), 0);
  EXPECT_EQ(+engineState().memBlocksFree, 2);
  EXPECT_EQ(+engineState().memBlocksWanted, 2);
  EXPECT_EQ(poolBlockCount(), 2);
  freePool();
  // These go back before TearDown, whose block count would otherwise differ.
  for (std::uint16_t s : held) globalFree(s);
}
