// The copy and filter dialogs on the real Qt backend (offscreen), each opened from its menu
// command: every kind of control changed (value fields stepped with the mouse through the
// dialog's timer, combo boxes, the check box), OK applying and CANCEL leaving the song as it
// was; a screenshot of each dialog in the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "dialogs/delete_events_dialog.h"
#include "processing/copy_functions.h"
#include "processing/filter_track.h"
#include "processing/part_locators.h"
#include "processing/transform_track.h"
#include "resources/function_dialogs.h"
#include "tests/shell/shell_gui_fixture.h"
#include "tests/support/chain_builder.h"

namespace {

// Drives the copy, delete, keep and transform dialogs with synthesized mouse events and checks
// both the shared settings they edit and the events left in the tracks. Each test first queues its
// steps (install a track, open a dialog by its menu command, change controls, press a button,
// check), and nothing queued happens until `run()` starts the program's loop at the end. A step is
// repeated until its function returns true, so waiting for a dialog or a value is simply a step
// that stays false. Since steps run later, values that pass from one to another live in shared
// pointers or in the program's global settings.
constexpr Tick T = SONG_START;
constexpr Tick BAR = 768;

// The settings, part locators and copy selections are globals that outlive a test, so they are put
// back to defaults before each test. Without that, the expected "one step from the start" values
// would depend on which test ran before.
class FunctionDialogsGui : public ShellGui {
 protected:
  void SetUp() override {
    ShellGui::SetUp();
    songSettings() = SongSettings();
    preferences() = Preferences();
    // Fixed metrics in place of those of the display's font, so that the dialogs' layout does not
    // vary with the machine's fonts.
    fontMetrics = TextMetrics{16, 7, 0};
    resetPartLocators();
    resetCopySettings();
    eventCondition() = EventCondition{};
    transformSettings() = TransformSettings{};
  }
  void TearDown() override {
    resetPartLocators();
    resetCopySettings();
    ShellGui::TearDown();
  }

