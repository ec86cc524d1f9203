/*
 * Checks how posted messages wait and are handed to a handler: their order, the number a drain
 * reports, and the limit on one drain. The queue is reached through free functions and belongs to
 * no test, so each test empties it before posting.
 */
#include "platform/windowing/posted_message_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void emptyTheQueue() {
  // One drain takes a bounded number of messages, so it is repeated until a drain reports 0.
  while (drainPostedMessages([](const PostedMessage&) {}) > 0) {
  }
}

TEST(PostedMessageLoopTest, HandsEveryWaitingMessageOverOldestFirst) {
  emptyTheQueue();
  ASSERT_TRUE(postMessage(1, MSG_REQUEUE_INPUT, 3, 0));
  ASSERT_TRUE(postMessage(1, MSG_LOCATE, 0, 6144));
  ASSERT_TRUE(postMessage(1, MSG_ERROR, 7, 0));
  std::vector<PostedMessage> seen;
  EXPECT_EQ(drainPostedMessages([&](const PostedMessage& m) { seen.push_back(m); }), 3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, MSG_REQUEUE_INPUT);
  EXPECT_EQ(seen[0].wParam, 3u);
  EXPECT_EQ(seen[1].message, MSG_LOCATE);
  EXPECT_EQ(seen[1].lParam, 6144);
  EXPECT_EQ(seen[2].message, MSG_ERROR);
  EXPECT_EQ(seen[2].wParam, 7u);
  EXPECT_EQ(drainPostedMessages([&](const PostedMessage& m) { seen.push_back(m); }), 0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(PostedMessageLoopTest, FloodIsTakenInBoundedTurnsWithoutLoss) {
  emptyTheQueue();
  int accepted = 0;
  // A post may be refused, so the accepted ones are counted. Each carries its number in lParam,
  // which makes a lost or reordered message visible.
  for (int i = 0; i < MAX_MESSAGES_PER_DRAIN + 10; ++i)
    if (postMessage(1, MSG_LOCATE, 0, i)) ++accepted;
  ASSERT_GT(accepted, 0);
  std::vector<std::int32_t> positions;
  auto handler = [&](const PostedMessage& m) { positions.push_back(m.lParam); };
  EXPECT_EQ(drainPostedMessages(handler), std::min(accepted, MAX_MESSAGES_PER_DRAIN));
  drainPostedMessages(handler);
  ASSERT_EQ(static_cast<int>(positions.size()), accepted);
  for (int i = 0; i < accepted; ++i) EXPECT_EQ(positions[i], i);
}

TEST(PostedMessageLoopTest, HandlerThatPostsDoesNotHoldTheLoop) {
  emptyTheQueue();
  ASSERT_TRUE(postMessage(1, MSG_ERROR, 1, 0));
  // Every handled message posts a successor, so the queue never runs dry and only the limit ends
  // this drain.
  int handled = drainPostedMessages([](const PostedMessage& m) { postMessage(1, m.message, m.wParam + 1, 0); });
  EXPECT_EQ(handled, MAX_MESSAGES_PER_DRAIN);
  // One successor is still waiting here.
  emptyTheQueue();
}

}  // namespace
