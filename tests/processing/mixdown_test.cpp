// Mixdown: the tracks with data merged downwards into the lowest one, with their parameters
// frozen; one track alone; the question; and a pattern of 24 tracks running out of memory with
// every event kept somewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "processing/mixdown.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Checks that mixdownPattern merges the tracks of pattern 0 into the lowest one with data, writing
// each track's playing parameters into its events on the way. The tests install tracks, queue the
// answer to the question, run the mixdown, then look at the events, names, hasData flags and the
// current track. The last test limits the free chunks so that merging stops halfway, and counts
// events to show that none is lost.
constexpr Tick T = SONG_START;
const char* const QUESTION = "Mixdown will merge all tracks in this pattern!";

using Mixdown = ProcessingFixture;

TEST_F(Mixdown, TracksThreeSevenAndTwentyEndInTrackThree) {
  EngineState& s = engineState();
  installTrack(0, 3, {noteOn(T + 10, 0, 60, 100), noteOff(T + 100, 0, 60)});
  installTrack(0, 7, {noteOn(T, 0, 48, 80), noteOff(T + 50, 0, 48)});
  installTrack(0, 20, {controller(T + 5, 2, 7, 90)});
  for (int t : {3, 7, 20}) track(0, t).channel = 16;  // OFF: the events keep their channels
  // Overrides the 16 set just above. With transpose 12, note 48 comes out as note 60 on channel 5.
  track(0, 7).channel = 5;
  track(0, 7).transpose = 12;
  // Written straight into the field, so no event is moved here. The mixdown clears it and the note
  // stays at T + 10.
  track(0, 3).quantize = 16;
  track(0, 3).loopEnd = T + 3071;
  s.currentTrack = 20;
  windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  program([] { mixdownPattern(); });
  EXPECT_EQ(events(0, 3), (std::vector<ChainEvent>{noteOn(T, 5, 60, 80), controller(T + 5, 2, 7, 90),
                                                   noteOn(T + 10, 0, 60, 100), noteOff(T + 50, 5, 60),
                                                   noteOff(T + 100, 0, 60)}));
  EXPECT_EQ(name(0, 3), "mixdown   ");
  EXPECT_EQ(+track(0, 3).quantize, 0);
  EXPECT_EQ(+track(0, 3).loopEnd, static_cast<std::int32_t>(MAX_POSITION));
  EXPECT_EQ(+track(0, 7).hasData, 0);
  EXPECT_EQ(+track(0, 20).hasData, 0);
  // Track 20 was current and is now empty, so the selection follows the events to track 3.
  EXPECT_EQ(+s.currentTrack, 3);
  EXPECT_TRUE(poolOk());
}

// A single track still brings up the question, but even after Ok it keeps its bytes and its name.
// While recording, the refusal comes in place of the question.
TEST_F(Mixdown, OneTrackOrCancelChangesNothing) {
  installTrack(0, 5, {noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60)});
  // Ten characters padded with spaces plus the terminating zero make 11 bytes.
  std::memcpy(track(0, 5).name, "Piano     ", 11);
  const auto before = bytesOf(0, 5);
  windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  program([] { mixdownPattern(); });
  EXPECT_EQ(bytesOf(0, 5), before);
  EXPECT_EQ(name(0, 5), "Piano     ");
  installTrack(0, 9, {controller(T, 0, 7, 1)});
  windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  mixdownPattern();
  EXPECT_EQ(+track(0, 9).hasData, 1);
  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  mixdownPattern();
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_EQ(+track(0, 9).hasData, 1);
}

TEST_F(Mixdown, TwentyFourTracksRunningOutOfMemoryKeepEveryEvent) {
  std::size_t total = 0;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    std::vector<ChainEvent> evs;
    // Adding t, which is below the spacing of 24, gives each of the 24 * 60 = 1440 events a tick
    // of its own.
    for (int i = 0; i < 60; ++i) evs.push_back(controller(T + i * 24 + t, t % 16, 7, i));
    installTrack(0, t, evs);
    total += evs.size();
  }
  // Kept on the heap so that it can be released by hand before the pool check at the end.
  auto hold = std::make_unique<ChunkHold>(40);
  windowing.expectBox(QUESTION, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  windowing.expectBox("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.",
                      BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  program([] { mixdownPattern(); });
  // Merging runs from the highest track down, so the current track tells where it stopped.
  const int result = engineState().currentTrack;
  ASSERT_GT(result, 0) << "the memory ran out before the lowest track";
  // A result of 21 or lower means that at least two merges went through, 23 into 22 and 22 into
  // 21.
  ASSERT_LT(result, TRACKS_PER_PATTERN - 2) << "some merges were made";
  EXPECT_EQ(name(0, result), "mixdown   ");
  std::size_t kept = 0;
  // Tracks above the result are emptied; the result and those below it still hold data. The sum
  // would be too small if the failed merge dropped events, and too large if it left copies in both
  // tracks.
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    if (t > result) EXPECT_EQ(+track(0, t).hasData, 0) << "track " << t + 1 << " was merged";
    else EXPECT_EQ(+track(0, t).hasData, 1) << "track " << t + 1 << " keeps its data";
    if (track(0, t).hasData) kept += events(0, t).size();
  }
  EXPECT_EQ(kept, total);
  hold.reset();
  EXPECT_TRUE(poolOk());
}

}  // namespace
