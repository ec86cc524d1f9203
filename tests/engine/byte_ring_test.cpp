/*
 * Checks that the byte ring returns bytes in order, refuses them when full, and stays empty
 * without storage. The parameterised tests each attach a ring to a fresh zero-based global block,
 * which tear-down frees.
 */
#include "engine/byte_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/memory/global_memory.h"

namespace {

class ByteRingTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    selector_ = globalAlloc(static_cast<std::uint32_t>(GetParam()), true);
    ASSERT_NE(selector_, 0);
    ring_.attach(globalLock(selector_), static_cast<std::uint16_t>(GetParam()));
  }
  void TearDown() override { globalFree(selector_); }

  std::uint16_t selector_ = 0;
  ByteRing ring_;
};

TEST_P(ByteRingTest, HoldsOneByteLessThanItsSizeAndDropsTheRest) {
  const int size = GetParam();
  EXPECT_EQ(ring_.freeSpace(), size - 1);
  for (int i = 0; i < size - 1; ++i) ASSERT_TRUE(ring_.put(static_cast<std::uint8_t>(i))) << i;
  EXPECT_EQ(ring_.freeSpace(), 0);
  EXPECT_FALSE(ring_.put(0xEE));

  std::vector<std::uint8_t> out;
  for (std::uint8_t b; ring_.take(b);) out.push_back(b);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(size - 1));
  // Values repeat modulo 256, so at size 512 the 511 bytes run 0 to 255, then 0 to 254; the
  // refused 0xEE must not have replaced one.
  for (int i = 0; i < size - 1; ++i) EXPECT_EQ(out[i], static_cast<std::uint8_t>(i)) << i;
  EXPECT_TRUE(ring_.empty());
}

TEST_P(ByteRingTest, KeepsTheOrderAcrossTheWrap) {
  // Bursts of a size that does not divide the ring, so the indexes wrap at every offset.
  const int size = GetParam();
  std::uint8_t next = 0, expected = 0;
  // At size 512 this gives 15 + 3 = 18 rounds, or 1746 bytes, which is over three laps.
  for (int round = 0; round < 3 * size / 97 + 3; ++round) {
    for (int i = 0; i < 97; ++i) ASSERT_TRUE(ring_.put(next++));
    ASSERT_EQ(ring_.freeSpace(), size - 1 - 97);
    for (std::uint8_t b; ring_.take(b);) ASSERT_EQ(b, expected++);
  }
  EXPECT_EQ(next, expected);
}

INSTANTIATE_TEST_SUITE_P(InputRings, ByteRingTest, ::testing::Values(512, 2048));

TEST(ByteRingWithoutStorage, RefusesEveryByteAndIsEmpty) {
  ByteRing ring;
  // Without storage the given size must not count: free space is 0, not 511.
  ring.attach(0, 512);
  EXPECT_FALSE(ring.put(1));
  EXPECT_EQ(ring.freeSpace(), 0);
  std::uint8_t b;
  EXPECT_FALSE(ring.take(b));
  EXPECT_TRUE(ring.empty());
}

}  // namespace
