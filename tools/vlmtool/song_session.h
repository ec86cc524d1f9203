// Song memory for vlmtool's song commands, set up as the program's start sets it up (the engine
// library's initialisation, the tempo and signature tracks, the song structure), without MIDI
// devices. Cleaned up when the session ends.
#pragma once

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

// Puts `path` into filePath for a load without dialog; false, after printing why, when it does
// not fit.
bool setSongPath(const char* path);
