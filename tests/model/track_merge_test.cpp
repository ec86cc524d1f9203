// Merging one track into another, with and without freezing the track parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/track_merge.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

class TrackMergeTest : public TestSongFixture {
 protected:
  // Channel 16 means no channel of its own, so events keep theirs unless a test sets another
  // channel.
  void SetUp() override {
    TestSongFixture::SetUp();
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t) trackRecord(p, t).channel = 16;
  }
  // Pads with blanks to ten characters and puts the terminator at index 10, so "drums" is stored
  // with five blanks behind it. The text may have at most ten characters; a longer one would run
  // past the padded part.
  static void name(TrackRecord& t, const char* n) {
    std::memset(t.name, ' ', 10);
    std::memcpy(t.name, n, std::strlen(n));
    t.name[10] = 0;
  }
};

ChainEvent on(std::uint32_t t, int ch, int note, int vel) { return noteOn(t, ch, note, vel); }

}  // namespace

// Events merge by time, and at equal times the source's goes first. Times 100 and 300 occur in
// both tracks to check that tie, once with two notes and once with a note-off against a text.
TEST_F(TrackMergeTest, MergeWithoutFreezeInterleavesSourceFirstAndEmptiesTheSource) {
  const std::vector<ChainEvent> src = {on(100, 1, 60, 90), sysex(200, std::vector<std::uint8_t>(80, 0x11)),
                                       noteOff(300, 1, 60)};
  const std::vector<ChainEvent> dst = {controller(0, 2, 7, 100), on(100, 2, 64, 80), text(300, "verse one")};
  installTrack(3, 5, src);
  installTrack(1, 2, dst);
  // The source note is still expected as 60 below, and the 4 has to stay in the source's record.
  trackRecord(3, 5).transpose = 4;  // not frozen
  TrackRecord& d = trackRecord(1, 2);
  name(d, "drums");
  d.mute = 1;
  d.channel = 9;

  ASSERT_EQ(mergeTrackInto(3, 5, 1, 2, false), 1);
  // Traced by time: 0 gives dst[0], 100 gives src[0] then dst[1], 200 gives src[1], 300 gives
  // src[2] then dst[2].
  EXPECT_EQ(decodeChain(d.firstEvent),
            (std::vector<ChainEvent>{dst[0], src[0], dst[1], src[1], src[2], dst[2]}));
  // The play pointer has to stand at the head of the merged chain, not somewhere inside it or in
  // an earlier chain.
  EXPECT_EQ(+d.playEvent, +d.firstEvent);
  EXPECT_EQ(+d.hasData, 1);
  EXPECT_EQ(std::string(d.name), "drums     ");
  EXPECT_EQ(+d.mute, 0) << "released like any track";
  EXPECT_EQ(+d.channel, 9);
  const TrackRecord& s = trackRecord(3, 5);
  // Only the events leave the source: its data flag and chunk count go to 0 while its parameters
  // stay.
  EXPECT_EQ(+s.hasData, 0);
  EXPECT_EQ(+s.chunkCount, 0);
  EXPECT_EQ(+s.transpose, 4);
  EXPECT_TRUE(poolIsConsistent());
}

// Freezing writes the track parameters into the events. Both notes start at tick 3100 but carry
// different delays, so the result is in time order only if the delays count before the two tracks
// are interleaved.
TEST_F(TrackMergeTest, FreezeAppliesEachTracksParametersToItsOwnEvents) {
  installTrack(0, 0, {on(3100, 0, 60, 100), controller(3200, 0, 1, 5)});
  installTrack(0, 1, {on(3100, 4, 70, 50), noteOff(3300, 4, 70)});
  TrackRecord& s = trackRecord(0, 0);
  TrackRecord& d = trackRecord(0, 1);
  s.channel = 3;
  s.transpose = 12;
  s.velocity = -20;
  s.delay = -10;
  s.port = 1;
  d.channel = 16;  // OFF: destination events keep their channels
  d.compress = 1;
  d.delay = 5;
  d.port = 0;
  name(d, "keys");

  ASSERT_EQ(mergeTrackInto(0, 0, 0, 1, true), 1);
  // The compressed velocity is (50 - 64) >> 1 = -7, plus 64 = 57. The source's controller moves
  // from 3200 to 3190 and takes channel 3, but its number 1 is no note and is not transposed.
  EXPECT_EQ(decodeChain(d.firstEvent), (std::vector<ChainEvent>{
                                           on(3090, 3, 72, 80),                 // source: ch 3, +12, -20, -10 ticks
                                           on(3105, 4, 70, ((50 - 64) >> 1) + 64),  // destination: compress, +5
                                           controller(3190, 3, 1, 5),
                                           noteOff(3305, 4, 70),
                                       }));
  EXPECT_EQ(+d.channel, 16);
  // Compress and delay are now part of the events, so the record goes back to neutral; values left
  // here would be applied a second time.
  EXPECT_EQ(+d.compress, 0);
  EXPECT_EQ(+d.delay, 0);
  EXPECT_EQ(+d.port, 0);
  EXPECT_EQ(std::string(d.name), "keys      ");
  EXPECT_TRUE(poolIsConsistent());
}

