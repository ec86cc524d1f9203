// Overall Settings and Quantize Settings on the fake dialog window, with the whole engine on the
// loopback devices: what each control shows and changes, what takes effect at once and what only
// on OK, the click preview per step, and what CANCEL keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/overall_settings.h"
#include "dialogs/quantize_settings.h"
#include "editors/event_row.h"
#include "engine/output.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "processing/quantize.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

// ---- Overall Settings ----------------------------------------------------------------------

constexpr int VALUE_ITEMS[] = {OVERALL_REMAP_FROM_ITEM,     OVERALL_REMAP_TO_ITEM,      OVERALL_THRU_OFF_ITEM,
                               OVERALL_CLICK_PORT_ITEM,     OVERALL_CLICK_CHANNEL_ITEM, OVERALL_CLICK_NOTE_ITEM,
                               OVERALL_CLICK_VELOCITY_ITEM, OVERALL_FILTER_CTRL1_ITEM,  OVERALL_FILTER_CTRL2_ITEM};

// The tests call onInit, onPaint and onCommand on the procedure directly and look at the results
// in three places: the fake dialog's controls and drawing log, the engine's and song's settings,
// and the bytes sent to the loopback ports. No window or event loop takes part, so each call's
// effect can be checked as soon as it returns.
class OverallSettingsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // The order of VALUE_ITEMS counts: the drawing checks expect item n at y = 20 * n, so an item
    // put in the middle of the list moves the expected place of every later one.
    for (int id : VALUE_ITEMS) dialog.addValueItem(id);
    EngineState& s = engineState();
    // A known click to step from: channel byte 9 gives the status byte 0x99, and the first step up
    // from note 37 must send note 38.
    s.clickPort = 0;
    s.clickChannel = 9;
    s.clickNote = 37;
    s.clickVelocity = 100;
  }
  // A setting that a control is to show must be stored before this call. The ASSERT leaves only
  // this helper when it fails; the calling test goes on.
  void open() {
    procedure.onInit(dialog);
    ASSERT_TRUE(dialog.timerRunning);
  }
  // This name hides the base class's hold, so the qualified call is needed to reach the version
  // that takes the procedure and dialog. Code 1 is the left button, 2 the right one.
  void hold(int item, int code, int steps) { DialogFixture::hold(procedure, dialog, item, code, steps); }
  // A click on a check box or radio button: the control changes, then the dialog hears of it.
  void click(int id, bool checked) {
    // Only the clicked control's state is written here; nothing in this helper clears the other
    // radio button of a pair.
    dialog.checks[id] = checked;
    procedure.onCommand(dialog, id);
  }
  ControlsDialog dialog;
  OverallSettingsDialog procedure{host};
};

