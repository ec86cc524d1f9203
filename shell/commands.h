// The command table and its dispatcher: every command number the menus, the pop-up menus, the
// accelerator table, the recent-file entries and the push buttons send, the guard the dispatcher
// applies before the command's handler, and the handler once it is built. A command without a
// handler is grayed in the menus and its accelerator does nothing; a command number outside the
// table is nobody's and is refused (dispatchCommand returns 0).
//
// Hooking in a module's commands (one line in a shared file):
//   1. Write the handlers in a file of your own, each of the form
//          void loadPatternCommand(CommandTarget& target, int command);
//      and list them in a table of your own:
//          constexpr CommandHandlerEntry PATTERN_FILE_COMMANDS[] = {
//              {1107, 1107, loadPatternCommand},
//              {1108, 1108, savePatternCommand},
//          };
//          std::span<const CommandHandlerEntry> patternFileCommands() { return PATTERN_FILE_COMMANDS; }
//      `first`..`last` is a range of commands one handler serves (the recent files 3801..3808);
//      `built`, when given, says per command whether the handler can run now (left out: always).
//   2. Add one line to installCommandHandlers() in shell/command_setup.cpp:
//          registerCommandHandlers(patternFileCommands());
//   Do not test `recording` or release the thru notes for a command marked (R) or (S) below:
//   the dispatcher has done it before the handler runs. Everything else a command does (its
//   questions, stopping the transport, the repaint) is the handler's.
//
// Order in which a command is handled: the view buttons 5201..5209 first; then the shown view's
// own commands (the editor's or the mixer's `command` entry, views/upper_area.h); then the table.
//
// Program thread only; the main window's drawing context is current while a handler runs.
#pragma once

#include <cstdint>
#include <span>

#include "views/window_host.h"

// What a handler needs from the main window beyond the host.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual WindowHost& host() = 0;
  virtual void sendClose() = 0;           // WM_CLOSE to the main window
  virtual void recentFilesChanged() = 0;  // the File menu's recent-file entries are built again
};

using CommandHandler = void (*)(CommandTarget& target, int command);

struct CommandHandlerEntry {
  std::uint16_t first;
  std::uint16_t last;
  CommandHandler handler;
  bool (*built)(int command) = nullptr;
};

// Guards of the table (a bit set).
inline constexpr std::uint8_t GUARD_RECORDING = 1;  // (R): refused while `recording` is set
inline constexpr std::uint8_t GUARD_THRU = 2;       // (S): the MIDI thru notes are released first

// The guards of a command of the table; false for a number the table does not know.
bool commandGuards(int command, std::uint8_t& guards);
// Every command number of the table, in table order (for tests and checks).
int commandCount();
int commandAt(int index);

// Adds a module's handlers. A command given twice keeps the first handler; false when an entry
// names a command outside the table or one that already has a handler (nothing of that entry
// is taken).
bool registerCommandHandlers(std::span<const CommandHandlerEntry> entries);
// Registers every module's handlers (shell/command_setup.cpp); runs once, at the first lookup.
void installCommandHandlers();
// Forgets every registered handler; with `reinstall` the next lookup registers every module's
// again, without it the table stays empty until something registers (tests).
void clearCommandHandlers(bool reinstall = true);

// Whether `command` has a handler that can run now (its own, or the editor's or the mixer's).
bool commandBuilt(int command);

// Enables the menu items of the table's built commands and grays the others: the menus are built
// before the views' seams, on which some of them depend. The editor's own commands are left to
// the editor, which enables them while it is shown.
void enableCommandItems(WindowHost& host);

// Handles a command; returns 1 when it was handled (a guard's refusal included), else 0.
int dispatchCommand(CommandTarget& target, int command);

// The Preferences menu's check marks from the settings (at window creation).
void checkPreferenceMarks(WindowHost& host);
