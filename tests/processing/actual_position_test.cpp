// The song-to-pattern offset: asked only in song mode, on the main layer, with "&Actual Position"
// on, and the answer decides.
#include <gtest/gtest.h>

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "processing/actual_position.h"
#include "tests/model/song_fixture.h"

namespace {

using ActualPositionTest = SongFixture;

TEST_F(ActualPositionTest, SongToPatternOffsetAsksOnlyWhereItApplies) {
  EngineState& s = engineState();
  s.songPosition = 3;
  preferences().actualPosition = true;
  EXPECT_EQ(songToPatternOffset(), 0);  // pattern mode: no question
  s.songMode = 1;
  s.editParallel = 1;
  EXPECT_EQ(songToPatternOffset(), 0);  // the parallel layer: none either
  s.editParallel = 0;
  preferences().actualPosition = false;
  EXPECT_EQ(songToPatternOffset(), 0);
  preferences().actualPosition = true;
  windowing.expectBox("Actual position?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  EXPECT_EQ(songToPatternOffset(), 21504 - 3072);  // entry 3 starts where entry 2 ends
  windowing.expectBox("Actual position?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  EXPECT_EQ(songToPatternOffset(), 0);
  windowing.expectBox("Actual position?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  EXPECT_EQ(songToPatternOffset(1), 9216 - 3072);
}

}  // namespace
