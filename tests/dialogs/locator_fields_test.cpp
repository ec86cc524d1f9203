// The position fields of the dialogs: when the song-mode question is asked and what offset it
// gives, and stepping by the digit under the cursor within 0 .. 0xFF000, in the signature of
// the position shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/locator_fields.h"
#include "editors/editor_frame.h"
#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "processing/part_locators.h"
#include "tests/model/song_fixture.h"
#include "tests/views/fake_window.h"
#include "views/layout_units.h"

namespace {

// Two stacked items in a fake dialog stand for the left and right position fields, and the `items`
// table ties field ids 1 and 2 to item ids 251 and 252. The tests put the cursor over a digit,
// call `step`, and read the new value both from the locator globals and from the text logged by
// the dialog's fake device context. The locators and `editorShown` are globals that outlive a
// test, so they are reset before and after.
class LocatorFieldsTest : public SongFixture {
 protected:
  void SetUp() override {
    SongFixture::SetUp();
    resetPartLocators();
    editorShown = 0;
    // The cursor helper multiplies by unitW, so the layout units have to be set before a test
    // places the cursor.
    computeUnits({16, 7, 0}, 0);
    // The left item's right edge, 130, and its rows 10 to 26 are repeated in the cursor helper as
    // 130 and y 12; move them together.
    dialog.items = {{LEFT_ITEM, {10, 10, 130, 26}}, {RIGHT_ITEM, {10, 30, 130, 46}}};
  }
  void TearDown() override {
    editorShown = 0;
    resetPartLocators();
    SongFixture::TearDown();
  }
  // The cursor over a digit zone of the left field, measured from its right edge in units.
  void cursorUnitsFromRight(int units) { dialog.cursor = {130 - units * unitW + 1, 12}; }
  // Looks for the text anywhere in a log line, so coordinates and drawing mode don't matter here.
  bool drew(const std::string& text) const {
    return std::any_of(dialog.dc.log.begin(), dialog.dc.log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  static constexpr int LEFT_ITEM = 251, RIGHT_ITEM = 252;
  static constexpr int LEFT_FIELD = 1, RIGHT_FIELD = 2;
  const DialogValueItem items[2] = {{LEFT_FIELD, LEFT_ITEM}, {RIGHT_FIELD, RIGHT_ITEM}};
  FakeHost host;
  FakeDialog dialog;
  DialogValueFields fields;
};

TEST_F(LocatorFieldsTest, TheQuestionIsAskedOnlyInSongModeOnTheMainLayerWithActualPosition) {
  // Entry k starts where entry k - 1 ends; the start-up arrangement has 8-bar entries.
  const Tick entry1 = entryStart(1) - SONG_START;
  const Tick entry2 = entryStart(2) - SONG_START;
  // Keeps 0, entry1 and entry2 distinct; otherwise a wrong entry could give the expected offset.
  ASSERT_GT(entry1, 0);
  ASSERT_GT(entry2, entry1);
  struct Case {
    const char* what;
    int songMode, editParallel;
    bool actual, editor, asked;
    BoxAnswer answer;
    Tick offset;
  };
  const Case cases[] = {
      {"pattern mode", 0, 0, true, false, false, BoxAnswer::Yes, 0},
      {"parallel layer", 1, 1, true, false, false, BoxAnswer::Yes, 0},
      {"preference off", 1, 0, false, false, false, BoxAnswer::Yes, 0},
      {"track list, Yes: the song position's entry", 1, 0, true, false, true, BoxAnswer::Yes, entry1},
      {"track list, No", 1, 0, true, false, true, BoxAnswer::No, 0},
      {"editor, Yes: the entry the editor shows", 1, 0, true, true, true, BoxAnswer::Yes, entry2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineState& s = engineState();
    s.songMode = static_cast<std::uint8_t>(c.songMode);
    s.editParallel = static_cast<std::uint8_t>(c.editParallel);
    // The song position and the record entry differ on purpose: the offset then tells which of
    // them was used, entry 1 for the track list and entry 2 for the editor.
    s.songPosition = 1;
    s.recordEntry = 2;
    preferences().actualPosition = c.actual;
    editorShown = c.editor ? 1 : 0;
    // A box is announced just for the rows that ask. In the first three rows the answer Yes is
    // never used, and the offset must still be 0.
    if (c.asked) windowing.expectBox("Actual position?", BoxIcon::Question, BoxButtons::YesNo, c.answer);
    EXPECT_EQ(settlePositionDisplay(), c.offset);
  }
}

TEST_F(LocatorFieldsTest, AStepMovesByTheDigitUnderTheCursorAndStaysInRange) {
  struct Case {
    const char* what;
    Tick start;
    int unitsFromRight;  // 1: ticks, 4: sub-division, 7: beats, 10: bars
    int code;            // 1 left button, 2 right button
    Tick expected;
  };
  const int sub = songSettings().editNoteLength;
  // A beat is 192 ticks, so a 4/4 bar is 768. The last two rows would leave the range: 100 - 768 =
  // -668 becomes 0, and MAX_POSITION - 10 + 768 becomes MAX_POSITION.
  const Case cases[] = {
      {"tick up", 3072, 1, 1, 3073},
      {"sub-division up", 3072, 4, 1, 3072 + sub},
      {"beat down", 3072, 7, 2, 3072 - 192},
      {"bar up", 3072, 10, 1, 3072 + 768},
      {"no position below 0", 100, 10, 2, 0},
      {"none beyond the last tick", MAX_POSITION - 10, 10, 1, MAX_POSITION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fields.begin(dialog, host, items));
    PositionFields positions{0};
    positions.addLocators(LEFT_FIELD, RIGHT_FIELD);
    // Set after the fields were registered: the step has to start from the locator's value at that
    // moment.
    partLeft = c.start;
    partRight = 9999;
    cursorUnitsFromRight(c.unitsFromRight);
    // Emptied so that the text found below was drawn by this step.
    dialog.dc.log.clear();
    EXPECT_TRUE(positions.step(dialog, fields, LEFT_FIELD, c.code));
    EXPECT_EQ(partLeft, c.expected);
    EXPECT_EQ(partRight, 9999) << "only the field under the cursor changes";
    EXPECT_TRUE(drew(formatPosition(c.expected))) << "the new value is drawn at once";
    EXPECT_FALSE(positions.step(dialog, fields, 77, c.code)) << "another field's id";
    fields.end(dialog);
  }
}

TEST_F(LocatorFieldsTest, SongPositionsAreShownAndSteppedInTheSignatureThere) {
  // 4/4 for the first eight bars of the song, 3/4 from the start of entry 1.
  const Tick offset = entryStart(1) - SONG_START;
  // The map takes absolute ticks including SONG_START, while `offset` is relative to it, hence the
  // sum.
  setSignatureMap({{SONG_START, 4, 4}, {static_cast<std::uint32_t>(SONG_START + offset), 3, 4}});
  ASSERT_TRUE(fields.begin(dialog, host, items));
  cursorUnitsFromRight(10);

  PositionFields asStored{0};
  asStored.addLocators(LEFT_FIELD, RIGHT_FIELD);
  partLeft = SONG_START;
  ASSERT_TRUE(asStored.step(dialog, fields, LEFT_FIELD, 1));
  EXPECT_EQ(partLeft, SONG_START + 768) << "a 4/4 bar at the pattern position";

  // With the offset, the signature is looked up at SONG_START + offset, where 3/4 begins, so the
  // bar is 3 x 192 = 576 ticks instead of 768.
  PositionFields asSong{offset};
  asSong.addLocators(LEFT_FIELD, RIGHT_FIELD);
  // The step above moved the locator, so both steps start from the same stored position.
  partLeft = SONG_START;
  dialog.dc.log.clear();
  ASSERT_TRUE(asSong.step(dialog, fields, LEFT_FIELD, 1));
  EXPECT_EQ(partLeft, SONG_START + 576) << "a 3/4 bar at the song position; the stored value moves";
  EXPECT_TRUE(drew(formatPosition(SONG_START + 576 + offset))) << "shown as the song position";

  Tick target = 4000;
  PositionFields more{offset};
  more.add(3, target);
  RecordingDc paint;
  more.draw(paint, fields);
  EXPECT_TRUE(paint.log.empty()) << "a field id the dialog has no item for draws nothing";
  // The log is still empty here, so what is found below comes from this call.
  asSong.draw(paint, fields);
  const auto painted = [&](Tick t) {
    return std::any_of(paint.log.begin(), paint.log.end(),
                       [&](const std::string& l) { return l.find(formatPosition(t)) != std::string::npos; });
  };
  EXPECT_TRUE(painted(partLeft + offset));
  EXPECT_TRUE(painted(partRight + offset));
  fields.end(dialog);
}

}  // namespace
