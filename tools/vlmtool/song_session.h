// What vlmtool's song commands share: song memory set up as the program's start sets it up (the
// engine library's initialisation, the tempo and signature tracks, the song structure), without
// MIDI devices and cleaned up when the session ends; the command line's paths; and loading and
// saving the song file they name.
#pragma once

#include <vector>

class SongSession {
 public:
  SongSession() = default;
  SongSession(const SongSession&) = delete;
  SongSession& operator=(const SongSession&) = delete;
  ~SongSession();
  // False when the engine library refused to start (its message has been shown).
  bool open();

 private:
  bool opened_ = false;
};

// The arguments that are not console options (--yes, --no, --answer=...), which are applied to
// the console backend as they are met.
std::vector<const char*> pathArguments(int argc, char** argv);

// A pattern as the command line names it, counted from 1 as the user sees them, into `pattern`
// (counted from 0); false, after printing why, for anything else.
bool parsePatternNumber(const char* text, int& pattern);

// Puts `path` into filePath for a load without dialog; false, after printing why, when it does
// not fit.
bool setSongPath(const char* path);

// Loads the song file at `path` without a dialog; false, after a message, when it was not loaded.
bool loadSongFile(const char* path);
// Saves the song through the save dialog, which takes `path`; false, after a message, when it
// was not written (a question answered No included).
bool saveSongFile(const char* path);