TEST_F(OverallSettingsTest, OpensWithTheSongsSettingsInEveryControl) {
  EngineState& s = engineState();
  s.noTransposeA[9] = 1;
  // Both ends of the list, rows 0 and 15, are set so that a shift by one between row and channel
  // shows up.
  s.noTransposeB[0] = s.noTransposeB[15] = 1;
  s.filterProgram = 1;
  s.remapOn = 1;
  s.remapFrom = 1;
  s.remapTo = 86;
  s.thruOffChannel = 255;
  s.filterCtrl1 = 255;
  s.filterCtrl2 = 7;
  songSettings().mouseIncButton = 2;
  songSettings().mouseDecButton = 1;
  open();
  ASSERT_EQ(dialog.strings[OVERALL_NO_TRANSPOSE_A_ITEM].size(), 16u);
  // Rows count from 0 and their texts from 1, with the number padded to two places: row 4 reads
  // "Channel  5".
  EXPECT_EQ(dialog.strings[OVERALL_NO_TRANSPOSE_B_ITEM][4], "MIDI Channel  5");
  for (int ch = 0; ch < 16; ++ch) {
    EXPECT_EQ(dialog.selections[OVERALL_NO_TRANSPOSE_A_ITEM][ch], ch == 9) << ch;
    EXPECT_EQ(dialog.selections[OVERALL_NO_TRANSPOSE_B_ITEM][ch], ch == 0 || ch == 15) << ch;
  }
  EXPECT_FALSE(dialog.checks[OVERALL_LEFT_INCREASES_ITEM]);
  EXPECT_TRUE(dialog.checks[OVERALL_RIGHT_INCREASES_ITEM]);
  EXPECT_TRUE(dialog.checks[623]) << "Program";
  EXPECT_TRUE(dialog.checks[OVERALL_REMAP_ON_ITEM]);
  // Only filterProgram was set above, so the other five filter boxes must stay clear; this catches
  // a box tied to the wrong field.
  for (int id : {620, 621, 622, 624, 625}) EXPECT_FALSE(dialog.checks[id]) << id;

  procedure.onPaint(dialog, dialog.dc);
  // Each value item's text, at the right edge of its box (items 20 pixels apart from the top).
  const auto shown = [&](int index, const std::string& text) {
    return drew(dialog, "text 108," + std::to_string(20 * index) + " '" + text + "' transparent");
  };
  EXPECT_TRUE(shown(0, " Modulation ")) << ::testing::PrintToString(dialog.dc.log);
  EXPECT_TRUE(shown(1, " Control 86"));
  EXPECT_TRUE(shown(2, " -- ")) << "MIDI thru off channel: none";
  EXPECT_TRUE(shown(3, "A"));
  EXPECT_TRUE(shown(4, "10")) << "channels count from 1";
  EXPECT_TRUE(shown(5, noteName(37)));
  EXPECT_TRUE(shown(6, "100"));
  EXPECT_TRUE(shown(7, " Control -- "));
  EXPECT_TRUE(shown(8, controllerFieldText(7)));
  // The line before compares the drawing with the same function that makes the text, so it would
  // also pass if that function gave a bare number. This check rules that out.
  EXPECT_NE(controllerFieldText(7), " Control 7") << "controller 7 has a name";
}

TEST_F(OverallSettingsTest, EachCheckBoxAndRadioButtonTakesEffectAtOnce) {
  struct Case {
    int id;
    std::uint8_t EngineState::*field;
  };
  const Case cases[] = {{620, &EngineState::filterNotes},     {621, &EngineState::filterPolyPress},
                        {622, &EngineState::filterChanPress}, {623, &EngineState::filterProgram},
                        {624, &EngineState::filterPitchWheel}, {625, &EngineState::filterSysex},
                        {OVERALL_REMAP_ON_ITEM, &EngineState::remapOn}};
  EngineState& s = engineState();
  open();
  // The boxes are switched on one after another and stay on, so a lower id must already read 1 and
  // a higher one still 0. After 622, for example, 620 and 621 are 1 and 623 to 625 are 0. The
  // table must therefore stay in ascending order of id.
  for (const Case& c : cases) {
    click(c.id, true);
    EXPECT_EQ(s.*c.field, 1) << c.id;
    for (const Case& other : cases)
      if (other.id != c.id) EXPECT_EQ(s.*other.field, other.id < c.id ? 1 : 0) << c.id << " left " << other.id;
  }
  for (const Case& c : cases) {
    click(c.id, false);
    EXPECT_EQ(s.*c.field, 0) << c.id;
  }

  // "Right button increases": from now on the right button steps a value up.
  click(OVERALL_RIGHT_INCREASES_ITEM, true);
  EXPECT_EQ(songSettings().mouseIncButton, 2);
  EXPECT_EQ(songSettings().mouseDecButton, 1);
  // The right button now raises the value: three steps from 100 give 103. With the buttons in
  // their usual roles the same hold would lower it.
  hold(OVERALL_CLICK_VELOCITY_ITEM, 2, 3);
  // The unary plus turns the byte into an int, so a failure prints a number and not a character.
  EXPECT_EQ(+s.clickVelocity, 103);
  click(OVERALL_LEFT_INCREASES_ITEM, true);
  EXPECT_EQ(songSettings().mouseIncButton, 1);
  EXPECT_EQ(songSettings().mouseDecButton, 2);
  procedure.onCommand(dialog, DIALOG_CANCEL);
  EXPECT_EQ(songSettings().mouseIncButton, 1) << "CANCEL keeps it";
}

