// What the program's start does beside Qt's own start-up (the application object connecting to
// the display and loading its platform plugin, tens of milliseconds): JACK is asked for the
// device lists, and the built-in synth's synthesizer is made meanwhile when the settings in the
// start directory choose the synth, or when there are none (a first start plays on it). Made before the application object, kept for
// the program's run; what no open took goes with it.
#pragma once

#include <thread>

class StartAhead {
 public:
  StartAhead();
  ~StartAhead();
  StartAhead(const StartAhead&) = delete;
  StartAhead& operator=(const StartAhead&) = delete;
};

// Once the application object exists: the font database (the machine's font configuration read
// and every font listed, several milliseconds) is filled on a thread while the program starts
// its engine and builds its menus. The window's first font waits for it where it is not done.
class FontsAhead {
 public:
  FontsAhead();
  ~FontsAhead();
  FontsAhead(const FontsAhead&) = delete;
  FontsAhead& operator=(const FontsAhead&) = delete;

 private:
  std::thread filler_;
};
