// A song with unsaved changes at an end that asks nothing (a signal) is kept in a recovery file:
// beside the song's file, or in the settings folder for a song that has none, named after the
// song with "-recovered" before its extension. The song's own file is never written.
#pragma once

#include <string>

// The recovery file of the current song.
std::string recoveryFilePath();

// Saves the song to its recovery file when it differs from its file (a song without a file: from
// a new song) and names the file on stderr in one line; unchanged, nothing is written. Compares
// against a new song by clearing this one: run it last, at the end.
void saveRecoveryFile();
