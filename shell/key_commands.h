// The keyboard commands: every key press the accelerator table did not take, in the view it acts
// in (the main view, the editor view, the mixer). The keys that repeat act on every press; all
// others, the function keys' position memory included, ignore auto-repeated presses.
//
// Shift, Ctrl and Alt are read from the host's key state. A letter acts only while Ctrl and Alt
// are up, and only without Shift when its Shift form is an accelerator (the accelerator would
// have taken it; it reaches here only when that command is grayed, as R does in the editor).
//
// Program thread; the main window's drawing context is current.
#pragma once

#include <cstdint>

#include "shell/commands.h"

// Returns true when the key was one of the keyboard commands of the shown view.
bool keyCommand(CommandTarget& target, std::uint16_t key, std::uint32_t keyData);