TEST_F(OverallSettingsTest, ValueFieldsStepWithinTheirRanges) {
  struct Case {
    int item;
    std::uint8_t EngineState::*field;
    int start, code, steps;
    int expected;  // the byte the engine reads
  };
  // Where a field allows "none", 255 acts as the position just below 0: two steps up from 255 pass
  // 0 and reach 1, and five steps down from 1 pass 0, reach 255 and stay there. The other ranges
  // stop at their ends too, without wrapping: 126 raised three times stays at 127.
  const Case cases[] = {
      {OVERALL_FILTER_CTRL1_ITEM, &EngineState::filterCtrl1, 255, 1, 2, 1},    // from none to controller 1
      {OVERALL_FILTER_CTRL2_ITEM, &EngineState::filterCtrl2, 1, 2, 5, 255},    // down to none, not below
      {OVERALL_THRU_OFF_ITEM, &EngineState::thruOffChannel, 255, 1, 1, 0},     // channel 1
      {OVERALL_THRU_OFF_ITEM, &EngineState::thruOffChannel, 14, 1, 4, 15},     // channel 16 at most
      {OVERALL_CLICK_PORT_ITEM, &EngineState::clickPort, 0, 1, 3, 1},          // port B at most
      {OVERALL_CLICK_CHANNEL_ITEM, &EngineState::clickChannel, 1, 2, 3, 0},
      {OVERALL_CLICK_NOTE_ITEM, &EngineState::clickNote, 120, 1, 2, 122},
      {OVERALL_CLICK_VELOCITY_ITEM, &EngineState::clickVelocity, 3, 2, 5, 1},  // velocity 1 at least
      {OVERALL_REMAP_FROM_ITEM, &EngineState::remapFrom, 126, 1, 3, 127},
      {OVERALL_REMAP_TO_ITEM, &EngineState::remapTo, 5, 2, 9, 0},
  };
  EngineState& s = engineState();
  open();
  for (const Case& c : cases) {
    // The start value goes straight into the engine after the dialog has opened, so the expected
    // results hold only if the procedure steps from the current byte and not from a copy taken in
    // onInit.
    s.*c.field = static_cast<std::uint8_t>(c.start);
    hold(c.item, c.code, c.steps);
    EXPECT_EQ(s.*c.field, c.expected) << c.item << " from " << c.start;
  }
}

TEST_F(OverallSettingsTest, TheClickPlaysOnceForEachStepOfChannelNoteAndVelocityButNotOfThePort) {
  EngineState& s = engineState();
  open();
  struct Case {
    int item;
    int steps;
    std::vector<Bytes> onA, onB;  // the note-ons each port's device received
  };
  // The rows build on each other and can't be reordered: the note goes from 37 to 39, then the
  // velocity to 101, then the channel byte from 9 to 11 (status 0x9B), then the port to B. The
  // last row shows all of these together in a single note-on.
  const std::vector<Case> cases = {
      {OVERALL_CLICK_NOTE_ITEM, 2, {{0x99, 38, 100}, {0x99, 39, 100}}, {}},
      {OVERALL_CLICK_VELOCITY_ITEM, 1, {{0x99, 39, 101}}, {}},
      {OVERALL_CLICK_CHANNEL_ITEM, 2, {{0x9A, 39, 101}, {0x9B, 39, 101}}, {}},
      {OVERALL_CLICK_PORT_ITEM, 3, {}, {}},  // port A to B: no click
      {OVERALL_CLICK_NOTE_ITEM, 1, {}, {{0x9B, 40, 101}}},  // now on port B
  };
  for (const Case& c : cases) {
    // Drops what earlier rows sent, so that each row counts only its own clicks.
    clearSent();
    hold(c.item, 1, c.steps);
    // Masking with 0xF0 removes the channel, so 0x99 and 0x9B both count as 0x90. A note-on with
    // velocity 0 means note-off in MIDI and is left out, or the end of a click could count as a
    // second one.
    const auto noteOns = [&](int port) {
      std::vector<Bytes> out;
      for (const Bytes& b : bytes(port))
        if ((b.status & 0xF0) == 0x90 && b.data2 != 0) out.push_back(b);
      return out;
    };
    EXPECT_EQ(noteOns(PORT_A), c.onA) << c.item;
    EXPECT_EQ(noteOns(PORT_B), c.onB) << c.item;
  }
  EXPECT_EQ(+s.clickPort, 1);
}

