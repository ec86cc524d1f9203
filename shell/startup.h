// The program from its start to the end of its message loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "views/window_host.h"

class QtMainWindow;

struct StartOptions {
  std::string programFile;  // argv[0]: the help file lies beside it
  std::string commandLine;  // one optional path: a song to load or a MIDI file to import
  // Tests: the screen the window is laid out for, and a look at the window before it is created
  // (to inject a clock or font metrics) and once it runs.
  std::optional<Size> screenSize;
  std::function<void(QtMainWindow&)> beforeCreate;
  // Tests: answer boxes and dialogs with the windowing backend already installed, instead of
  // the Qt one.
  bool keepInstalledBackend = false;
};

// Start-up in order (single instance, settings, engine, window, timer), the message loop, and
// the exit code of the quit message; 0 after a start-up failure, which has shown its message.
// Needs a QApplication.
int runVelmora(const StartOptions& options);
