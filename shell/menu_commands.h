// The menu commands the shell itself handles: Quit, About, the view buttons and the editor
// commands that send them, Undo from Alt+Backspace, Freeze Quantize, Full Volume, the
// synchronisation, the window sizes and zoom programs, the Preferences toggles and the track
// quantize pop-up. Registered in the command table like every other module's.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> menuCommands();

// The Preferences menu's check marks from the settings, and the synchronisation's from
// `extSync` (at window creation).
void checkPreferenceMarks(WindowHost& host);
