// "MIDI / Memory Setup" (DIALOG_MIDI_SETUP): the devices of port A, port B and the input, the
// channels of each port that follow the General MIDI sound set, the event memory for the next
// start and the timer interval.
//
// OK takes effect at once: both ports and the input are closed and opened again on the chosen
// entries with the engine library's own callbacks, the input's 16 buffers queued again, the
// timer replaced when its interval changed and, with the mixer shown, its program row redrawn. The memory only
// takes effect at the next start. CANCEL changes nothing. Program thread.
#pragma once

#include <string>

#include "views/dialog_support.h"
#include "views/window_host.h"

class MidiSetupDialog : public DialogProcedure {
 public:
  explicit MidiSetupDialog(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;

  // The two spin fields' values as they stand (tests read them).
  int memoryValue() const { return memory_; }
  int timerValue() const { return timer_; }

 private:
  void accept(DialogWindow& dialog);
  void close(DialogWindow& dialog, int result);

  WindowHost& host_;
  DialogValueFields values_;
  int memory_ = 0;
  int timer_ = 0;
};

// The memory field's text: ten times the pool blocks in three characters, then ".000"
// (thousands of events).
std::string memoryFieldText(int blocks);
// The most pool blocks the memory field offers: 50, or the free blocks when there are no more.
int memoryFieldLimit();

// Runs the dialog from its zoom-patched template.
void runMidiSetup(WindowHost& host);

inline constexpr int TIMER_INTERVAL_MAX = 20;
inline constexpr int MEMORY_BLOCKS_MAX = 50;
