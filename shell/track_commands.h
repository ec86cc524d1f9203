// The menu commands of the track functions: modify, freeze, note lengths, push, mirror, reverse,
// the checks, mixdown, the remixes, insert and delete measures.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> trackCommands();
