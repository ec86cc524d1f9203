// What vlmtool's song commands share: song memory set up as the program's start sets it up (the
// engine library's initialisation, the tempo and signature tracks, the song structure), without
// MIDI devices and cleaned up when the session ends; the command line's paths; and loading and
// saving the song file they name.
#pragma once

#include <string>

#include "engine/pool.h"

class SongSession {
 public:
  SongSession() = default;
  SongSession(const SongSession&) = delete;
  SongSession& operator=(const SongSession&) = delete;
  ~SongSession();
  // False when the engine library refused to start (its message has been shown). The pool has
  // `poolBlocks` blocks: the largest takes any song.
  bool open(int poolBlocks = MAX_POOL_BLOCKS);

 private:
  bool opened_ = false;
};

// Whether the file at `path` can be opened for reading; when not, prints why ("vlmtool: PATH:
// No such file or directory"). Commands check their input files with it before anything starts.
bool inputFileOpens(const std::string& path);
// Prints "vlmtool: PATH: " and the system's reason for the file operation that failed last; false
// when no reason was recorded (nothing was printed).
bool reportFileError(const std::string& path);

// A pattern (a track) as the command line names it, counted from 1 as the user sees them, into
// `pattern` (`track`), counted from 0; false, after printing why, for anything else.
bool parsePatternNumber(const char* text, int& pattern);
bool parseTrackNumber(const char* text, int& track);

// Puts `path` into filePath for a load without dialog.
void setSongPath(const std::string& path);

// Loads the song file at `path` without a dialog; false, after a message, when it was not loaded.
bool loadSongFile(const std::string& path);
// Saves the song through the save dialog, which takes `path`; false, after a message, when it
// was not written (a question answered No included).
bool saveSongFile(const std::string& path);
