/*
 * Checks the block allocator under the far pointers: globalAlloc hands out a selector, globalLock
 * turns it into a far pointer, and farToHost finds the byte at selector * FRAME_SIZE in one arena.
 * The fixture's alloc notes the selectors it gets, and TearDown frees them after switching the
 * refusal off. Arena and refusal switch outlive a test, so what one leaves behind would reach the
 * next.
 */
#include "platform/memory/global_memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/engine_state.h"

namespace {

struct GlobalMemoryTest : ::testing::Test {
  void TearDown() override {
    globalSetRefuseAfter(-1);
    for (std::uint16_t s : held) globalFree(s);
  }
  std::uint16_t alloc(std::uint32_t bytes, bool zero = true) {
    std::uint16_t s = globalAlloc(bytes, zero);
    if (s) held.push_back(s);
    return s;
  }
  std::vector<std::uint16_t> held;
};

TEST_F(GlobalMemoryTest, FarPointerOfABlockTranslatesIntoItsOwnFrame) {
  std::uint16_t a = alloc(100);
  std::uint16_t b = alloc(100);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  FarPtr pa = globalLock(a);
  EXPECT_EQ(farSelector(pa), a);
  EXPECT_EQ(farOffset(pa), 0);
  EXPECT_EQ(farToHost(pa + 10), globalArena() + a * FRAME_SIZE + 10);
  EXPECT_EQ(hostToFar(farToHost(pa + 10)), pa + 10);
}

TEST_F(GlobalMemoryTest, StateRecordIsFrameZeroAndNoBlockGetsIt) {
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&engineState()), globalArena());
  EXPECT_EQ(arenaBase, globalArena());
  // 0 is also globalAlloc's answer for a refusal, so frame zero must not be handed out as a block.
  EXPECT_NE(alloc(1), 0);
  for (std::uint16_t s : held) EXPECT_GT(s, 0);
}

TEST_F(GlobalMemoryTest, SizesAboveTheBlockLimitAndZeroAreRefused) {
  EXPECT_EQ(globalAlloc(0, true), 0);
  EXPECT_EQ(globalAlloc(65536, true), 0);
  EXPECT_NE(alloc(65535), 0);
}

TEST_F(GlobalMemoryTest, ZeroFillClearsWhatAPreviousOwnerLeft) {
  std::uint16_t s = globalAlloc(64, true);
  ASSERT_NE(s, 0);
  farToHost(globalLock(s))[5] = 0xAB;
  globalFree(s);
  std::uint16_t again = alloc(64, true);
  // Without the same selector the zero check below would look at a frame the 0xAB was never
  // written to.
  ASSERT_EQ(again, s) << "a freed selector is reused";
  EXPECT_EQ(farToHost(globalLock(again))[5], 0);
}

TEST_F(GlobalMemoryTest, ArenaRunsOutAndFreeingGivesRoomBack) {
  int before = globalBlocksInUse();
  std::uint32_t freeBefore = globalCompact();
  int got = 0;
  while (alloc(16)) ++got;
  // Even 16 bytes take a whole frame; the 1 subtracted is the state record's frame.
  EXPECT_EQ(got, ARENA_FRAMES - 1 - before);
  EXPECT_EQ(globalCompact(), 0u);
  EXPECT_EQ(freeBefore, static_cast<std::uint32_t>(got) * MAX_BLOCK_SIZE);
  globalFree(held.back());
  // Already freed above, so TearDown must not free it again.
  held.pop_back();
  EXPECT_EQ(globalCompact(), MAX_BLOCK_SIZE);
  EXPECT_NE(alloc(16), 0);
}

TEST_F(GlobalMemoryTest, RefusalSwitchRefusesAfterTheAllowedCount) {
  globalSetRefuseAfter(2);
  EXPECT_NE(alloc(8), 0);
  EXPECT_NE(alloc(8), 0);
  EXPECT_EQ(alloc(8), 0);
  globalSetRefuseAfter(-1);
  EXPECT_NE(alloc(8), 0);
}

TEST_F(GlobalMemoryTest, PageLockIsNoErrorWhereTheSystemRefuses) {
  std::uint16_t s = alloc(65535);
  ASSERT_NE(s, 0);
  globalPageLock(s);
  globalPageUnlock(s);
  globalPageLock(0);  // unknown selectors are ignored
  SUCCEED();
}

}  // namespace