TEST_F(OverallSettingsTest, OkStoresTheTransposeListsAndCancelKeepsTheFilterButNotTheLists) {
  EngineState& s = engineState();
  s.noTransposeA[2] = 1;
  open();
  click(620, true);
  // This changes only the fake list box. The engine's flag must still read 1 until OK copies the
  // lists.
  dialog.selections[OVERALL_NO_TRANSPOSE_A_ITEM][2] = false;
  dialog.selections[OVERALL_NO_TRANSPOSE_B_ITEM][7] = true;
  EXPECT_EQ(+s.noTransposeA[2], 1) << "the lists wait for OK";
  procedure.onCommand(dialog, DIALOG_CANCEL);
  EXPECT_TRUE(dialog.ended);
  EXPECT_FALSE(dialog.timerRunning);
  EXPECT_EQ(+s.filterNotes, 1) << "CANCEL keeps the filter change";
  EXPECT_EQ(+s.noTransposeA[2], 1) << "but not the changed transpose lists";
  EXPECT_EQ(+s.noTransposeB[7], 0);

  // The first dialog has ended, so OK is tried on a new dialog and procedure. SetUp registered the
  // value items only for the fixture's own dialog, hence the second registration. onInit selects
  // row 2 of list A again, because CANCEL left its flag at 1.
  ControlsDialog again;
  for (int id : VALUE_ITEMS) again.addValueItem(id);
  OverallSettingsDialog second(host);
  second.onInit(again);
  again.selections[OVERALL_NO_TRANSPOSE_A_ITEM][2] = false;
  again.selections[OVERALL_NO_TRANSPOSE_B_ITEM][7] = true;
  again.selections[OVERALL_NO_TRANSPOSE_B_ITEM][15] = true;
  second.onCommand(again, DIALOG_OK);
  EXPECT_TRUE(again.ended);
  EXPECT_FALSE(again.timerRunning);
  // All 32 flags are checked because OK must clear as well as set: noTransposeA[2] goes from 1 to
  // 0, while noTransposeB[7] and [15] go from 0 to 1.
  for (int ch = 0; ch < 16; ++ch) {
    EXPECT_EQ(+s.noTransposeA[ch], 0) << ch;
    EXPECT_EQ(+s.noTransposeB[ch], ch == 7 || ch == 15 ? 1 : 0) << ch;
  }
}

// ---- Quantize Settings ---------------------------------------------------------------------

class QuantizeSettingsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // Strength is registered before swing, which puts their texts at y 0 and y 20; the drawing
    // checks rely on this order.
    dialog.addValueItem(QUANT_STRENGTH_ITEM);
    dialog.addValueItem(QUANT_SWING_ITEM);
    preferences().quantizeMode = QuantizeMode::Tight;
  }
  void hold(int item, int code, int steps) { DialogFixture::hold(procedure, dialog, item, code, steps); }
  ControlsDialog dialog;
  QuantizeSettingsDialog procedure{host};
};

