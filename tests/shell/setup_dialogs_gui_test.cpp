// The settings dialogs in the running program on the Qt backend: opened by their keys, their
// real controls changed as a user changes them, OK and CANCEL clicked; on the virtual devices
// and on a JACK server of the test's own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <QListWidget>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "dialogs/internal_recording_dialog.h"
#include "dialogs/midi_setup.h"
#include "dialogs/note_pad.h"
#include "dialogs/process_tempo_track.h"
#include "dialogs/overall_settings.h"
#include "dialogs/quantize_settings.h"
#include "editors/editor_frame.h"
#include "engine/devices.h"
#include "files/settings_file.h"
#include "model/engine_requests.h"
#include "model/event_slot.h"
#include "model/song_settings.h"
#include "processing/internal_recording.h"
#include "shell/device_entries.h"
#include "tests/platform/jack_receiver.h"
#include "tests/platform/jack_server.h"
#include "tests/shell/shell_gui_fixture.h"

namespace {

// The note-ons that reached input `port` of a receiver: how many, and the last one's key (-1
// before any).
int noteOnCount(const JackMidiReceiver& r, int port) {
  // Each match adds 0 or 1. Masking with 0xF0 drops the channel, and a velocity of 0 does not
  // count, since MIDI uses such a note-on as a note-off: 90 3D 64 counts, 90 3D 00 does not.
  int n = 0;
  for (const JackMidiReceiver::Event& e : r.events())
    n += e.port == port && e.size >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0;
  return n;
}
// Uses the same note-on test as noteOnCount, but walks the whole list so that a later match
// overwrites an earlier one. Keys run from 0 to 127, so -1 never equals a key a caller polls for.
int lastNoteOn(const JackMidiReceiver& r, int port) {
  int key = -1;
  for (const JackMidiReceiver::Event& e : r.events())
    if (e.port == port && e.size >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0) key = e.bytes[1];
  return key;
}

// Drives the program through queued steps. A test body first lines up its steps; run() then works
// through them, trying a step again as long as it returns false. Whatever a step captures by
// reference must therefore live until run() has returned, and values the steps find can be used
// after it.
class SetupDialogsGui : public ShellGui {
 protected:
  // Settings with port A on the first virtual output, port B on the second, the input on the
  // first virtual input.
  void writeLoopbackSettings() {
    // Stores each device both as an entry number and as a name. Entry 0 stands for "No device", so
    // 1 is the first real device. The GM flags are set for every channel but index 9, which the
    // dialog lists as MIDI Channel 10.
    SettingsImage stored;
    stored.deviceA = 1;
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_A], "Loopback Out 1");
    stored.deviceB = 2;
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_B], "Loopback Out 2");
    stored.deviceIn = 1;
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_IN], "Loopback In 1");
    for (int ch = 0; ch < 16; ++ch) stored.gmFlags[0][ch] = ch == 9 ? 0 : 1;
    stored.memBlocksWanted = 2;
    stored.timerInterval = 6;
    ASSERT_TRUE(writeSettingsFile((dir + "/VELMORA.SET").c_str(), stored));
  }
  // Sends the key to the main window from outside the step, since the dialog it opens runs a
  // loop of its own.
  void pressLater(int key, Qt::KeyboardModifiers mods) {
    // The zero timer fires once control is back in the event loop, when this step has already
    // finished. Pressing the key directly would hold the step inside the dialog's loop, and the
    // steps meant to work on the dialog would not get their turn. With `window` as context the
    // call is dropped if the window is gone.
    step([this, key, mods] {
      QTimer::singleShot(0, window, [this, key, mods] { pressKey(key, mods); });
      return true;
    });
  }
  // Waits for the dialog of that caption, then runs `use` on it; then, unless it is to stay
  // open, waits until it has closed.
  void inDialog(const char* caption, std::function<void(QtDialog&)> use, bool staysOpen = false) {
    // A missing dialog or another caption returns false, so the step is tried again and `use` runs
    // once, on the right dialog. The caption is kept as a pointer until then, which suits string
    // literals but not a temporary's buffer.
    step([caption, use] {
      auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->windowTitle() != QString::fromUtf8(caption)) return false;
      use(*dialog);
      return true;
    });
    // With staysOpen the caller has to close the dialog in a later step and wait for that itself.
    if (staysOpen) return;
    step([] { return QApplication::activeModalWidget() == nullptr; });
    // The dialog's own loop ends once this tick is over; the command that ran it goes on then.
    step([ticks = 0]() mutable { return ++ticks > 1; });
  }
  // The cast gives null when the control is of another class, so a wrong id shows up as a null
  // pointer.
  static QComboBox* combo(QtDialog& d, int id) { return qobject_cast<QComboBox*>(d.control(id)); }
  static QListWidget* list(QtDialog& d, int id) { return qobject_cast<QListWidget*>(d.control(id)); }
  // For push buttons only; check boxes and radio buttons go through clickBox. A failed ASSERT
  // leaves this helper but not the calling test. QPushButton::click runs the connected handlers
  // before it returns, so any message box they open must be expected beforehand.
  static void click(QtDialog& d, int id) {
    auto* b = qobject_cast<QPushButton*>(d.control(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  static QStringList entries(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // save() returns false when the picture cannot be written, so a missing screenshot directory
  // fails the test.
  void screenshot(QtDialog& d, const char* name) {
    EXPECT_TRUE(d.grab().save(QString::fromUtf8(VLM_SCREENSHOT_DIR) + "/" + name));
  }
  // Casts to QAbstractButton, the common base of check boxes and radio buttons. click() toggles
  // and signals as a user's click does, where setChecked() would not emit clicked().
  static void clickBox(QtDialog& d, int id) {
    auto* b = qobject_cast<QAbstractButton*>(d.control(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  // Presses the left button with the pointer over a value item; released by releaseButton.
  static void pressOver(QtDialog& d, int id) {
    // geometry() is relative to the item's parent, so its centre is a point in the dialog's own
    // coordinates, and the event goes to the dialog instead of the item. The real pointer moves
    // there too, so that code reading it during the hold finds it over the item.
    const QPoint at = d.control(id)->geometry().center();
    QCursor::setPos(d.mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, d.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &press);
  }
  static void releaseButton(QtDialog& d, int id) {
    const QPoint at = d.control(id)->geometry().center();
    // In a Qt release event the list of held buttons no longer holds the one let go: the button is
    // Left, the held ones are NoButton. The press above passes Left for both.
    QMouseEvent release(QEvent::MouseButtonRelease, at, d.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&d, &release);
  }
  void endProgram() {
    // The answer is lined up in a step of its own ahead of closeWindow(), because the question has
    // to be expected before it appears. Answering No still lets the program end.
    step([this] {
      windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
      return true;
    });
    closeWindow();
  }
};

TEST_F(SetupDialogsGui, MidiSetupFromItsKeyReopensTheChosenVirtualDevicesAndCancelKeepsThem) {
  // The backend is chosen before the program runs and set back to system after run(), so that a
  // later test in this process does not inherit the virtual devices.
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  pressLater(Qt::Key_S, Qt::ShiftModifier);
  inDialog("MIDI / Memory Setup", [&](QtDialog& d) {
    QComboBox* portA = combo(d, MIDI_SETUP_PORT_A);
    QComboBox* portB = combo(d, MIDI_SETUP_PORT_B);
    QComboBox* input = combo(d, MIDI_SETUP_INPUT);
    QListWidget* gmA = list(d, MIDI_SETUP_GM_A);
    ASSERT_TRUE(portA && portB && input && gmA);
    // The entries start with "No device", so a list index equals the stored device number: deviceA
    // 1 shows as index 1, "Loopback Out 1".
    EXPECT_EQ(entries(portA), (QStringList{"No device", "Loopback Out 1", "Loopback Out 2"}));
    EXPECT_EQ(portA->currentIndex(), 1);
    EXPECT_EQ(portB->currentIndex(), 2);
    EXPECT_EQ(entries(input), (QStringList{"No device", "Loopback In 1"}));
    EXPECT_EQ(input->currentIndex(), 1);
    ASSERT_EQ(gmA->count(), 16);
    EXPECT_EQ(gmA->item(9)->text(), "MIDI Channel 10");
    EXPECT_FALSE(gmA->item(9)->isSelected());
    EXPECT_TRUE(gmA->item(0)->isSelected());
    screenshot(d, "midi_setup_dialog.png");
    // Four changes for OK to store: port A moves to the second output, port B is switched off, and
    // the GM marks of channels 1 and 10 are swapped around.
    portA->setCurrentIndex(2);
    portB->setCurrentIndex(0);
    gmA->item(0)->setSelected(false);
    gmA->item(9)->setSelected(true);
    click(d, DIALOG_OK);
  });
  step([&] {
    const EngineState& s = engineState();
    // The unary plus hands the macro a plain value read from the engine's field instead of the
    // field itself.
    EXPECT_EQ(+s.deviceA, 2);
    EXPECT_EQ(+s.deviceB, 0);
    EXPECT_EQ(+s.hMidiOutB, 0) << "No device closes port B";
    EXPECT_EQ(generalMidiFlags[0][0], 0);
    EXPECT_EQ(generalMidiFlags[0][9], 1);
    // The next note of port A reaches Loopback Out 2.
    clearLoopbackSent();
    // The order matters: old messages are cleared first, then the note is requested, and the
    // virtual clock moves on before either output is looked at.
    requestSingleMessage(0x90, 64, 90, 0);
    advanceLoopbackClock(30);
    EXPECT_TRUE(loopbackSent(0).empty());
    // Outputs are counted from 0 here, while device entries start at 1 after "No device": device 2
    // is output 1.
    const std::vector<LoopbackMessage> got = loopbackSent(1);
    EXPECT_FALSE(got.empty());
    // A short message is packed with the status in the low byte, then key and velocity: 0x90, 64
    // (0x40) and 90 (0x5A) give 0x5A4090.
    if (!got.empty()) EXPECT_EQ(got.front().shortMessage, 0x90u | 64 << 8 | 90 << 16);
    return true;
  });
  pressLater(Qt::Key_S, Qt::ShiftModifier);
  inDialog("MIDI / Memory Setup", [&](QtDialog& d) {
    EXPECT_EQ(combo(d, MIDI_SETUP_PORT_A)->currentIndex(), 2) << "the dialog shows the choice";
    EXPECT_FALSE(list(d, MIDI_SETUP_GM_A)->item(0)->isSelected());
    // Port, input and a GM mark are all changed before CANCEL, so the next step can tell that none
    // of them was taken over.
    combo(d, MIDI_SETUP_PORT_A)->setCurrentIndex(0);
    combo(d, MIDI_SETUP_INPUT)->setCurrentIndex(0);
    list(d, MIDI_SETUP_GM_A)->item(5)->setSelected(false);
    click(d, DIALOG_CANCEL);
  });
  step([&] {
    const EngineState& s = engineState();
    // Still 2, the choice of the first visit, and not the 1 from the settings file. The non-zero
    // handles show that port A and the input are open after CANCEL.
    EXPECT_EQ(+s.deviceA, 2);
    EXPECT_NE(+s.hMidiOutA, 0);
    EXPECT_EQ(+s.deviceIn, 1);
    EXPECT_NE(+s.hMidiIn, 0);
    EXPECT_EQ(generalMidiFlags[0][5], 1);
    return true;
  });
  endProgram();
  // The steps above were only queued; they run here. The settings file can be checked only
  // afterwards, as it is written when the program closes.
  EXPECT_EQ(run(), 0);
  // The close remembers the choice by name.
  SettingsImage after;
  ASSERT_TRUE(readSettingsFile((dir + "/VELMORA.SET").c_str(), after));
  EXPECT_EQ(after.deviceA, 2);
  EXPECT_STREQ(after.deviceNames[SETTINGS_DEVICE_A], "Loopback Out 2");
  EXPECT_EQ(after.gmFlags[0][0], 0);
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, TheMemoryFieldStopsAtTheFreeBlocksAndNoToTheQuestionKeepsTheDialogOpen) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  step([] {
    // The settings ask for 2 blocks, so a limit of 12 leaves the field ten steps of room. It is
    // set in a step, once the program is running.
    engineState().memBlocksFree = 12;
    return true;
  });
  const char* restart = "You must quit and restart VELMORA\nto get the requested amount of events!";
  const char* question = "Do you realy need that many events?";
  // Holds the left button over the memory field for 1.5 s of the dialog's timer (far more
  // steps than the field has room for), then releases it and clicks OK.
  const auto raiseMemoryAndOk = [&](BoxAnswer answer) {
    pressLater(Qt::Key_S, Qt::ShiftModifier);
    inDialog("MIDI / Memory Setup", [&](QtDialog& d) { pressOver(d, MIDI_SETUP_MEMORY); }, true);
    const auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    step([this, until, started = false]() mutable {
      // The deadline is taken on the first pass, not when the step is queued, because other steps
      // run in between. The program's clock `now` is pushed on by 200 at each pass while the real
      // 1.5 s go by.
      if (!started) *until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      started = true;
      now += 200;
      return std::chrono::steady_clock::now() > *until;
    });
    // `answer` is copied because it is a parameter of the helper, which has returned long before
    // this step runs. The two texts are locals of the test and may be captured by reference.
    step([&, answer] {
      auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return false;
      releaseButton(*d, MIDI_SETUP_MEMORY);
      // Both boxes are expected before the click, since OK brings them up while click() is still
      // running: first the restart notice, then the question.
      windowing.expectBox(restart, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
      windowing.expectBox(question, BoxIcon::Question, BoxButtons::YesNo, answer);
      click(*d, DIALOG_OK);
      return true;
    });
  };
  raiseMemoryAndOk(BoxAnswer::No);
  step([&] {
    // Checked with EXPECT and an if, not ASSERT, so that the step still returns true when the
    // dialog is missing.
    auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
    EXPECT_NE(d, nullptr) << "No leaves the dialog open";
    EXPECT_EQ(+engineState().memBlocksWanted, 2) << "and stores nothing";
    if (d != nullptr) {
      screenshot(*d, "midi_setup_memory_at_free_blocks.png");
      // The dialog has to go before the second round, which sends its key to the main window
      // again.
      click(*d, DIALOG_CANCEL);
    }
    return true;
  });
  step([] { return QApplication::activeModalWidget() == nullptr; });
  raiseMemoryAndOk(BoxAnswer::Yes);
  step([] { return QApplication::activeModalWidget() == nullptr; });
  step([] {
    EXPECT_EQ(+engineState().memBlocksWanted, 12) << "the field stopped at the 12 free blocks";
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  SettingsImage after;
  ASSERT_TRUE(readSettingsFile((dir + "/VELMORA.SET").c_str(), after));
  EXPECT_EQ(after.memBlocksWanted, 12) << "kept for the next start";
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, OverallSettingsFromItsKeyTakeTheFilterAtOnceAndTheTransposeListsOnOk) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  step([] {
    // Known starting values, set while the program runs, so that each change made in the dialog
    // shows: the filter and remap go from 0 to 1, the click note from 37 to 38.
    EngineState& s = engineState();
    s.filterNotes = 0;
    s.remapOn = 0;
    s.clickNote = 37;
    for (auto& f : s.noTransposeA) f = 0;
    return true;
  });
  pressLater(Qt::Key_V, Qt::NoModifier);
  inDialog("Overall Settings", [&](QtDialog& d) {
    auto* transposeA = list(d, OVERALL_NO_TRANSPOSE_A_ITEM);
    ASSERT_NE(transposeA, nullptr);
    ASSERT_EQ(transposeA->count(), 16);
    // With this choice the left button raises a value, which the click note's hold below depends
    // on.
    EXPECT_TRUE(qobject_cast<QRadioButton*>(d.control(OVERALL_LEFT_INCREASES_ITEM))->isChecked());
    // 620 is the box that switches the engine's note filter; the engine is checked while the
    // dialog is still open.
    clickBox(d, 620);
    EXPECT_EQ(+engineState().filterNotes, 1) << "at once";
    clickBox(d, OVERALL_REMAP_ON_ITEM);
    transposeA->item(3)->setSelected(true);
    // The click note stepped with the left button held over its field.
    pressOver(d, OVERALL_CLICK_NOTE_ITEM);
  }, true);
  // Passes repeat until the held field has gone from 37 to 38; the next step then lets the button
  // go.
  step([this] {
    now += 400;  // the dialog's timer steps the held field
    return engineState().clickNote == 38;
  });
  step([&] {
    auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return false;
    releaseButton(*d, OVERALL_CLICK_NOTE_ITEM);
    d->grab().save(QString::fromUtf8(VLM_SCREENSHOT_DIR) + "/overall_settings_dialog.png");
    click(*d, DIALOG_CANCEL);
    return true;
  });
  step([] { return QApplication::activeModalWidget() == nullptr; });
  step([] {
    const EngineState& s = engineState();
    // CANCEL separates two kinds of items: filter and remap went straight to the engine and stay,
    // while the no-transpose list is read on OK and is dropped.
    EXPECT_EQ(+s.filterNotes, 1) << "CANCEL keeps the filter";
    EXPECT_EQ(+s.remapOn, 1);
    EXPECT_EQ(+s.noTransposeA[3], 0) << "but not the list";
    return true;
  });
  pressLater(Qt::Key_V, Qt::NoModifier);
  inDialog("Overall Settings", [&](QtDialog& d) {
    EXPECT_TRUE(qobject_cast<QCheckBox*>(d.control(620))->isChecked());
    // Channel 4 has to be selected again, because the first visit's selection was lost with
    // CANCEL.
    list(d, OVERALL_NO_TRANSPOSE_A_ITEM)->item(3)->setSelected(true);
    list(d, OVERALL_NO_TRANSPOSE_B_ITEM)->item(15)->setSelected(true);
    clickBox(d, OVERALL_RIGHT_INCREASES_ITEM);
    click(d, DIALOG_OK);
  });
  step([] {
    const EngineState& s = engineState();
    EXPECT_EQ(+s.noTransposeA[3], 1);
    EXPECT_EQ(+s.noTransposeB[15], 1);
    // 1 stands for the left button and 2 for the right, so choosing "right increases" turns
    // mouseIncButton from 1 to 2.
    EXPECT_EQ(songSettings().mouseIncButton, 2);
    songSettings().mouseIncButton = 1;  // back as the other tests of this program expect it
    songSettings().mouseDecButton = 2;
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, QuantizeSettingsFromItsKeySetTheMethodAtOnce) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  pressLater(Qt::Key_U, Qt::ShiftModifier);
  inDialog("Quantize Settings", [&](QtDialog& d) {
    EXPECT_TRUE(qobject_cast<QRadioButton*>(d.control(QUANT_TIGHT_ITEM))->isChecked());
    clickBox(d, QUANT_SMART_ITEM);
    EXPECT_EQ(preferences().quantizeMode, QuantizeMode::Smart);
    EXPECT_FALSE(qobject_cast<QRadioButton*>(d.control(QUANT_TIGHT_ITEM))->isChecked()) << "one method at a time";
    screenshot(d, "quantize_settings_dialog.png");
    // Sent straight to the dialog, so it arrives whether or not the window has the focus. inDialog
    // then waits for Escape to have closed it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
  });
  step([] {
    EXPECT_EQ(preferences().quantizeMode, QuantizeMode::Smart) << "Escape undoes nothing";
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  // The preferences outlive the program's run, so the method is put back for the tests that
  // follow.
  preferences().quantizeMode = QuantizeMode::Tight;
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, InternalRecordingFromItsKeySwitchesThruAndTheClickOffAndBackOn) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  // The recording state is kept outside the program's run, so it is cleared before the test and
  // again after it.
  resetInternalRecording();
  passAboutBox();
  step([this] {
    EngineState& s = engineState();
    // Thru, click and the metronome's menu mark 3301 all start switched on; otherwise neither the
    // switching off nor the return to the old state would show.
    s.midiThru = 1;
    s.clickOn = 1;
    window->menus().check(3301, true);
    return true;
  });
  pressLater(Qt::Key_I, Qt::NoModifier);
  inDialog("Internal Recording", [&](QtDialog& d) {
    EXPECT_FALSE(qobject_cast<QCheckBox*>(d.control(INTERNAL_REC_ENABLE_ITEM))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(d.control(INTERNAL_REC_PORT_A_ITEM))->isChecked());
    clickBox(d, INTERNAL_REC_ENABLE_ITEM);
    clickBox(d, INTERNAL_REC_PORT_B_ITEM);
    screenshot(d, "internal_recording_dialog.png");
    click(d, DIALOG_OK);
  });
  step([this] {
    const EngineState& s = engineState();
    // Port B is stored as 2, and 0 means internal recording is off, as the second visit shows.
    EXPECT_EQ(+s.internalRecPort, 2);
    EXPECT_EQ(+s.midiThru, 0);
    EXPECT_EQ(+s.clickOn, 0);
    EXPECT_FALSE(window->menus().checked(3301)) << "the metronome's check mark follows";
    return true;
  });
  pressLater(Qt::Key_I, Qt::NoModifier);
  inDialog("Internal Recording", [&](QtDialog& d) {
    EXPECT_TRUE(qobject_cast<QCheckBox*>(d.control(INTERNAL_REC_ENABLE_ITEM))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(d.control(INTERNAL_REC_PORT_B_ITEM))->isChecked());
    clickBox(d, INTERNAL_REC_ENABLE_ITEM);
    click(d, DIALOG_OK);
  });
  step([this] {
    const EngineState& s = engineState();
    EXPECT_EQ(+s.internalRecPort, 0);
    // Clearing the enable box brings thru, click and menu mark back without the test touching
    // them.
    EXPECT_EQ(+s.midiThru, 1);
    EXPECT_EQ(+s.clickOn, 1);
    EXPECT_TRUE(window->menus().checked(3301));
    // With cycle on the command is refused.
    engineState().cycle = 1;
    windowing.expectBox("Can't do this in Cycle mode!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    return true;
  });
  pressLater(Qt::Key_I, Qt::NoModifier);
  step([this] {
    // Waits until the refusal box has really been shown. No dialog is looked for, and cycle mode
    // is switched off before the program is closed.
    if (!windowing.allConsumed()) return false;
    engineState().cycle = 0;
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  resetInternalRecording();
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, TheNotePadFromItsKeyKeepsAtMost199CharactersAndCancelKeepsTheOldText) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  step([] {
    std::strcpy(songSettings().notePadText, "Intro: 8 bars");
    return true;
  });
  pressLater(Qt::Key_N, Qt::ShiftModifier);
  inDialog("Note Pad", [&](QtDialog& d) {
    auto* edit = qobject_cast<QPlainTextEdit*>(d.control(NOTE_PAD_TEXT_ITEM));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "Intro: 8 bars");
    // A Qt widget has the focus only inside the active window, so the check is waived when the
    // window system has not activated the dialog.
    EXPECT_TRUE(edit->hasFocus() || !d.isActiveWindow()) << "the text has the focus";
    edit->setPlainText(QString(250, QLatin1Char('z')));
    EXPECT_EQ(edit->toPlainText().size(), 200) << "the field takes 200 characters";
    click(d, DIALOG_CANCEL);
  });
  step([] {
    EXPECT_STREQ(songSettings().notePadText, "Intro: 8 bars");
    return true;
  });
  pressLater(Qt::Key_N, Qt::ShiftModifier);
  inDialog("Note Pad", [&](QtDialog& d) {
    auto* edit = qobject_cast<QPlainTextEdit*>(d.control(NOTE_PAD_TEXT_ITEM));
    // The two lines take 14 and 28 characters with their line breaks, so the whole text of 242 is
    // longer than both the field and the stored text.
    edit->setPlainText(QStringLiteral("Intro: 8 bars\nVerse: the bass enters on 3\n") + QString(200, QLatin1Char('-')));
    screenshot(d, "note_pad_dialog.png");
    click(d, DIALOG_OK);
  });
  step([] {
    const std::string expected = std::string("Intro: 8 bars\nVerse: the bass enters on 3\n") + std::string(200, '-');
    // One character less than the field's 200 is stored: the 42 characters of the two lines and
    // 157 of the dashes make 199. Wrapping the buffer in std::string compares text, not pointers.
    EXPECT_EQ(std::string(songSettings().notePadText), expected.substr(0, 199));
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, ProcessFromTheTempoEditorScalesTheTempoTrackFromItsOwnOkAndUndoTakesItBack) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  writeLoopbackSettings();
  passAboutBox();
  step([this] {
    // Set explicitly, because holding the left button must raise the percentage and not lower it.
    songSettings().mouseIncButton = 1;  // "Left button increases"
    songSettings().mouseDecButton = 2;
    pressKey(Qt::Key_T, Qt::ShiftModifier);  // the tempo track editor
    return true;
  });
  // "Process..." is one of its buttons; its dialog runs a loop of its own.
  step([this] {
    // The button is looked for again at each pass until the tempo editor has created it.
    // CMD_CHANGE_EVENT is absent from this editor's buttons.
    QPushButton* process = window->pushButton(CMD_PROCESS);
    if (process == nullptr) return false;
    EXPECT_EQ(process->text(), "Process...");
    EXPECT_EQ(window->pushButton(CMD_CHANGE_EVENT), nullptr);
    QTimer::singleShot(0, process, &QPushButton::click);
    return true;
  });
  inDialog("Process Tempo Track", [&](QtDialog& d) {
    // A new song's tempo track holds one event of 120 (-79 % .. 108 %).
    pressOver(d, TEMPO_PERCENT_ITEM);
  }, true);
  // The dialog's timer steps the percentage while the button is held, once the clock moved on.
  step([this, ticks = 0]() mutable {
    // True on the 21st pass, after the clock has moved on by 21 * 200 = 4200.
    now += 200;
    return ++ticks > 20;
  });
  step([&] {
    auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return false;
    releaseButton(*d, TEMPO_PERCENT_ITEM);
    screenshot(*d, "process_tempo_track_dialog.png");
    // This dialog has an OK id of its own, so DIALOG_OK is not used here.
    click(*d, TEMPO_PERCENT_OK);
    return true;
  });
  step([] { return QApplication::activeModalWidget() == nullptr; });
  // inDialog was told that the dialog stays open and skipped its closing waits, so they are made
  // here: the command carries on after its dialog has closed, and the tempo track is read only
  // then.
  step([ticks = 0]() mutable { return ++ticks > 1; });
  step([this] {
    const FarPtr first = engineState().tempoTrack.firstEvent;
    EXPECT_GT(getByte0(first), 120) << "the held left button raised every tempo";
    // The upper end of the percentage keeps within the bound: 120 raised by 108 % is 249.6.
    EXPECT_LE(getByte0(first), 250);
    pressKey(Qt::Key_Backspace, Qt::AltModifier);  // Undo
    return true;
  });
  // Leaves three passes for the undo to be carried out before the event is read again.
  step([ticks = 0]() mutable { return ++ticks > 2; });
  step([] {
    EXPECT_EQ(getByte0(engineState().tempoTrack.firstEvent), 120) << "undo in the tempo editor";
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(SetupDialogsGui, APortChosenInMidiSetupOnJackReceivesTheNextNoteAndIsFoundByNameAfterARestart) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
  JackServer server(48000, 256);
  ASSERT_TRUE(server.running());
  // JACK clients that name no server connect to the one in this variable. It must be set before
  // the program opens its devices, and is removed at the end of the test.
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  const std::string two = "JACK: vlm_setup_receiver:two";
  SettingsImage nothingChosen;
  // With all three devices at 0 the program starts without a port, so a note can reach the
  // receiver only through the choice made in the dialog.
  nothingChosen.deviceA = nothingChosen.deviceB = nothingChosen.deviceIn = 0;
  ASSERT_TRUE(writeSettingsFile((dir + "/VELMORA.SET").c_str(), nothingChosen));
  // Waits (on the real clock) until port `i` of `r` received note `key`.
  const auto noteArrives = [this](JackMidiReceiver& r, int i, int key) {
    step([key] {
      requestSingleMessage(0x90, static_cast<std::uint8_t>(key), 100, 0);
      return true;
    });
    const auto until = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now() +
                                                                              std::chrono::seconds(5));
    // Polls for the key after a single request. When the time is up the failure is recorded and
    // the step still returns true, so the remaining steps can close the program instead of waiting
    // for ever. The receiver is held by reference and has to outlive run().
    step([&r, i, key, until] {
      if (lastNoteOn(r, i) == key) return true;
      if (std::chrono::steady_clock::now() < *until) return false;
      ADD_FAILURE() << "note " << key << " did not reach port " << i;
      return true;
    });
  };

  // Declared outside the block because the second half of the test compares it; a step fills it
  // during the first run().
  std::int16_t chosenEntry = 0;
  {
    // The block ends this receiver before the second one is made. JACK client names are unique on
    // a server, and the stored device name contains this one.
    JackMidiReceiver receiver(server, "vlm_setup_receiver", {"one", "two"});
    ASSERT_TRUE(receiver.ready());
    passAboutBox();
    pressLater(Qt::Key_S, Qt::ShiftModifier);
    inDialog("MIDI / Memory Setup", [&](QtDialog& d) {
      QComboBox* portA = combo(d, MIDI_SETUP_PORT_A);
      const int entry = portA->findText(QString::fromStdString(two));
      // findText gives -1 for a missing text and entry 0 is "No device", so only a value above 0
      // is a real port.
      ASSERT_GT(entry, 0) << "the receiver's port is listed";
      portA->setCurrentIndex(entry);
      chosenEntry = static_cast<std::int16_t>(entry);
      click(d, DIALOG_OK);
    });
    noteArrives(receiver, 1, 61);
    // Queued after the wait for port "two", so an empty port "one" means the note went elsewhere
    // and not that it is still on its way.
    step([&] {
      EXPECT_EQ(noteOnCount(receiver, 0), 0) << "nothing on the port not chosen";
      return true;
    });
    endProgram();
    EXPECT_EQ(run(), 0);
  }

  // The next day the receiver's ports come up the other way round: the name finds "two" at its
  // new place in the list.
  resetWindowingState();
  JackMidiReceiver receiver(server, "vlm_setup_receiver", {"two", "one"});
  ASSERT_TRUE(receiver.ready());
  const std::vector<std::string> today = deviceEntryNames(DeviceDirection::Output);
  // Without a changed order the stored number alone would find the port, and the test would prove
  // nothing about the name.
  ASSERT_NE(entryNamed(today, two), chosenEntry) << "the ports' order changed";
  passAboutBox();
  // Port "two" is index 0 of the new receiver. No dialog is opened this time: the device has to
  // come from the settings file.
  noteArrives(receiver, 0, 62);
  step([&] {
    EXPECT_EQ(+engineState().deviceA, entryNamed(today, two));
    EXPECT_EQ(noteOnCount(receiver, 1), 0) << "nothing on \"one\", which now stands where \"two\" stood";
    return true;
  });
  endProgram();
  EXPECT_EQ(run(), 0);
  unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace
