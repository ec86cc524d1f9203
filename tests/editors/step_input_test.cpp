// Step input through the whole engine: chords and sustain-pedal presses played on "Loopback In 1"
// reach the engine's step collector, and the editor's tick enters them into the edited track at
// the step positions.
#include <gtest/gtest.h>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "editors/step_input.h"
#include "tests/processing/processing_fixture.h"

namespace {

using Events = std::vector<ChainEvent>;

class StepInput : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    if (HasFatalFailure()) return;
    resetEditorFrame();
    resetGridEditor();
    installGridEditor();
    installTrack(0, 0, {noteOn(6144, 0, 36, 100), noteOff(6200, 0, 36)});
    engineState().currentTrack = 0;
    ASSERT_EQ(openEditor(0, 0), 1);
    ASSERT_EQ(editorCommand(CMD_STEP_INPUT), 1);
    ASSERT_EQ(engineState().stepInputOn, 1);
  }
  void TearDown() override {
    closeEditor();
    ProcessingFixture::TearDown();
  }
  void editorTicks() {
    program([] {
      editorTick(0);
      editorTick(0);
    });
  }
};

TEST_F(StepInput, ChordsAndPedalPressesAreEnteredAtTheStepPositions) {
  songSettings().editNoteLength = 48;
  ASSERT_EQ(engineState().stepPos, 3072);
  // A C major chord: three keys down, then up; one step of 48 ticks at 3072.
  feed({0x90, 60, 100, 0x90, 64, 90, 0x90, 67, 80});
  editorTicks();
  EXPECT_EQ(events(0, 0).size(), 2u) << "nothing is entered while keys are held";
  feed({0x80, 60, 0, 0x80, 64, 0, 0x80, 67, 0});
  editorTicks();
  EXPECT_EQ(engineState().stepPos, 3120);

  // The pedal with no key held is a rest: the step position moves on.
  feed({0xB0, 64, 127, 0xB0, 64, 0});
  editorTicks();
  EXPECT_EQ(engineState().stepPos, 3168);

  // A key held over a pedal press lasts two steps.
  feed({0x90, 62, 70});
  editorTicks();
  feed({0xB0, 64, 127});
  editorTicks();
  EXPECT_EQ(engineState().stepPos, 3216);
  feed({0x80, 62, 0, 0xB0, 64, 0});
  editorTicks();
  EXPECT_EQ(engineState().stepPos, 3264);

  EXPECT_EQ(events(0, 0), (Events{noteOn(3072, 0, 60, 100), noteOn(3072, 0, 64, 90), noteOn(3072, 0, 67, 80),
                                  noteOff(3119, 0, 67), noteOff(3119, 0, 64), noteOff(3119, 0, 60),
                                  noteOn(3168, 0, 62, 70), noteOff(3263, 0, 62), noteOn(6144, 0, 36, 100),
                                  noteOff(6200, 0, 36)}));
  EXPECT_TRUE(poolOk());
  // The step input made the editor's undo snapshot: undo gives the track back.
  editorUndo();
  EXPECT_EQ(events(0, 0), (Events{noteOn(6144, 0, 36, 100), noteOff(6200, 0, 36)}));
}

TEST_F(StepInput, TabAddsAStepWhileKeysAreHeld) {
  songSettings().editNoteLength = 96;
  feed({0x90, 48, 100});
  editorTicks();
  program([] { stepForward(); });
  program([] { stepForward(); });
  feed({0x80, 48, 0});
  editorTicks();
  EXPECT_EQ(events(0, 0)[0], noteOn(3072, 0, 48, 100));
  EXPECT_EQ(events(0, 0)[1], noteOff(3072 + 3 * 96 - 1, 0, 48));
  EXPECT_EQ(engineState().stepPos, 3072 + 3 * 96) << "two Tabs and the chord's own step";
  EXPECT_TRUE(poolOk());
}

}  // namespace