// With channel 7 on both tracks the record can go on supplying it, so the events keep their own
// channels 0 and 1. One track has only one port, so differing ports end as 0.
TEST_F(TrackMergeTest, FreezeKeepsChannelsAloneWhenTheyAgreeAndMovesADifferingPortToA) {
  installTrack(0, 0, {on(10, 0, 60, 100)});
  installTrack(0, 1, {on(20, 1, 61, 100)});
  trackRecord(0, 0).channel = 7;
  trackRecord(0, 1).channel = 7;
  trackRecord(0, 0).port = 0;
  trackRecord(0, 1).port = 1;
  ASSERT_EQ(mergeTrackInto(0, 0, 0, 1, true), 1);
  EXPECT_EQ(decodeChain(trackRecord(0, 1).firstEvent), (std::vector<ChainEvent>{on(10, 0, 60, 100), on(20, 1, 61, 100)}));
  EXPECT_EQ(+trackRecord(0, 1).channel, 7);
  EXPECT_EQ(+trackRecord(0, 1).port, 0);
}

TEST_F(TrackMergeTest, IntoAnEmptyTrackTheSourceMovesOver) {
  const std::vector<ChainEvent> src = {on(10, 0, 60, 100), text(20, "a line of lyrics long enough")};
  installTrack(17, 23, src);
  ASSERT_EQ(mergeTrackInto(17, 23, 16, 0, false), 1);
  EXPECT_EQ(decodeChain(trackRecord(16, 0).firstEvent), src);
  EXPECT_EQ(+trackRecord(17, 23).hasData, 0);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(TrackMergeTest, RefusalsChangeNothing) {
  std::vector<ChainEvent> big;
  // 32 events to a chunk fill 150 chunks exactly, and the end of the chain takes one more. The
  // modulo keeps the value within a data byte.
  for (int i = 0; i < 32 * 150; ++i) big.push_back(controller(i, 0, 1, i % 128));
  installTrack(0, 0, big);  // 151 chunks
  installTrack(0, 1, big);
  installTrack(0, 2, {on(1, 0, 1, 1)});
  const int freeBefore = engineState().freeChunks;
  // Makes sure the pool really is too small for a merged copy beside both tracks; otherwise the
  // refusal below would not be put to the test.
  ASSERT_LT(freeBefore, 151 + 151 + 2);
  EXPECT_EQ(mergeTrackInto(0, 0, 0, 1, true), 0) << "not enough memory";
  EXPECT_EQ(mergeTrackInto(0, 2, 0, 2, true), 0) << "same track";
  // An unchanged count shows that a refused merge keeps no chunks it may have taken.
  EXPECT_EQ(+engineState().freeChunks, freeBefore);
  EXPECT_EQ(decodeChain(trackRecord(0, 0).firstEvent), big);
  EXPECT_EQ(decodeChain(trackRecord(0, 2).firstEvent), (std::vector<ChainEvent>{on(1, 0, 1, 1)}));
  EXPECT_TRUE(poolIsConsistent());
}

// A merge must leave the stopped flag as it found it: 0 has to be running again afterwards, 1 has
// to stay stopped.
TEST_F(TrackMergeTest, RestartsTheEngineOnlyWhenItPausedIt) {
  for (std::int16_t stopped : {0, 1}) {
    // The first round empties the source and leaves both events in the destination, so both tracks
    // are installed anew.
    installTrack(0, 0, {on(10, 0, 60, 100)});
    installTrack(0, 1, {on(20, 0, 61, 100)});
    engineState().stopped = stopped;
    ASSERT_EQ(mergeTrackInto(0, 0, 0, 1, false), 1);
    EXPECT_EQ(+engineState().stopped, stopped);
  }
}
