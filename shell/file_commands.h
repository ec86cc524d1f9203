// The File menu's commands that load and save: songs (1101, 1102), Standard MIDI Files (1105,
// 1106), patterns (1107, 1108), tracks (1109, 1110) and the recent-file entries (3801 and up).
// Each is refused while recording ("Can't do this while recording!") and first has the engine
// release the notes it passes through from MIDI input. They work on the current pattern and track.
#pragma once

#include "views/window_host.h"

// Whether `command` is one of them.
bool isFileCommand(int command);
// Runs it; false for any other command.
bool fileCommand(WindowHost& host, int command);