TEST_F(QuantizeSettingsTest, EveryChangeTakesEffectAtOnceAndNeitherOkNorEscapeUndoesIt) {
  SongSettings& ss = songSettings();
  ss.quantizeStrength = 100;
  ss.swingFactor = 0;
  preferences().quantizeMode = QuantizeMode::Smart;
  // A quantized track that the settings must not touch.
  installTrack(0, 0, {noteOn(SONG_START + 20, 0, 60, 100), noteOff(SONG_START + 100, 0, 60)});
  const FarPtr first = trackRecord(0, 0).firstEvent;
  quantizeTrack(first, 16);
  // Read after the one quantization at strength 100 and swing 0. The test ends at 67 and -9, and
  // the same time then shows that the dialog left the track alone.
  const Tick quantizedAt = static_cast<Tick>(getTime(nextEvent(first)));

  procedure.onInit(dialog);
  ASSERT_TRUE(dialog.timerRunning);
  EXPECT_TRUE(dialog.checks[QUANT_SMART_ITEM]);
  EXPECT_FALSE(dialog.checks[QUANT_TIGHT_ITEM]);
  procedure.onPaint(dialog, dialog.dc);
  EXPECT_TRUE(drew(dialog, "text 108,0 '100' transparent"));
  EXPECT_TRUE(drew(dialog, "text 108,20 '0' transparent"));

  dialog.checks[QUANT_TIGHT_ITEM] = true;
  procedure.onCommand(dialog, QUANT_TIGHT_ITEM);
  EXPECT_EQ(preferences().quantizeMode, QuantizeMode::Tight);

  struct Case {
    int item, code, steps;
    int strength, swing;
    const char* shown;  // redrawn with this text; null: nothing changed, nothing drawn
  };
  // Each row starts from the values the row before left. The row with both buttons must follow a
  // downward one, since it repeats that direction: 99, 89, 79. The swing range is not symmetrical:
  // 25 steps down from 10 stop at -9, not -10.
  const Case cases[] = {
      {QUANT_STRENGTH_ITEM, 1, 3, 100, 0, nullptr},  // 100 at most
      {QUANT_STRENGTH_ITEM, 2, 1, 99, 0, "99"},
      {QUANT_STRENGTH_ITEM, 3, 2, 79, 0, "79"},      // both buttons: tens, in the last direction
      {QUANT_STRENGTH_ITEM, 2, 12, 67, 0, "67"},
      {QUANT_SWING_ITEM, 1, 3, 67, 3, "30"},         // shown as ten times the factor
      {QUANT_SWING_ITEM, 1, 9, 67, 10, "100"},       // 10 at most
      {QUANT_SWING_ITEM, 2, 25, 67, -9, "-90"},      // -9 at least
  };
  for (const Case& c : cases) {
    // Without this, a text drawn for an earlier row could satisfy the check, and the row that
    // expects no drawing would fail.
    dialog.dc.log.clear();
    hold(c.item, c.code, c.steps);
    // Puts both expected values into one number that names the failing row: 67 and -9 give 6691.
    SCOPED_TRACE(c.strength * 100 + c.swing);
    EXPECT_EQ(ss.quantizeStrength, c.strength);
    EXPECT_EQ(ss.swingFactor, c.swing);
    if (c.shown == nullptr) {
      EXPECT_TRUE(dialog.dc.log.empty());
      continue;
    }
    const std::string y = c.item == QUANT_STRENGTH_ITEM ? "0" : "20";
    EXPECT_TRUE(drew(dialog, "text 108," + y + " '" + c.shown + "' transparent")) << ::testing::PrintToString(dialog.dc.log);
  }
  procedure.onCommand(dialog, DIALOG_CANCEL);  // Escape
  EXPECT_TRUE(dialog.ended);
  EXPECT_FALSE(dialog.timerRunning);
  EXPECT_EQ(ss.quantizeStrength, 67);
  EXPECT_EQ(ss.swingFactor, -9);
  EXPECT_EQ(preferences().quantizeMode, QuantizeMode::Tight);
  EXPECT_EQ(static_cast<Tick>(getTime(nextEvent(first))), quantizedAt) << "no track is quantized again";
}

TEST_F(QuantizeSettingsTest, WithoutATimerCancelAbandonsTheDialog) {
  // Two refusals match the two boxes below: Retry leads to the second attempt, and Cancel after
  // that one ends the dialog. All of this happens within onInit, with no command sent.
  dialog.timerRefusals = 2;
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel, BoxAnswer::Retry);
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel, BoxAnswer::Cancel);
  procedure.onInit(dialog);
  EXPECT_TRUE(dialog.ended);
  EXPECT_EQ(dialog.result, DIALOG_CANCEL);
  EXPECT_FALSE(dialog.timerRunning);
}

}  // namespace
