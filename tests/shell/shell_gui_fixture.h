// The program on the real Qt backend (offscreen) for the GUI tests, its boxes and dialogs
// answered by the scripted windowing backend, its clock injected.
//
// The program runs its own message loop; a test drives it through steps run by a 1 ms timer
// inside whatever loop is running (the program's or a modal dialog's), each step waiting for a
// state before it acts.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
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
#include "shell/about_box.h"
#include "shell/program_state.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "tests/support/scripted_windowing.h"
#include "views/layout_units.h"

inline QApplication& application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_shell_gui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: it must outlive every static of the program's libraries.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

const char* const CLOSE_QUESTION = "Do you want to save your song before closing?";
const char* const MIDI_SETUP = "Choose MIDI Setup from the Options menu to set up your MIDI interface!";

class ShellGui : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    char pattern[] = "/tmp/vlm_shell_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_NE(getcwd(previousDir, sizeof previousDir), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setInstanceLockPath((dir + "/velmora.lock").c_str());
    qtTimerRefusals() = 0;
  }
  void TearDown() override {
    setInstanceLockPath(nullptr);
    qtTimerRefusals() = 0;
    EXPECT_EQ(chdir(previousDir), 0);
    QDir(QString::fromStdString(dir)).removeRecursively();
  }

  // A step runs on every tick of the driver until it returns true.
  void step(std::function<bool()> s) { steps.push_back(std::move(s)); }

  // The box that follows the About box when the engine found no MIDI device chosen.
  void expectMidiSetupMessage() {
    if (sharedLoad(&engineState().deviceMissing) != 0)
      windowing.expectBox(MIDI_SETUP, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  }
  // Waits for the About box, moves the clock past its five seconds and waits until it is gone.
  void passAboutBox() {
    step([this] {
      if (runningAboutBox() == nullptr) return false;
      expectMidiSetupMessage();
      return true;
    });
    step([this] {
      now += ABOUT_AUTO_CLOSE_MS + 10;
      return true;
    });
    step([] { return runningAboutBox() == nullptr; });
  }
  void pressKey(int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(window->clientWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(window->clientWidget(), &release);
  }
  void closeWindow() {
    step([this] {
      window->close();
      return true;
    });
  }

  // Runs the program with the queued steps; returns its exit code. The window is seen through
  // `window` while it runs.
  int run(std::string commandLine = {}) {
    StartOptions options;
    options.programFile = dir + "/velmora";
    options.commandLine = std::move(commandLine);
    options.screenSize = screen;
    options.keepInstalledBackend = true;
    options.beforeCreate = [this](QtMainWindow& w) {
      window = &w;
      w.setClock([this] { return now; });
      if (fontMetrics) w.setWindowFontMetricsOverride(fontMetrics);
      if (afterEngine) afterEngine();
    };
    QTimer driver;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (++ticks > 10000) {  // a step that never comes true: end the program rather than hang
        ADD_FAILURE() << "the program did not reach the state a step waits for";
        driver.stop();
        if (QWidget* modal = QApplication::activeModalWidget())
          if (auto* d = qobject_cast<QDialog*>(modal)) d->done(2);
        if (window != nullptr) window->destroyWindow();
        return;
      }
      while (!steps.empty() && steps.front()()) steps.pop_front();
    });
    driver.start(1);
    const int code = runVelmora(options);
    driver.stop();
    EXPECT_TRUE(steps.empty()) << steps.size() << " steps were not reached";
    steps.clear();
    window = nullptr;
    return code;
  }

  ScriptedWindowing windowing;
  std::string dir;
  char previousDir[4096] = {};
  std::deque<std::function<bool()>> steps;
  QtMainWindow* window = nullptr;
  std::int32_t now = 100000;
  Size screen{1024, 768};
  std::optional<TextMetrics> fontMetrics;
  std::function<void()> afterEngine;
};

