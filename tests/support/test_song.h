// For tests: song memory as the engine library sets it up, without the rest of its
// initialisation.
//
// setUpTestSong builds the pool (memBlocksWanted = blocks) on a zeroed engine state record with
// the engine stopped, allocates a zeroed pattern table (trackTable) and the arrangement list
// (arrangement points at its entry 0, 30 bytes in). tearDownTestSong frees all of it, so tests can
// run one after another in one process. TestSongFixture does both around each test.
//
// The shared records are packed, and gtest's comparisons take their arguments by reference: compare
// a copy of a field, EXPECT_EQ(+engineState().freeLast, x), or the sanitizer build reports a
// misaligned reference.
#pragma once

#include <gtest/gtest.h>

void setUpTestSong(int blocks = 1);
void tearDownTestSong();

class TestSongFixture : public ::testing::Test {
 protected:
  void SetUp() override { setUpTestSong(); }
  void TearDown() override { tearDownTestSong(); }
};
