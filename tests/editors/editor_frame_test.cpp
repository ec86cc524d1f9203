// The editor frame: finding the current event again (stopped and while following playback),
// stepping and scrolling the list rows at both ends, keepEditorPlace, following playback, and
// the buttons. The list rows are seen through a sixteen-row mode that records what it is asked
// to draw, as the event list will use the frame.
#include <gtest/gtest.h>

#include "tests/editors/editor_fixture.h"

namespace {

using Events = std::vector<ChainEvent>;

// A mode of sixteen rows that only records the frame's calls.
class SixteenRows : public EditorModeView {
 public:
  int listRows() const override { return 16; }
  void drawArea() override {}
  void click(int, int, int, bool) override {}
  bool isDoubleClickField(int) override { return false; }
  void stepped(bool) override { ++steps; }
  void repositioned(bool) override { ++repositions; }
  void tick() override {}
  void drawRows() override { ++fullRedraws; }
  void drawCurrentRowInversion() override { ++inversions; }
  int steps = 0, repositions = 0, fullRedraws = 0, inversions = 0;
};

class EditorFrame : public EditorFixture {
 protected:
  void TearDown() override {
    EditorFixture::TearDown();
    setEditorModeView(EDITOR_MODE_LIST, nullptr);
  }

  // Twenty note-ons (shown), 48 ticks apart, with their note-offs (hidden).
  static Events twentyNotes() {
    Events e;
    for (int i = 0; i < 20; ++i) {
      e.push_back(noteOn(3072 + 48 * i, 0, 40 + i, 90));
      e.push_back(noteOff(3072 + 48 * i + 40, 0, 40 + i));
    }
    return e;
  }
  void openList(const Events& events) {
    setEditorModeView(EDITOR_MODE_LIST, &list);
    installTrack(0, 0, events);
    editorMode = EDITOR_MODE_LIST;
    ASSERT_EQ(openEditor(0, 0), 1);
    tick();
  }
  static int pitchOf(FarPtr e) { return e == 0 ? -1 : getData1(e); }

