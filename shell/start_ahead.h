// What the program's start does beside Qt's own start-up (the application object connecting to
// the display and loading its platform plugin, tens of milliseconds): JACK is asked for the
// device lists, and the built-in synth's synthesizer is made meanwhile when the settings in the
// start directory choose the synth, or when there are none (a first start plays on it). Made before the application object, kept for
// the program's run; what no open took goes with it.
#pragma once

class StartAhead {
 public:
  StartAhead();
  ~StartAhead();
  StartAhead(const StartAhead&) = delete;
  StartAhead& operator=(const StartAhead&) = delete;
};
