// The command table's handlers of the copy and filter dialogs: Copy Track (2102), Copy Pattern
// (2103), Delete / Keep / Transform Events (2105..2107), Copy Track Segment and Copy Pattern
// Segment (2111, 2112). Each handler refuses while recording itself (its refusal comes before
// its dialog, with the Part's icon).
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> functionDialogCommands();
