// "&Tempo Track Editor\tShift+T" (3203) and "&Signature Track Editor\tShift+W" (3204): the event
// list on the tempo or the signature track. Registered in the command table.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> trackEditorCommands();
