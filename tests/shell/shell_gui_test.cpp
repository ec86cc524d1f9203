// The program on the real Qt backend (offscreen), its boxes and dialogs answered by the scripted
// windowing backend, its clock injected: start-up, the About box, the close question, the
// settings file across two starts, and the start-up failures.
//
// The program runs its own message loop; a test drives it through steps run by a 1 ms timer
// inside whatever loop is running (the program's or a modal dialog's), each step waiting for a
// state before it acts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "files/settings_file.h"
#include "files/song_file.h"
#include "model/name_tables.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "platform/multimedia/posted_messages.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/qt/qt_dialog.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "engine/devices.h"
#include "shell/about_box.h"
#include "shell/commands.h"
#include "shell/device_entries.h"
#include "shell/program_state.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "tests/platform/jack_server.h"
#include "tests/support/scripted_windowing.h"
#include "editors/define_mixer_control.h"
#include "editors/mixer.h"
#include "views/layout_units.h"
#include "views/upper_area.h"
#include "tests/shell/shell_gui_fixture.h"

// The engine library's initialisation as the program links it, with a code the test can force:
// the program's answer to an error is what is tested, whatever the library's cause would be.
namespace {
std::int16_t forcedInitCode = 0;
}  // namespace

extern "C" std::int16_t INIT_FUNC_IN_DLL() {
  if (forcedInitCode != 0) return forcedInitCode;
  using Init = std::int16_t (*)();
  static const Init library = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "INIT_FUNC_IN_DLL"));
  return library != nullptr ? library() : std::int16_t{1};
}

// The system's font configuration library keeps a few blocks to the end of the process, which the
// leak checker of the sanitizer build would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

