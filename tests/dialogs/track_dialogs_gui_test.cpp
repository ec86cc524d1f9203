// The track functions' dialogs on the real window (Qt offscreen): each opened from its menu
// command; CANCEL leaves the track as it was, OK changes it as the dialog says. A screenshot of
// each dialog lands in the build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "processing/modify_track.h"
#include "processing/note_lengths.h"
#include "processing/part_locators.h"
#include "processing/push_track.h"
#include "processing/track_undo.h"
#include "processing/twelve_tone.h"
#include "model/time_base.h"
#include "resources/track_dialog_templates.h"
#include "tests/shell/shell_gui_fixture.h"
#include "tests/support/chain_builder.h"

// LeakSanitizer calls this hook, if it is built in, and ignores leaks whose call stack passes
// through libfontconfig.so. It needs C linkage and a place outside the unnamed namespace, or the
// runtime would not find it by name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr Tick T = SONG_START;
const char* const NO_UNDO = "This operation can't be undone!\nContinue?";

// A test is a script: the helpers queue steps, and run(), called in finish(), carries them out. A
// step that returns false is tried again later. Anything that must happen between two steps has to
// be a step itself, and lambdas capture by value because the helper has returned by the time they
// run.
class TrackDialogsGui : public ShellGui {
 protected:
  // Decodes the chain anew on each call, so a check sees the track as it is at that moment.
  static std::vector<ChainEvent> events() { return decodeChain(trackRecord(0, 0).firstEvent); }

  // The start of every test: the About box gone, a track in pattern 1, track 1, made current.
  void startWith(std::vector<ChainEvent> track) {
    passAboutBox();
    step([this, track] {
      installTrack(0, 0, track);
      engineState().currentPattern = 0;
      engineState().currentTrack = 0;
      return true;
    });
  }

  // The command from its menu item, once the step that triggers it has returned.
  void command(int id) {
    step([this, id] {
      QAction* item = window->menus().item(id);
      EXPECT_NE(item, nullptr);
      EXPECT_TRUE(item != nullptr && item->isEnabled()) << "command " << id;
      // A command that opens a modal dialog doesn't return until the dialog closes. Triggered
      // inside the step, it would hold up the steps that are to press the dialog's buttons; the
      // zero timer lets this step finish first. With the action as context, the timer is dropped
      // if the action is destroyed.
      if (item != nullptr) QTimer::singleShot(0, item, [item] { item->trigger(); });
      return true;
    });
  }

  // Waits for the dialog with that caption, then acts on it.
  void onDialog(const char* caption, std::function<void(QtDialog&)> act) {
    // The caption is kept as a bare pointer, so it must outlive the call, as a string literal
    // does.
    step([caption, act] {
      auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->windowTitle().toStdString() != caption) return false;
      act(*dialog);
      return true;
    });
    // Waits until no modal window is left, so the next step sees the command's result. The action
    // given must therefore close the dialog, or the script stops here.
    step([] { return QApplication::activeModalWidget() == nullptr; });
  }

  static void press(QtDialog& dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.control(id));
    ASSERT_NE(button, nullptr) << "control " << id;
    button->click();
  }

  // A left click in the middle of a control (a value field drawn over its frame).
  static void clickOn(QtDialog& dialog, int id) {
    QWidget* frame = dialog.control(id);
    ASSERT_NE(frame, nullptr) << "control " << id;
    // geometry() is relative to the parent widget, and the events go to the dialog itself, so the
    // point is right only for a direct child of the dialog.
    const QPointF at = QPointF(frame->geometry().center());
    QMouseEvent pressEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &pressEvent);
    // The buttons argument tells what is still held after the event: the left button at the press,
    // none at the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &release);
  }

  static void screenshot(QtDialog& dialog, const std::string& name) {
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(std::string(VLM_SCREENSHOT_DIR) + "/" + name + ".png")));
  }

  // Cancel first (nothing changes), then OK after `prepare` and `act`, then the check.
  void cancelThenOk(int id, const char* caption, std::function<void(QtDialog&)> act, std::function<void()> check) {
    // Shared, because one step fills it and a later one reads it, both after this function has
    // returned.
    auto before = std::make_shared<std::vector<ChainEvent>>();
    step([before] {
      *before = events();
      return true;
    });
    command(id);
    onDialog(caption, [caption](QtDialog& d) {
      screenshot(d, std::string("dialog_") + caption);
      press(d, DIALOG_CANCEL);
    });
    step([before] {
      EXPECT_EQ(events(), *before) << "CANCEL changes nothing";
      return true;
    });
    command(id);
    // OK is pressed here after `act`, so `act` must leave the dialog open.
    onDialog(caption, [act](QtDialog& d) {
      act(d);
      press(d, DIALOG_OK);
    });
    step([check] {
      check();
      return true;
    });
  }

  // Must be the last call of a test, since run() starts the script. The answer to the closing
  // question is queued before the close that asks it.
  void finish() {
    step([this] {
      windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
      return true;
    });
    closeWindow();
    EXPECT_EQ(run(), 0);
  }
};

TEST_F(TrackDialogsGui, MirrorTrack) {
  startWith({noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60)});
  // 2 * 64 - 60 = 68.
  cancelThenOk(2109, "Mirror Track", [](QtDialog& d) { EXPECT_FALSE(d.itemChecked(mirror_ids::EXCLUDE)); },
               [] { EXPECT_EQ(events()[0], noteOn(T, 0, 68, 100)) << "mirrored around 64"; });
  finish();
}

TEST_F(TrackDialogsGui, PushTrack) {
  startWith({noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60)});
  step([] {
    // The first member is `backward`, so the dialog opens on Forward. Choosing Backward moves the
    // note from T to T - 96, ahead of the song's start.
    pushSettings() = {false, 96};
    return true;
  });
  cancelThenOk(2104, "Push Track",
               [](QtDialog& d) {
                 EXPECT_TRUE(d.itemChecked(push_ids::FORWARD));
                 press(d, push_ids::BACKWARD);
               },
               [] {
                 EXPECT_TRUE(pushSettings().backward);
                 EXPECT_EQ(events()[0], noteOn(T - 96, 0, 60, 100));
               });
  finish();
}

TEST_F(TrackDialogsGui, ModifyTrackSwitchesOnWithAClick) {
  startWith({noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60)});
  step([] {
    modifySettings().transpose = 5;
    // Had the switch stayed on, the single click would turn it off and the note would remain 60
    // instead of becoming 60 + 5 = 65.
    modifySettings().transposeOn = true;  // Off again when the dialog opens
    return true;
  });
  cancelThenOk(2101, "Modify Track", [](QtDialog& d) { clickOn(d, modify_ids::TRANSPOSE_ON); },
               [] {
                 EXPECT_EQ(events()[0], noteOn(T, 0, 65, 100));
                 EXPECT_EQ(trackUndo().undoValid, 1);
               });
  finish();
}

TEST_F(TrackDialogsGui, ChangeNoteLengthOpensOnMinimumLength) {
  // Lengths of 20 and 200 ticks tell the two operations apart at 96: Minimum would lengthen only
  // the first, while Fixed also cuts the second, to end at T + 296.
  startWith({noteOn(T, 0, 60, 100), noteOff(T + 20, 0, 60), noteOn(T + 200, 0, 62, 100), noteOff(T + 400, 0, 62)});
  step([] {
    lengthSettings().value = 96;
    return true;
  });
  cancelThenOk(3104, "Change Note Length",
               [](QtDialog& d) {
                 EXPECT_TRUE(d.itemChecked(length_ids::MINIMUM));
                 press(d, length_ids::FIXED);
               },
               [] {
                 EXPECT_EQ(events(), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 96, 0, 60),
                                                              noteOn(T + 200, 0, 62, 100), noteOff(T + 296, 0, 62)}));
               });
  // Reopened after Fixed Length: Minimum Length again, and in force.
  command(3104);
  onDialog("Change Note Length", [](QtDialog& d) {
    EXPECT_TRUE(d.itemChecked(length_ids::MINIMUM));
    EXPECT_FALSE(d.itemChecked(length_ids::FIXED));
    press(d, DIALOG_CANCEL);
  });
  // The last OK used Fixed, and this time the dialog was cancelled, so opening it is enough to set
  // the operation back.
  step([] {
    EXPECT_EQ(lengthSettings().operation, LengthOperation::Minimum);
    return true;
  });
  finish();
}

TEST_F(TrackDialogsGui, InsertAndDeleteMeasures) {
  startWith({noteOn(T, 0, 60, 100), noteOff(T + 20, 0, 60), noteOn(T + 3072, 0, 62, 100), noteOff(T + 3100, 0, 62)});
  step([] {
    // The locators span 1536 - 768 = 768 ticks. Inserting moves the later note from T + 3072 to T
    // + 3840, and deleting brings it back, so the second half of the test depends on the first.
    partLeft = T + 768;
    partRight = T + 1536;
    return true;
  });
  cancelThenOk(3107, "INSERT MEASURES",
               [this](QtDialog& d) {
                 EXPECT_TRUE(d.itemChecked(measures_ids::ALL_TRACKS));
                 // Expected only in the OK pass, just before OK is pressed, because the CANCEL
                 // pass asks no such question.
                 windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
               },
               [] { EXPECT_EQ(events()[2], noteOn(T + 3072 + 768, 0, 62, 100)); });
  cancelThenOk(3108, "DELETE MEASURES",
               [this](QtDialog&) { windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes); },
               [] { EXPECT_EQ(events()[2], noteOn(T + 3072, 0, 62, 100)); });
  finish();
}

}  // namespace
