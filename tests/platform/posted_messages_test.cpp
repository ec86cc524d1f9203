// The posted-message queue: order, refusal when full, and two producer threads at once.
#include "platform/multimedia/posted_messages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The queue is reached through free functions and outlives a test, so what an earlier test left
// would upset both the count to capacity and the order.
void drain() {
  PostedMessage m;
  while (takePostedMessage(m)) {
  }
}

TEST(PostedMessages, AFullQueueRefusesAndKeepsWhatItHolds) {
  drain();
  for (std::size_t i = 0; i < POSTED_QUEUE_CAPACITY; ++i) {
    // The two parameters carry i and -i, so a swap, a lost sign or a message out of place shows.
    ASSERT_TRUE(postMessage(1, MSG_REQUEUE_INPUT, static_cast<std::uint32_t>(i), -static_cast<std::int32_t>(i)));
  }
  EXPECT_FALSE(postMessage(1, MSG_ERROR, 10, 0));
  PostedMessage m;
  for (std::size_t i = 0; i < POSTED_QUEUE_CAPACITY; ++i) {
    ASSERT_TRUE(takePostedMessage(m));
    EXPECT_EQ(m.hwnd, 1);
    EXPECT_EQ(m.message, MSG_REQUEUE_INPUT);
    EXPECT_EQ(m.wParam, i);
    EXPECT_EQ(m.lParam, -static_cast<std::int32_t>(i));
  }
  EXPECT_FALSE(takePostedMessage(m));  // the refused message never got in
  EXPECT_TRUE(postMessage(2, MSG_LOCATE, 0, 3072));  // and there is room again
  ASSERT_TRUE(takePostedMessage(m));
  EXPECT_EQ(m.lParam, 3072);
}

TEST(PostedMessages, TwoProducersLoseNothingAndKeepTheirOwnOrder) {
  drain();
  constexpr std::uint32_t PER_PRODUCER = 100000;
  // A refused message is posted again with the same i, so a full queue neither skips nor repeats a
  // number.
  auto produce = [](std::int16_t producer) {
    for (std::uint32_t i = 0; i < PER_PRODUCER; ++i) {
      while (!postMessage(producer, MSG_LOCATE, i, producer * 7)) std::this_thread::yield();
    }
  };
  std::thread first(produce, std::int16_t{1});
  std::thread second(produce, std::int16_t{2});

  // The wParam expected next from each producer, indexed by hwnd; slot 0 is unused. The two
  // streams may interleave freely.
  std::uint32_t next[3] = {0, 0, 0};
  std::uint32_t taken = 0;
  PostedMessage m;
  while (taken < 2 * PER_PRODUCER) {
    if (!takePostedMessage(m)) {
      std::this_thread::yield();
      continue;
    }
    ++taken;
    // Checked before hwnd is used as an index into next.
    ASSERT_TRUE(m.hwnd == 1 || m.hwnd == 2) << m.hwnd;
    ASSERT_EQ(m.wParam, next[m.hwnd]) << "producer " << m.hwnd;
    ASSERT_EQ(m.lParam, m.hwnd * 7);
    ++next[m.hwnd];
  }
  // Joined only after everything is taken: a producer facing a full queue retries until somebody
  // makes room.
  first.join();
  second.join();
  EXPECT_EQ(next[1], PER_PRODUCER);
  EXPECT_EQ(next[2], PER_PRODUCER);
  EXPECT_FALSE(takePostedMessage(m));
}

}  // namespace
