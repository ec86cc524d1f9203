// The commands whose handlers exist so far, and their dispatch. Every other command's menu item
// is grayed (and its accelerator does nothing) until its handler is built.
#pragma once

#include "views/window_host.h"

// Whether `command` has a handler.
bool commandBuilt(int command);

// What a command needs from the window beyond the host.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual WindowHost& host() = 0;
  virtual void sendClose() = 0;  // WM_CLOSE to the main window
};

// Handles a built command; returns 1 when it was handled, else 0.
int dispatchCommand(CommandTarget& target, int command);

// The Preferences menu's check marks from the settings (at window creation).
void checkPreferenceMarks(WindowHost& host);
