// The File menu's commands that load and save: songs (1101, 1102), Standard MIDI Files (1105,
// 1106), patterns (1107, 1108), tracks (1109, 1110), the recent-file entries (3801 and up) and
// Clear Song (1201). They work on the current pattern and track. The command table refuses them
// while recording and, but for Clear Song, releases the thru notes first.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> fileCommands();