  // Null when no modal widget is active and also when the active one is not a `QtDialog`, so a
  // message box does not count as a dialog here.
  static QtDialog* dialog() { return dynamic_cast<QtDialog*>(QApplication::activeModalWidget()); }
  // Wraps a function that is to run once as a step that is done at once. The function returns void
  // because `ASSERT_*` needs that. A failed `ASSERT_*` leaves only this function, and the steps
  // queued after it still run.
  void check(std::function<void()> c) {
    step([c] {
      c();
      return true;
    });
  }
  // The menu command, from inside the program's loop; then the dialog it opens.
  void openDialog(int command, const char* title) {
    check([this, command] {
      QAction* item = window->menus().item(command);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->isEnabled()) << command << " has a handler";
      // Triggered from a zero timer so that this step returns first. A modal dialog run from
      // within the step could hold it until the dialog closed, and the later steps are what
      // operate and close it.
      QTimer::singleShot(0, window, [item] { item->trigger(); });
    });
    // The later steps use `dialog()` without testing for null, so they may only come after this
    // wait.
    step([] { return dialog() != nullptr; });
    check([title] { EXPECT_EQ(dialog()->windowTitle().toStdString(), title); });
  }
  // A value field pressed with a button at `fromLeft` pixels into it until `changed` holds.
  void stepField(int id, Qt::MouseButton button, std::function<bool()> changed, int fromLeft = 2) {
    // The point is known only when the press step runs, as it needs the open dialog's layout. The
    // release step reads it from here, so both events hit the same place.
    auto at = std::make_shared<QPoint>();
    check([this, id, button, fromLeft, at] {
      Rect r{};
      ASSERT_TRUE(dialog()->itemRect(id, r)) << id;
      *at = QPoint(r.left + fromLeft, (r.top + r.bottom) / 2);
      now += 1000;
      send(QEvent::MouseButtonPress, *at, button);
    });
    // The button stays down while this is polled, which leaves the dialog's timer to do the
    // stepping. A condition that already holds lets go on the next step without waiting for any
    // change.
    step(changed);
    check([this, at, button] { send(QEvent::MouseButtonRelease, *at, button); });
  }
  // A press on a field that must not change anything: held for a few timer ticks.
  void pressIdle(int id) {
    auto at = std::make_shared<QPoint>();
    auto ticks = std::make_shared<int>(0);
    check([this, id, at] {
      Rect r{};
      ASSERT_TRUE(dialog()->itemRect(id, r));
      *at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      send(QEvent::MouseButtonPress, *at, Qt::LeftButton);
    });
    // Counts polls of this step: the button is released after the 41st, when the count first
    // exceeds 40.
    step([ticks] { return ++*ticks > 40; });
    check([this, at] { send(QEvent::MouseButtonRelease, *at, Qt::LeftButton); });
  }
  // Delivers one mouse event straight to the dialog, with the real cursor moved to the same spot
  // first so that the event and the cursor position agree.
  void send(QEvent::Type type, QPoint p, Qt::MouseButton button) {
    QtDialog* d = dialog();
    QCursor::setPos(d->mapToGlobal(p));
    // Qt's `buttons()` is the state after the event, so a release no longer includes the button
    // that was let go.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(d->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(d, &e);
  }
  static QComboBox* combo(int id) { return qobject_cast<QComboBox*>(dialog()->control(id)); }
  static std::vector<std::string> items(int id) {
    std::vector<std::string> out;
    for (int i = 0; i < combo(id)->count(); ++i) out.push_back(combo(id)->itemText(i).toStdString());
    return out;
  }
  // Sets the entry and then emits `activated` by hand, because Qt sends that signal only for a
  // user's choice and not for `setCurrentIndex`.
  void choose(int id, int index) {
    check([id, index] {
      QComboBox* c = combo(id);
      ASSERT_NE(c, nullptr);
      c->setCurrentIndex(index);
      Q_EMIT c->activated(index);
    });
  }
  // The click is deferred by a zero timer, so its effect is not there yet when this step ends.
  // Callers follow it with `closed()` or a step that waits for the result.
  void press(int id) {
    check([id] {
      auto* b = qobject_cast<QAbstractButton*>(dialog()->control(id));
      ASSERT_NE(b, nullptr) << id;
      QTimer::singleShot(0, b, [b] { b->click(); });
    });
  }
  void closed() { step([] { return dialog() == nullptr; }); }
  void shot(const char* name) {
    check([name] { EXPECT_TRUE(dialog()->grab().save(QString::fromUtf8(VLM_SCREENSHOT_DIR "/") + name)); });
  }
  // Ends a test by closing the main window. The question about closing is announced beforehand
  // with the answer No, since the box comes up during the close itself.
  void finish() {
    check([this] { windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No); });
    closeWindow();
  }
  // A track without data gives an empty list instead of having its chain decoded.
  static std::vector<ChainEvent> events(int pattern, int track) {
    const TrackRecord& r = trackRecord(pattern, track);
    return r.hasData ? decodeChain(r.firstEvent) : std::vector<ChainEvent>{};
  }
  // The track is installed in a step after the About box, so that it goes into the song of the
  // running program.
  void song(std::function<void()> build) {
    passAboutBox();
    check(std::move(build));
  }
};

// The events are spread so that a part range can split them: the note lies in the first bar, one
// controller just after it at T + BAR + 10, and the last one far behind at T + 6 * BAR.
const std::vector<ChainEvent> SOURCE = {noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60), controller(T + BAR + 10, 0, 7, 90),
                                        controller(T + 6 * BAR, 0, 7, 80)};