  SixteenRows list;
};

TEST_F(EditorFrame, ARepositionTakesTheFirstEventOfTheTickWhenStoppedAndTheLastWhilePlaying) {
  openGrid({noteOn(3072, 0, 50, 90), noteOff(3100, 0, 50), noteOn(3264, 0, 60, 90), noteOn(3264, 0, 62, 90),
            noteOn(3264, 0, 64, 90), noteOff(3300, 0, 60), noteOff(3300, 0, 62), noteOff(3300, 0, 64),
            noteOn(3400, 0, 66, 90), noteOff(3500, 0, 66)});
  engineState().tickPos = 3264;
  repositionEditor();
  tick();
  EXPECT_EQ(getData1(currentEvent), 60) << "stopped: the first of the three";

  engineState().stopped = 0;
  followPlayback = 1;
  repositionEditor();
  tick();
  EXPECT_EQ(getData1(currentEvent), 64) << "playing with following on: the last of the three";

  // While playing, the current event follows the song position by itself.
  engineState().tickPos = 3350;
  tick();
  EXPECT_EQ(getData1(currentEvent), 64) << "the note-offs between are hidden";
  engineState().tickPos = 3401;
  tick();
  tick();
  EXPECT_EQ(getData1(currentEvent), 66);
  engineState().stopped = 1;
}

// Playing in cycle mode with following on: when the engine jumps from the right locator back to
// the left one, the row and the grid go back with it; without following they stay.
TEST_F(EditorFrame, AfterACycleJumpTheEditorShowsTheLeftLocatorWhileFollowing) {
  Events e;
  for (int i = 0; i < 40; ++i) {
    e.push_back(noteOn(3072 + 192 * i, 0, 50 + i % 12, 90));
    e.push_back(noteOff(3072 + 192 * i + 96, 0, 50 + i % 12));
  }
  openGrid(e);
  EngineState& s = engineState();
  const Tick left = 3456, right = 6912;  // longer than a screen (1664 ticks at time zoom 8)
  const auto playTo = [&](Tick t) {
    s.tickPos = t;
    tick();
    tick();
  };
  for (const bool following : {true, false}) {
    s.stopped = 0;
    followPlayback = 1;
    s.tickPos = left;
    repositionEditor();
    tick();
    for (Tick t = left; t < right; t += 96) playTo(t);
    playTo(right - 1);
    const FarPtr before = currentEvent;
    ASSERT_EQ(getTime(before), static_cast<std::uint32_t>(right - 192)) << "the rows followed playback";
    const Tick shownBefore = firstVisibleTick;
    ASSERT_GT(shownBefore, left) << "the grid scrolled with it";
    followPlayback = following ? 1 : 0;
    // The jump as the engine makes it.
    s.tickPos = left;
    s.cycleJumped = 1;
    tick();
    EXPECT_EQ(+s.cycleJumped, 0) << "the notice is taken";
    if (following) {
      EXPECT_EQ(getTime(currentEvent), static_cast<std::uint32_t>(left)) << "the row at the left locator";
      EXPECT_EQ(firstVisibleTick, left) << "the grid at the left locator";
      playTo(left + 200);
      EXPECT_EQ(getTime(currentEvent), static_cast<std::uint32_t>(left + 192)) << "and following on from there";
    } else {
      EXPECT_EQ(currentEvent, before);
      EXPECT_EQ(firstVisibleTick, shownBefore);
    }
  }
  s.stopped = 1;
}

TEST_F(EditorFrame, BeforeTheFirstEventTheTrackStartIsCurrentAndTheSongModeOffsetApplies) {
  openGrid({noteOn(3500, 0, 50, 90), noteOff(3600, 0, 50)});
  EXPECT_EQ(currentEvent, editTrackFirst);
  closeEditor();
  // In song mode the pattern's events are shown at their song positions: entry 1 starts at 9216.
  EngineState& s = engineState();
  s.songMode = 1;
  s.songPosition = 1;
  entryRecord(0).endTick = 9216;
  ASSERT_EQ(openEditor(0, 0), 1);
  EXPECT_EQ(entryOffset, 9216 - 3072);
  EXPECT_EQ(displayOffset, entryOffset);
  EXPECT_EQ(positionOffset, 0);
  s.tickPos = 9216 + 500;
  repositionEditor();
  tick();
  EXPECT_EQ(getTime(currentEvent), 3500u);
  s.songMode = 0;
}

TEST_F(EditorFrame, SteppingPastTheLastRowScrollsByOneRowAndKeepsTheCurrentEventThere) {
  openList(twentyNotes());
  ASSERT_EQ(pitchOf(currentEvent), 40);
  ASSERT_EQ(currentRow, 0);
  for (int i = 0; i < 15; ++i) {
    requestRowStep(1);
    tick();
  }
  EXPECT_EQ(currentRow, 15);
  EXPECT_EQ(pitchOf(currentEvent), 55);
  EXPECT_EQ(list.inversions, 15) << "within the rows only the inversion moves";
  const int redraws = list.fullRedraws;
  requestRowStep(1);
  tick();
  EXPECT_EQ(currentRow, 15);
  EXPECT_EQ(pitchOf(currentEvent), 56);
  EXPECT_EQ(list.fullRedraws, redraws + 1);
  EXPECT_EQ(pitchOf(rowEvent(0)), 41) << "scrolled by one row";
  EXPECT_EQ(pitchOf(rowEvent(15)), 56);

  // Up to row 0, then one more: the list scrolls the other way.
  for (int i = 0; i < 15; ++i) {
    requestRowStep(-1);
    tick();
  }
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(pitchOf(currentEvent), 41);
  requestRowStep(-1);
  tick();
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(pitchOf(currentEvent), 40);
  EXPECT_EQ(pitchOf(rowEvent(0)), 40);
  EXPECT_EQ(pitchOf(rowEvent(15)), 55);
  // At the first event there is nothing before: the step does nothing.
  requestRowStep(-1);
  tick();
  EXPECT_EQ(pitchOf(currentEvent), 40);
  EXPECT_EQ(list.steps, 32);
}

TEST_F(EditorFrame, RowsBeforeTheTrackStartAndAfterItsEndStayEmpty) {
  openList(twentyNotes());
  currentEvent = nextShownEvent(editTrackFirst);  // pitch 41
  currentRow = 5;
  requestFullListRedraw();
  tick();
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rowEvent(r), 0u) << "row " << r;
  EXPECT_EQ(pitchOf(rowEvent(4)), 40);
  EXPECT_EQ(pitchOf(rowEvent(5)), 41);
  EXPECT_EQ(pitchOf(rowEvent(15)), 51);
  // Near the end: rows behind the last event are empty.
  FarPtr e = editTrackFirst;
  for (int i = 0; i < 18; ++i) e = nextShownEvent(e);  // pitch 58
  currentEvent = e;
  currentRow = 0;
  requestFullListRedraw();
  tick();
  EXPECT_EQ(pitchOf(rowEvent(0)), 58);
  EXPECT_EQ(pitchOf(rowEvent(1)), 59);
  EXPECT_EQ(rowEvent(2), 0u);
  // The filters decide what is shown: with note-offs on they take rows too.
  EXPECT_EQ(editorCommand(CMD_FILTER_ON + 1), 1);
  EXPECT_TRUE(displayFilters().noteOffs);
  tick();
  EXPECT_TRUE(isNoteOff(rowEvent(1)));
}

