// The commands that open the settings and processing dialogs of dialogs/: MIDI / Memory Setup
// (3101), Overall Settings (3201), Quantize Settings (3202), Internal Recording (3205) and the
// Note Pad (3207), for the command table.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> dialogCommands();