TEST_F(FunctionDialogsGui, CopyTrackStepsItsFieldsTakesItsModeAndCopiesOnOk) {
  song([] { installTrack(0, 0, SOURCE); });
  openDialog(2102, "Copy Track / Part Copy / Extract");
  check([] {
    EXPECT_EQ(items(COPY_MODE), (std::vector<std::string>{"OFF", "Part Copy", "Extract"}));
    EXPECT_EQ(combo(COPY_MODE)->currentIndex(), PART_MODE_OFF);
  });
  // The left button raises a value and the right one lowers it. The locators move a bar at a time.
  stepField(COPY_DST_TRACK, Qt::LeftButton, [] { return copySelections().copyDstTrack == 1; });
  stepField(COPY_DST_PATTERN, Qt::LeftButton, [] { return copySelections().copyDstPattern == 1; });
  stepField(COPY_DST_PATTERN, Qt::RightButton, [] { return copySelections().copyDstPattern == 0; });
  stepField(COPY_PART_LEFT, Qt::LeftButton, [] { return partLeft == T + BAR; });
  stepField(COPY_PART_LEFT, Qt::RightButton, [] { return partLeft == T; });
  // The part now runs from T to 2 * T + BAR. It takes in the note and the controller at T + BAR +
  // 10 but not the one at T + 6 * BAR, which is why three events are expected in the copy.
  stepField(COPY_PART_RIGHT, Qt::LeftButton, [] { return partRight == 2 * T + BAR; });
  choose(COPY_MODE, PART_MODE_COPY);
  shot("copy_track_dialog.png");
  press(DIALOG_OK);
  closed();
  check([] {
    EXPECT_EQ(partMode, PART_MODE_COPY) << "read when OK was pressed";
    EXPECT_EQ(events(0, 1), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60),
                                                     controller(T + BAR + 10, 0, 7, 90)}));
    EXPECT_EQ(+engineState().currentTrack, 1);
  });
  openDialog(2102, "Copy Track / Part Copy / Extract");
  check([] {
    EXPECT_EQ(copySelections(), (CopySelections{0, 1, 0, 1})) << "reset from the current track";
    EXPECT_EQ(combo(COPY_MODE)->currentIndex(), PART_MODE_COPY) << "the mode is kept";
  });
  // Both track fields start at 1, the track the first copy made current, so one step down gives 0
  // and one step up gives 2.
  stepField(COPY_SRC_TRACK, Qt::RightButton, [] { return copySelections().copySrcTrack == 0; });
  stepField(COPY_DST_TRACK, Qt::LeftButton, [] { return copySelections().copyDstTrack == 2; });
  choose(COPY_MODE, PART_MODE_OFF);
  press(DIALOG_CANCEL);
  closed();
  check([] {
    EXPECT_FALSE(trackRecord(0, 2).hasData);
    EXPECT_EQ(partMode, PART_MODE_COPY) << "Cancel does not take the mode";
    EXPECT_EQ(events(0, 0), SOURCE);
  });
  finish();
  // Everything above was only queued; the program and the steps run inside this call.
  EXPECT_EQ(run(), 0);
}

TEST_F(FunctionDialogsGui, CopyPatternCopiesIntoThePatternChosen) {
  song([] { installTrack(0, 3, SOURCE); });
  openDialog(2103, "Copy Pattern");
  stepField(COPY_PAT_DESTINATION, Qt::LeftButton, [] { return copySelections().copyDstPattern == 1; });
  stepField(COPY_PAT_DESTINATION, Qt::LeftButton, [] { return copySelections().copyDstPattern == 2; });
  // The source is already at pattern 0, the lowest, so there is no change to wait for and the
  // condition is simply true.
  stepField(COPY_PAT_SOURCE, Qt::RightButton, [] { return true; });
  shot("copy_pattern_dialog.png");
  press(DIALOG_CANCEL);
  closed();
  // The destination stood at pattern 2 when CANCEL was pressed, so that is where a wrongly applied
  // copy would show.
  check([] { EXPECT_FALSE(trackRecord(2, 3).hasData); });
  openDialog(2103, "Copy Pattern");
  check([] { EXPECT_EQ(copySelections().copyDstPattern, 0) << "both start at the current pattern"; });
  stepField(COPY_PAT_DESTINATION, Qt::LeftButton, [] { return copySelections().copyDstPattern == 1; });
  press(DIALOG_OK);
  closed();
  check([] {
    EXPECT_EQ(events(1, 3), SOURCE);
    EXPECT_EQ(+engineState().currentPattern, 1);
  });
  finish();
  EXPECT_EQ(run(), 0);
}