TEST_F(EditorFrame, KeepEditorPlaceHoldsTheEventAndTheFirstTickWhileAnOperationChangesTheTrack) {
  openGrid({noteOn(3072, 0, 50, 90), noteOff(3100, 0, 50), noteOn(9216, 0, 60, 90), noteOff(9300, 0, 60)});
  ASSERT_EQ(getTime(currentEvent), 3072u);
  currentEvent = nextShownEvent(currentEvent);
  redrawGrid(8000);
  keepEditorPlace();
  repositionEditor();
  tick();
  EXPECT_EQ(getTime(currentEvent), 9216u);
  EXPECT_EQ(firstVisibleTick, 8000);
  // Without it the next reposition returns to the song position.
  repositionEditor();
  tick();
  EXPECT_EQ(getTime(currentEvent), 3072u);
  EXPECT_EQ(firstVisibleTick, 3072);
}

TEST_F(EditorFrame, TheArrowsStepTheCurrentNoteSelectItAndScrollTheGrid) {
  openGrid({noteOn(3072, 0, 50, 90), selected(noteOff(3100, 0, 50)), noteOn(20000, 0, 100, 90),
            noteOff(20100, 0, 100)});
  const Rect down = editorField(1011).rect;
  press(1, down.left + 2, down.top + 2, 20);
  EXPECT_EQ(getTime(currentEvent), 20000u);
  EXPECT_TRUE(noteSelected(currentEvent)) << "the stepped-to note is selected";
  EXPECT_FALSE(noteSelected(noteAt(3072, 50))) << "and the others are not";
  EXPECT_EQ(firstVisibleTick, 20000) << "more than two screens ahead: the event's own tick";
  EXPECT_EQ(lowestPitch, 60) << "the pitch is brought into view by octaves: 60..101 shows 100";
  EXPECT_EQ(followPlayback, 0);
  const Rect up = editorField(1010).rect;
  press(1, up.left + 2, up.top + 2, 20);
  EXPECT_EQ(getTime(currentEvent), 3072u);
}

TEST_F(EditorFrame, ClosingClearsTheSelectionAndStepInput) {
  openGrid({noteOn(3072, 0, 50, 90), selected(noteOff(3100, 0, 50))});
  EXPECT_EQ(editorCommand(CMD_STEP_INPUT), 1);
  EXPECT_EQ(engineState().stepInputOn, 1);
  EXPECT_EQ(editorCommand(CMD_EDITOR_OK), 1);
  EXPECT_EQ(editorShown, 0);
  EXPECT_EQ(engineState().stepInputOn, 0);
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 50, 90), noteOff(3100, 0, 50)}));
  EXPECT_EQ(engineState().recordByLocator, 1);
}

}  // namespace