TEST_F(ShellGui, StartsWithoutADefaultSongAsUntitledAndEndsOnNo) {
  std::string freeEvents;
  step([&] {
    if (runningAboutBox() == nullptr) return false;
    auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    if (auto* label = qobject_cast<QLabel*>(dialog->control(ABOUT_FREE_EVENTS)))
      freeEvents = label->text().toStdString();
    EXPECT_EQ(freeEvents, std::to_string(static_cast<long>(engineState().freeChunks) * 32));
    EXPECT_NE(freeEvents, "0") << "the pool has free chunks after the start";
    return true;
  });
  passAboutBox();
  step([&] {
    EXPECT_EQ(windowTitle(), "Velmora - UNTITLED.SNG");
    EXPECT_EQ(songFileName, "UNTITLED.SNG");
    EXPECT_EQ(zoomProgram, 2) << "a 1024-pixel screen chooses zoom program 2";
    for (int command : {1101, 1201, 2101, 3206})
      EXPECT_EQ(window->menuItemEnabled(command), commandBuilt(command)) << "a command without its handler is grayed";
    EXPECT_TRUE(window->menuItemEnabled(1120));
    EXPECT_TRUE(window->menuItemChecked(3311)) << "double clicks are allowed by default";
    EXPECT_TRUE(window->menuItemChecked(3312));
    EXPECT_FALSE(window->menuItemChecked(3309));
    EXPECT_EQ(window->menus().item(101)->text().toStdString(), programName(0));
    EXPECT_EQ(window->menus().item(228)->text().toStdString(), programName(127));
    EXPECT_TRUE(window->hasTimer(1));
    const QImage shot = window->screenshot();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(VLM_SCREENSHOT_PATH));
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(access((dir + "/VELMORA.SET").c_str(), F_OK), 0) << "the settings are written at the close";
}

TEST_F(ShellGui, TheAboutBoxClosesItselfOnceFiveSecondsHavePassed) {
  int ticksAtStep = 0;
  step([&] {
    if (runningAboutBox() == nullptr) return false;
    expectMidiSetupMessage();
    now += ABOUT_AUTO_CLOSE_MS - 1;
    ticksAtStep = runningAboutBox()->ticks();
    return true;
  });
  step([&] {
    // Three ticks of the box's timer at 4999 ms: it stays.
    const AboutBox* box = runningAboutBox();
    EXPECT_NE(box, nullptr) << "closed before five seconds";
    if (box == nullptr) return true;
    if (box->ticks() < ticksAtStep + 3) return false;
    now += 1;
    return true;
  });
  step([] { return runningAboutBox() == nullptr; });
  step([&] {
    EXPECT_EQ(aboutAutoClose, 0) << "the box closed itself with OK";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

TEST_F(ShellGui, TheCloseQuestionKeepsTheProgramOnCancelAndOnACancelledSave) {
  passAboutBox();
  step([&] {
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::Cancel);
    window->close();
    EXPECT_FALSE(window->isDestroyed()) << "Cancel";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::Yes);
    windowing.expectSaveDialog(std::nullopt);
    window->close();
    EXPECT_FALSE(window->isDestroyed()) << "Yes, then the save dialog cancelled";
    EXPECT_NE(access((dir + "/VELMORA.SET").c_str(), F_OK), 0) << "nothing written yet";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    window->close();
    EXPECT_TRUE(window->isDestroyed()) << "No";
    return true;
  });
  EXPECT_EQ(run(), 0);
}

TEST_F(ShellGui, EngineMessagesAndScrollingReachTheWindow) {
  passAboutBox();
  step([&] {
    windowing.expectBox("Error 10!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    EXPECT_TRUE(postMessage(1, MSG_ERROR, 10, 0));
    return true;
  });
  step([&] { return windowing.allConsumed(); });
  step([&] {
    engineState().currentTrack = 0;
    auto* bar = window->findChild<QScrollBar*>();
    EXPECT_NE(bar, nullptr);
    if (bar != nullptr) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    return true;
  });
  step([&] { return window->vScrollPosition() == 8; });
  step([&] {
    EXPECT_EQ(engineState().currentTrack, 8) << "the current track stays among the visible ones";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

TEST_F(ShellGui, ASongSavedAsDefaultIsLoadedAtTheNextStart) {
  passAboutBox();
  step([&] {
    songSettings().songTempo = 9000;
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::Yes);
    windowing.expectSaveDialog(dir + "/DEFAULT.SNG");
    window->close();
    EXPECT_TRUE(window->isDestroyed());
    return true;
  });
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(access((dir + "/DEFAULT.SNG").c_str(), F_OK), 0);

  songSettings().songTempo = 12000;
  passAboutBox();
  step([&] {
    EXPECT_EQ(windowTitle(), "Velmora - DEFAULT.SNG");
    EXPECT_EQ(songFileName, "DEFAULT.SNG");
    EXPECT_EQ(songSettings().songTempo, 9000);
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

TEST_F(ShellGui, AMidiFileOnTheCommandLineIsImportedAndOfferedAsASong) {
  const unsigned char tune[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // format 0, one track, 96 per quarter
      'M', 'T', 'r', 'k', 0, 0, 0, 12,                    //
      0x00, 0x90, 60, 100,                                // note on at 0
      0x60, 0x80, 60, 64,                                 // note off a quarter later
      0x00, 0xFF, 0x2F, 0x00,                             // end of track
  };
  FILE* f = std::fopen((dir + "/tune.mid").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(tune, 1, sizeof tune, f);
  std::fclose(f);
  passAboutBox();
  step([&] {
    EXPECT_EQ(windowTitle(), "Velmora - tune.mid");
    EXPECT_EQ(songFileName, "tune.SNG");
    EXPECT_EQ(trackRecord(engineState().currentPattern, 0).hasData, 1) << "the track was imported";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(dir + "/tune.mid"), 0);
}

TEST_F(ShellGui, ASongOnTheCommandLineThatIsNoSongStartsUntitled) {
  {
    FILE* f = std::fopen((dir + "/lyrics.KAR").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("MThd", f);
    std::fclose(f);
  }
  passAboutBox();
  step([&] {
    EXPECT_EQ(windowTitle(), "Velmora - UNTITLED.SNG");
    // Ctrl+O opens the song dialog (cancelled here); Ctrl+Q quits through the close question.
    windowing.expectOpenDialog(std::nullopt);
    pressKey(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_FALSE(window->isDestroyed());
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    pressKey(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(window->isDestroyed());
    return true;
  });
  EXPECT_EQ(run(dir + "/lyrics.KAR"), 0);
}

TEST_F(ShellGui, TheSettingsWrittenAtTheCloseComeBackAtTheNextStart) {
  fontMetrics = TextMetrics{16, 7, 0};
  passAboutBox();
  step([&] {
    window->menus().item(3228)->trigger();  // zoom program 0: 640 x 480, centred on 1024 x 768
    EXPECT_EQ(zoomProgram, 0);
    const Rect zoomed = window->windowRect();
    EXPECT_EQ(zoomed.left, 192);
    EXPECT_EQ(zoomed.top, 144);
    EXPECT_EQ(zoomed.right - zoomed.left, 640);
    EXPECT_EQ(zoomed.bottom - zoomed.top, 480);
    window->moveWindow(50, 60, 900, 700);
    window->menus().item(3228)->trigger();  // the active program: nothing moves
    EXPECT_EQ(window->windowRect().left, 50);
    window->menus().item(3311)->trigger();  // double clicks off
    window->menus().item(3312)->trigger();  // remembered paths off: dialogs open in the current directory
    EXPECT_FALSE(rememberPaths());
    addRecentFile("/music/third.SNG");
    addRecentFile("/music/second.mid");
    addRecentFile("/music/first.SNG");
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    window->close();
    return true;
  });
  EXPECT_EQ(run(), 0);

  resetWindowingState();
  zoomProgram = -1;
  passAboutBox();
  step([&] {
    const Rect r = window->windowRect();
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 700);
    EXPECT_EQ(zoomProgram, 0);
    EXPECT_EQ(unitW, 8) << "average width 7 + 1";
    EXPECT_EQ(unitH, 16);
    EXPECT_FALSE(window->menuItemChecked(3311));
    EXPECT_FALSE(preferences().allowDoubleClicks);
    // resetWindowingState turned the flag on again: off comes from the file.
    EXPECT_FALSE(window->menuItemChecked(3312));
    EXPECT_FALSE(rememberPaths());
    EXPECT_EQ(recentCount(), 3);
    if (recentCount() == 3) {
      EXPECT_EQ(recentFiles().path(0), "/music/first.SNG");
      EXPECT_EQ(recentFiles().path(1), "/music/second.mid");
      EXPECT_EQ(recentFiles().path(2), "/music/third.SNG");
    }
    QAction* top = window->menus().item(3801);
    EXPECT_NE(top, nullptr);
    if (top != nullptr) {
      EXPECT_EQ(top->text().toStdString(), "&1  /music/first.SNG");
    }
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

TEST_F(ShellGui, DevicesRememberedByNameAreOpenedWhereTheyStandToday) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
  const auto startWith = [&](const char* nameA, int entryB, const char* nameB) {
    SettingsImage stored;
    stored.deviceA = 1;
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_A], nameA);
    stored.deviceB = static_cast<std::int16_t>(entryB);
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_B], nameB);
    stored.deviceIn = 1;
    std::strcpy(stored.deviceNames[SETTINGS_DEVICE_IN], "Loopback In 1");
    ASSERT_TRUE(writeSettingsFile((dir + "/VELMORA.SET").c_str(), stored));
  };
  const auto written = [&] {
    SettingsImage image;
    EXPECT_TRUE(readSettingsFile((dir + "/VELMORA.SET").c_str(), image));
    return image;
  };

  // Yesterday port A was the second output and port B the first; today they are listed the
  // other way round.
  startWith("Loopback Out 2", 2, "Loopback Out 1");
  passAboutBox();
  step([&] {
    const EngineState& s = engineState();
    EXPECT_EQ(+s.deviceA, 2) << "Loopback Out 2, where it stands today";
    EXPECT_NE(+s.hMidiOutA, 0);
    EXPECT_EQ(+s.deviceB, 1);
    EXPECT_NE(+s.hMidiOutB, 0);
    EXPECT_EQ(+s.deviceMissing, 0) << "no setup message";
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
  SettingsImage after = written();
  EXPECT_EQ(after.deviceA, 2);
  EXPECT_STREQ(after.deviceNames[SETTINGS_DEVICE_A], "Loopback Out 2");
  EXPECT_STREQ(after.deviceNames[SETTINGS_DEVICE_B], "Loopback Out 1");
  EXPECT_STREQ(after.deviceNames[SETTINGS_DEVICE_IN], "Loopback In 1");

  // Port A's device is gone: it counts as missing, with the setup message, and its name is kept
  // for the day it comes back.
  resetWindowingState();
  startWith("Loopback Out 9", 1, "Loopback Out 1");
  passAboutBox();
  step([&] {
    const EngineState& s = engineState();
    EXPECT_EQ(+s.deviceA, 3) << "beyond the list: a device that could not be opened";
    EXPECT_EQ(+s.hMidiOutA, 0);
    EXPECT_NE(+s.deviceMissing, 0);
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
  after = written();
  EXPECT_STREQ(after.deviceNames[SETTINGS_DEVICE_A], "Loopback Out 9");
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
}

TEST_F(ShellGui, TheFirstStartPlaysOnTheBuiltInSynthWithoutTheSetupMessage) {
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
  // The synthesizer sounds through the desktop's audio: here a JACK server of the test's own.
  JackServer server(48000, 256);
  ASSERT_TRUE(server.running());
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  bool synthListed = false;
  for (const std::string& name : deviceEntryNames(DeviceDirection::Output)) synthListed |= name == "Built-in GM Synth";
  if (!synthListed) GTEST_SKIP() << "no built-in synth on this machine (no General MIDI SoundFont)";
  ASSERT_NE(access((dir + "/VELMORA.SET").c_str(), F_OK), 0) << "no settings file: the first start";
  step([&] {
    if (runningAboutBox() == nullptr) return false;
    EXPECT_EQ(+engineState().deviceMissing, 0) << "no MIDI setup message follows";
    return true;
  });
  step([this] {
    now += ABOUT_AUTO_CLOSE_MS + 10;
    return true;
  });
  step([] { return runningAboutBox() == nullptr; });
  step([&] {
    const EngineState& s = engineState();
    EXPECT_EQ(deviceEntryName(s.outNames, s.outNameCount, OUT_NAME_RECORD, s.deviceA), "Built-in GM Synth");
    EXPECT_NE(+s.hMidiOutA, 0);
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
  unsetenv("JACK_DEFAULT_SERVER");
}

TEST_F(ShellGui, ASecondProgramIsRefused) {
  // The lock as another running program holds it.
  const int other = open((dir + "/velmora.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  windowing.expectBox("VELMORA is already running!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  bool windowMade = false;
  afterEngine = [&] { windowMade = true; };
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(windowMade);
  close(other);
}

TEST_F(ShellGui, EngineErrorsEndTheStartWithTheirMessages) {
  struct Case {
    int code;
    const char* text;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      // The library itself fails: no timer capabilities.
      {7, "Error 7\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!",
       [] { setLoopbackTimerCapsFailure(true); }},
      {8, "Error 8\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!",
       [] { setLoopbackTimerStartFailure(true); }},
      // The input name table cannot be had (no switch of the library reaches that far).
      {6, "Error 6\nCan't allocate memory!", [] { forcedInitCode = 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    c.arrange();
    windowing.expectBox(c.text, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    bool windowMade = false;
    afterEngine = [&] { windowMade = true; };
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(windowMade);
    windowing.checkAllConsumed();
    forcedInitCode = 0;
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
  }
}

TEST_F(ShellGui, WithoutTimerOneRetryTriesAgainAndCancelEndsTheStart) {
  qtTimerRefusals() = 2;
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel, BoxAnswer::Retry);
  windowing.expectBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel, BoxAnswer::Cancel);
  EXPECT_EQ(run(), 0);
  windowing.checkAllConsumed();
}


// The mixer in the program: the "Mixer" button opens it in the upper area with its four buttons,
// a held click on a channel's "Grp" square groups it, Store and Recall go through their buttons,
// "Define..." runs its dialog, J reopens and "OK" closes it. The screenshot shows the mixer.
TEST_F(ShellGui, TheMixerOpensInTheUpperAreaAndItsButtonsAndSquaresWork) {
  fontMetrics = TextMetrics{16, 7, 0};
  bool leftHeld = false;
  afterEngine = [&] { window->setKeyStateOverride([&](std::uint16_t key) { return key == 1 && leftHeld; }); };
  auto pressAt = [&](int id, QEvent::Type type) {
    Rect r{};
    ASSERT_TRUE(findFieldRect(mixerFields(), id, r)) << id;
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QCursor::setPos(window->clientWidget()->mapToGlobal(at));
    QMouseEvent e(type, QPointF(at), QPointF(window->clientWidget()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->clientWidget(), &e);
  };
  // A push button of the main window by its caption, clicked as the mouse would.
  auto clickButton = [&](const char* caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == caption && b->isVisible()) {
        b->click();
        return true;
      }
    ADD_FAILURE() << "no button " << caption;
    return false;
  };
  passAboutBox();
  step([&] {
    EXPECT_TRUE(window->menuItemEnabled(3228));
    clickButton("Mixer");
    EXPECT_EQ(mixerActive, 1);
    EXPECT_EQ(mainViewActive, 0);
    EXPECT_FALSE(window->menuItemEnabled(3228)) << "the zoom programs are grayed while the mixer is shown";
    EXPECT_TRUE(window->findChild<QScrollBar*>()->isHidden()) << "the track list's scroll bar goes";
    engineState().mixer[0].group[2] = 0;
    pressAt(MIXER_GROUP_IDS + 2, QEvent::MouseButtonPress);
    leftHeld = true;
    now += 20;
    return true;
  });
  step([&] {
    now += 20;
    return engineState().mixer[0].group[2] == 1;
  });
  // The square's click waits for the release inside the program's mouse poll, which draws on
  // the window the while: the window paints what opening the mixer invalidated only after it.
  int ticksAfterRelease = 0;
  step([&] {
    leftHeld = false;
    pressAt(MIXER_GROUP_IDS + 2, QEvent::MouseButtonRelease);
    return true;
  });
  step([&] {
    now += 20;
    return ++ticksAfterRelease > 3;
  });
  step([&] {
    engineState().mixer[0].param[MIX_VOLUME].mixSecond[4] = 77;
    clickButton("Store");
    EXPECT_EQ(songSettings().mixerSnapshots[0][4], 77);
    EXPECT_EQ(songSettings().mixerSnapshots[0][96 + 2], 1);
    engineState().mixer[0].param[MIX_VOLUME].mixSecond[4] = 10;
    clickButton("Recall");
    EXPECT_EQ(engineState().mixer[0].param[MIX_VOLUME].mixSecond[4], 77);
    return true;
  });
  step([&] {
    now += 100;
    const QImage shot = window->screenshot();
    EXPECT_TRUE(shot.save(VLM_MIXER_SCREENSHOT_PATH));
    clickButton("OK");
    EXPECT_EQ(mixerActive, 0);
    EXPECT_EQ(mainViewActive, 1);
    EXPECT_TRUE(window->menuItemEnabled(3228));
    EXPECT_FALSE(window->findChild<QScrollBar*>()->isHidden());
    pressKey(Qt::Key_J, Qt::NoModifier);
    EXPECT_EQ(mixerActive, 1) << "J opens the mixer";
    clickButton("OK");
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  EXPECT_EQ(run(), 0);
}

}  // namespace