// With the part cut to one bar, only the note of the source is inside it. Two copies to 2 * T +
// BAR therefore give the note there and again one BAR later, four events in all.
TEST_F(FunctionDialogsGui, CopySegmentTakesCopiesReplaceAndTargetAndThePatternModeLocksTheTracks) {
  song([] { installTrack(0, 0, SOURCE); });
  openDialog(2111, "Copy Track Segment");
  check([] {
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dialog()->control(SEGMENT_REPLACE))->isChecked());
    partRight = T + BAR;
  });
  stepField(SEGMENT_COPIES, Qt::LeftButton, [] { return segmentCopies == 2; });
  stepField(SEGMENT_TARGET, Qt::LeftButton, [] { return segmentTarget == 2 * T + BAR; });
  stepField(COPY_DST_TRACK, Qt::LeftButton, [] { return copySelections().copyDstTrack == 1; });
  press(SEGMENT_REPLACE);
  // The box starts checked, so the click clears it. The wait is needed because the click is
  // delivered after the step that asked for it.
  step([] { return !segmentReplace; });
  shot("copy_segment_dialog.png");
  press(DIALOG_OK);
  closed();
  check([] {
    const Tick at = 2 * T + BAR;
    EXPECT_EQ(events(0, 1), (std::vector<ChainEvent>{noteOn(at, 0, 60, 100), noteOff(at + 100, 0, 60),
                                                     noteOn(at + BAR, 0, 60, 100), noteOff(at + BAR + 100, 0, 60)}));
    EXPECT_EQ(+engineState().currentTrack, 1);
  });
  openDialog(2112, "Copy Pattern Segment");
  // Track 1 is current after the first copy, so the source track shows 1 and has to keep it while
  // the button is held.
  pressIdle(COPY_SRC_TRACK);
  check([] { EXPECT_EQ(copySelections().copySrcTrack, 1) << "the track fields do not change in pattern mode"; });
  shot("copy_pattern_segment_dialog.png");
  press(DIALOG_CANCEL);
  closed();
  check([] { EXPECT_EQ(events(0, 1).size(), 4u); });
  finish();
  EXPECT_EQ(run(), 0);
}

// Runs three dialogs in a row on one track. They share the event condition, so the kind, data and
// channel limits set for the delete are still there when the transform opens.
TEST_F(FunctionDialogsGui, DeleteKeepAndTransformShowTheirOwnControlsAndApply) {
  const std::vector<ChainEvent> track = {noteOn(T, 0, 60, 100), controller(T + 1, 0, 0, 5), controller(T + 2, 0, 7, 90),
                                         controller(T + 3, 15, 7, 80), noteOff(T + 50, 0, 60)};
  song([track] { installTrack(0, 0, track); });
  openDialog(2105, "Delete Events");
  check([] {
    EXPECT_EQ(items(DELETE_KIND).size(), 11u);
    EXPECT_EQ(items(DELETE_PART_USE), (std::vector<std::string>{"OFF", "Part Delete"}));
    EXPECT_FALSE(dialog()->control(RESULT_KIND)->isVisible());
    EXPECT_TRUE(dialog()->control(LENGTH_TEST)->isVisible());
  });
  pressIdle(DELETE_DATA1_LOW);  // "All Events" uses no data byte
  check([] { EXPECT_EQ(eventCondition().data1Low, 0); });
  choose(DELETE_KIND, KIND_CONTROL);
  check([] { EXPECT_EQ(eventCondition().kindLow, 0xB0); });
  // The limits are built up so that just one controller matches: a low data limit of 1 spares
  // controller 0 at T + 1, and a high channel of 14 spares the event on channel 15 at T + 3. Only
  // the one at T + 2 is deleted.
  stepField(DELETE_DATA1_LOW, Qt::LeftButton, [] { return eventCondition().data1Low == 1; });
  stepField(DELETE_CHANNEL_HIGH, Qt::RightButton, [] { return eventCondition().channelHigh == 14; });
  stepField(DELETE_CHANNEL_LOW, Qt::LeftButton, [] { return eventCondition().channelLow == 1; });
  stepField(DELETE_CHANNEL_LOW, Qt::RightButton, [] { return eventCondition().channelLow == 0; });
  choose(LENGTH_TEST, LENGTH_SHORTER);
  check([] { EXPECT_EQ(noteLengthTest().lengthTest, LENGTH_SHORTER); });
  // Length is ignored again before OK, so the limit set next has no say in what is deleted.
  choose(LENGTH_TEST, LENGTH_IGNORE);
  stepField(LENGTH_LIMIT, Qt::LeftButton, [] { return noteLengthTest().lengthLimit == BAR; });
  stepField(DELETE_PART_LEFT, Qt::LeftButton, [] { return partLeft == T + BAR; });
  stepField(DELETE_PART_LEFT, Qt::RightButton, [] { return partLeft == T; });
  choose(DELETE_PART_USE, 1);
  shot("delete_events_dialog.png");
  press(DIALOG_OK);
  closed();
  check([] {
    // Controllers 1..127 on channels 1..15 between the part locators are gone.
    EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), controller(T + 1, 0, 0, 5),
                                                     controller(T + 3, 15, 7, 80), noteOff(T + 50, 0, 60)}));
    EXPECT_EQ(partUse, 1);
  });

  openDialog(2107, "Transform Events");
  check([] {
    EXPECT_EQ(items(DELETE_KIND).size(), 8u);
    EXPECT_EQ(items(DELETE_KIND).front(), "All Chan Events");
    // This list begins with "All Chan Events" and has no "All Events" entry, so an index here is
    // the kind less one.
    EXPECT_EQ(combo(DELETE_KIND)->currentIndex(), KIND_CONTROL - 1) << "the kind is kept";
    EXPECT_EQ(items(DELETE_PART_USE).back(), "Part Transform");
    EXPECT_FALSE(dialog()->control(LENGTH_TEST)->isVisible());
    EXPECT_TRUE(dialog()->control(RESULT_KIND)->isVisible());
    EXPECT_EQ(combo(RESULT_KIND)->currentIndex(), KIND_NOTE - 1);
  });
  choose(RESULT_KIND, KIND_CONTROL - 1);
  // The result fields can go below 0, and a negative number is not a literal byte: -1 in the
  // second data field leaves the value as it was, and -2 in the first takes the event's value as
  // its number.
  stepField(RESULT_CHANNEL, Qt::LeftButton, [] { return transformSettings().resultChannel == 0; });
  stepField(RESULT_DATA1, Qt::RightButton, [] { return transformSettings().resultData1 == -2; });
  stepField(RESULT_DATA2, Qt::LeftButton, [] { return transformSettings().resultData2 == 0; });
  stepField(RESULT_DATA2, Qt::RightButton, [] { return transformSettings().resultData2 == -1; });
  stepField(PROCESS_OP1, Qt::RightButton, [] { return transformSettings().processOp1 == OP_PERCENT; });
  stepField(PROCESS_OP1, Qt::LeftButton, [] { return transformSettings().processOp1 == OP_ADD; });
  // Adding 0 and subtracting 0 leave both bytes alone, so the expected events show the effect of
  // the result fields only.
  stepField(PROCESS_VALUE1, Qt::LeftButton, [] { return transformSettings().processValue1 == 0; });
  stepField(PROCESS_OP2, Qt::LeftButton, [] { return transformSettings().processOp2 == OP_SUBTRACT; });
  stepField(PROCESS_VALUE2, Qt::LeftButton, [] { return transformSettings().processValue2 == 0; });
  // Widens the limits left by the delete, so that controller 0 and channel 15 match this time.
  // Controller 0 with value 5 becomes controller 5 with value 5, and controller 7 with value 80 on
  // channel 15 becomes controller 80 with value 80 on channel 0.
  stepField(DELETE_DATA1_LOW, Qt::RightButton, [] { return eventCondition().data1Low == 0; });
  stepField(DELETE_CHANNEL_HIGH, Qt::LeftButton, [] { return eventCondition().channelHigh == 15; });
  choose(DELETE_PART_USE, 0);
  shot("transform_events_dialog.png");
  // The transform is followed by the track check, which asks first.
  check([this] { windowing.expectBox("Check track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok); });
  press(DELETE_DO_IT);
  // DO IT keeps the dialog open. Each controller takes its value as number (-2-), on channel 1.
  step([] { return events(0, 0).size() == 4 && events(0, 0)[1] == controller(T + 1, 0, 5, 5); });
  // The dialog must still be up after DO IT; CANCEL then closes it, and the transformed events
  // have to remain.
  check([] { EXPECT_NE(dialog(), nullptr); });
  press(DIALOG_CANCEL);
  closed();
  check([] {
    EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), controller(T + 1, 0, 5, 5),
                                                     controller(T + 3, 0, 80, 80), noteOff(T + 50, 0, 60)}));
  });

  openDialog(2106, "Keep Events");
  check([] { EXPECT_EQ(items(DELETE_PART_USE).back(), "Part Keep"); });
  shot("keep_events_dialog.png");
  // Filled by a step while the dialog is open, so the comparison after CANCEL is with the track as
  // it was at that moment and not at queueing time.
  const auto kept = std::make_shared<std::vector<ChainEvent>>();
  check([kept] { *kept = events(0, 0); });
  press(DIALOG_CANCEL);
  closed();
  check([kept] { EXPECT_EQ(events(0, 0), *kept) << "Cancel applies nothing"; });
  finish();
  EXPECT_EQ(run(), 0);
}

}  // namespace
