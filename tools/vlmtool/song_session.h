// Song memory for vlmtool's song commands, set up as the program's start-up sets it up: the
// engine library's state record, the program's defaults, the library's initialisation, then the
// tempo and signature tracks and the song structure. Cleaned up when the session ends.
#pragma once

class SongSession {
 public:
  SongSession() = default;
  SongSession(const SongSession&) = delete;
  SongSession& operator=(const SongSession&) = delete;
  ~SongSession();
  // False, after printing why, when the song memory cannot be had.
  bool open();

 private:
  bool opened_ = false;
};

// Puts `path` into filePath for a load without dialog; false, after printing why, when it does
// not fit.
bool setSongPath(const char* path);
