// Dialog templates with the zoom program's font, centring, and value fields stepped by the timer.
#include <gtest/gtest.h>

#include "tests/support/scripted_windowing.h"
#include "tests/views/fake_window.h"
#include "views/dialog_support.h"
#include "views/layout_units.h"

namespace {

TEST(DialogSupport, TheTemplateFontSizeComesFromTheZoomProgram) {
  const int sizes[] = {10, 12, 15, 16, 19, 24};
  // The zoom program is the index into the sizes; each pass patches the template anew.
  for (int zoom = 0; zoom < 6; ++zoom) {
    zoomProgram = static_cast<std::int16_t>(zoom);
    const auto patched = patchDialogFont("ABOUTBOX");
    ASSERT_TRUE(patched.has_value());
    EXPECT_EQ(patched->pointSize, sizes[zoom]);
    EXPECT_STREQ(patched->name, "ABOUTBOX");
  }
  // The last pass asked for 24 points, so a 10 here shows that patching works on a copy.
  EXPECT_EQ(findDialogTemplate("ABOUTBOX")->pointSize, 10) << "the stored template is unchanged";
  EXPECT_FALSE(patchDialogFont("NO_SUCH_DIALOG").has_value());
}

TEST(DialogSupport, CentringPutsTheDialogCentreOnTheMainWindowsNotAboveTheScreen) {
  struct Case {
    Rect main;
    Rect dialog;
    std::string move;
  };
  // The first case in numbers: the main window's centre is (420, 290), and half the dialog's size,
  // 100 by 50, is taken off to give 320,240.
  const Case cases[] = {
      {{100, 50, 740, 530}, {0, 0, 200, 100}, "move 320,240"},
      {{100, 50, 741, 531}, {0, 0, 200, 100}, "move 320,240"},  // (641 - 200) / 2 = 220
      {{0, -300, 640, 100}, {0, 0, 200, 500}, "move 220,0"},    // y would be -350
  };
  for (const Case& c : cases) {
    // A new host and dialog for each case, so the log must hold exactly one move.
    FakeHost host;
    host.window = c.main;
    FakeDialog dialog;
    dialog.window = c.dialog;
    centreDialog(dialog, host);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{c.move}));
  }
}

class DialogFields : public ::testing::Test {
 protected:
  void SetUp() override {
    computeUnits({16, 7, 0}, 0);
    // Two controls with a gap from x = 50 to 60, where the cursor is over neither.
    dialog.items = {{670, {10, 10, 50, 26}}, {671, {60, 10, 100, 26}}};
  }
  FakeHost host;
  FakeDialog dialog;
  DialogValueFields fields;
  // Pairs each field number with the dialog control it lies over.
  const DialogValueItem items[3] = {{1, 670}, {2, 671}, {3, 999}};  // 999 is no control
};

TEST_F(DialogFields, FieldsLieOverTheirItemsAndStepThroughTheDialogsOwnGate) {
  // The timer is asked for before the dialog is centred, which the first two log lines show.
  ASSERT_TRUE(fields.begin(dialog, host, items));
  EXPECT_EQ(dialog.log.at(0), "timer 2 10");
  EXPECT_EQ(dialog.log.at(1).rfind("move ", 0), 0u) << "the dialog centres itself";
  ASSERT_NE(fields.field(2), nullptr);
  EXPECT_EQ(fields.field(2)->style, STYLE_WINDOW);
  EXPECT_EQ(fields.field(2)->rect.left, 60);
  // An item without a control gets no field, but begin() still succeeds for the others.
  EXPECT_EQ(fields.field(3), nullptr);

  // Starts at a value no button has, so the 0 below proves that tick() writes the code even when
  // it returns no field.
  int code = -1;
  dialog.cursor = {65, 12};
  EXPECT_EQ(fields.tick(dialog, 1000, code), 0) << "no button held";
  EXPECT_EQ(code, 0);
  // The button is remembered from the mouse message; tick() then combines it with the cursor
  // position and returns the field's number, with the button in code.
  fields.mouse(MouseMessage::RightDown);
  EXPECT_EQ(fields.tick(dialog, 1010, code), 2);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(fields.tick(dialog, 1020, code), 0) << "the gate holds back the repeat";
  // 151 ms after the first step the gate lets the held button step again, whereas 10 ms after it
  // did not.
  EXPECT_EQ(fields.tick(dialog, 1161, code), 2);
  dialog.cursor = {55, 12};
  EXPECT_EQ(fields.tick(dialog, 1171, code), 0) << "between the fields lies only the root";
  fields.mouse(MouseMessage::NonClientMove);
  dialog.cursor = {20, 12};
  EXPECT_EQ(fields.tick(dialog, 1181, code), 0);

  dialog.dc.log.clear();
  fields.drawValue(dialog, 1, " C 3");
  EXPECT_EQ(dialog.dc.log.at(0), "colour 1");
  // Field 1 is 10,10,50,26; the fill stays one pixel inside it on each side.
  EXPECT_EQ(dialog.dc.log.at(1), "fill 11,11,49,25 brush 1000");
  fields.end(dialog);
  EXPECT_FALSE(dialog.timerRunning);
}

TEST_F(DialogFields, WithoutATimerRetryAsksAgainAndCancelLeavesTheDialogBare) {
  ScriptedWindowing windowing;
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel,
                      BoxAnswer::Retry);
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel,
                      BoxAnswer::Cancel);
  // begin() asks twice, once at first and once after Retry, so five refusals outlast both
  // attempts.
  dialog.timerRefusals = 5;
  EXPECT_FALSE(fields.begin(dialog, host, items));
  EXPECT_TRUE(dialog.log.empty()) << "no timer, no centring";
  EXPECT_EQ(fields.field(1), nullptr);
  // After a failed begin() the dialog may still pass on its messages: mouse, tick and end must
  // cope with there being no fields.
  fields.mouse(MouseMessage::LeftDown);
  int code = 0;
  dialog.cursor = {20, 12};
  EXPECT_EQ(fields.tick(dialog, 1000, code), 0);
  fields.end(dialog);
  EXPECT_TRUE(dialog.log.empty()) << "no timer to kill";
}

TEST_F(DialogFields, ATimerGottenOnRetryStartsTheFields) {
  ScriptedWindowing windowing;
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel,
                      BoxAnswer::Retry);
  // Only the first request is refused, so the one after Retry succeeds and no second box may
  // appear.
  dialog.timerRefusals = 1;
  EXPECT_TRUE(fields.begin(dialog, host, items));
  EXPECT_NE(fields.field(1), nullptr);
}

}  // namespace
