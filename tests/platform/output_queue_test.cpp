// The output queues' room for releases: which messages end sound, and the cells only they take.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

std::uint32_t shortMessage(int status, int data1, int data2) {
  return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
}

TEST(OutputQueue, ReleasesAreTheMessagesThatEndSound) {
  struct Case {
    std::uint32_t message;
    bool release;
  };
  const Case cases[] = {
      {shortMessage(0x80, 60, 64), true},    // note-off
      {shortMessage(0x8F, 0, 0), true},      // note-off, velocity 0, channel 16
      {shortMessage(0x93, 60, 0), true},     // note-on of velocity 0
      {shortMessage(0x93, 60, 1), false},    // a note-on
      {shortMessage(0xB2, 64, 0), true},     // the pedal let go
      {shortMessage(0xB2, 64, 63), true},
      {shortMessage(0xB2, 64, 64), false},   // the pedal pressed
      {shortMessage(0xB0, 120, 0), true},    // all sound off
      {shortMessage(0xB0, 123, 0), true},    // all notes off
      {shortMessage(0xB0, 7, 0), false},     // volume 0 is no release
      {shortMessage(0xC0, 5, 0), false},
      {shortMessage(0xE0, 0, 64), false},
      {shortMessage(0xA0, 60, 0), false},    // poly pressure
      {0xF8, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isReleaseMessage(c.message), c.release) << std::hex << c.message;
}

TEST(OutputQueue, TheLastCellsOfAQueueTakeOnlyWhatMayUseThem) {
  BoundedQueue<int, 8> queue;
  constexpr std::size_t KEEP = 3;
  int pushed = 0;
  while (queue.push(pushed, KEEP)) ++pushed;
  EXPECT_EQ(pushed, 5) << "five of eight cells, three kept free";
  while (queue.push(pushed)) ++pushed;
  EXPECT_EQ(pushed, 8) << "the kept cells take what may use them";

  int front = -1;
  ASSERT_TRUE(queue.pop(front));
  EXPECT_EQ(front, 0);
  EXPECT_FALSE(queue.push(100, KEEP)) << "one free cell is within the kept three";
  EXPECT_TRUE(queue.push(100));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(queue.pop(front));
  EXPECT_TRUE(queue.push(101, KEEP)) << "four free cells: one above the kept three";
  EXPECT_FALSE(queue.push(102, KEEP));
  // Everything comes out in the order it went in.
  for (int expected : {5, 6, 7, 100, 101}) {
    ASSERT_TRUE(queue.pop(front));
    EXPECT_EQ(front, expected);
  }
  EXPECT_FALSE(queue.pop(front));
}

}  // namespace
