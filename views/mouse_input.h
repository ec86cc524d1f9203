// How mouse input reaches a field: button messages only record state; a 10 ms poll decides
// when a click acts (at once, after the 250 ms double-click delay, or repeated after 150 ms) and
// hands it to the window's routing. Times are milliseconds of the host's clock.
#pragma once

#include <cstdint>

#include "views/window_host.h"

// Button state kept by the main window.
extern std::int16_t leftDown, rightDown;        // held
extern std::int16_t leftPressed, rightPressed;  // a press not yet acted on
extern std::int32_t leftPressTime, rightPressTime;
// The code of the step being dispatched (1 left, 2 right, 3 both, 0 none); handlers reset it to
// 0 after a change that must not repeat with the same code.
extern std::int16_t buttonState;
// The button that stepped last (mouseIncButton or mouseDecButton); 0 until one has.
extern std::int16_t lastStepButton;

inline constexpr std::int32_t DOUBLE_CLICK_DELAY_MS = 250;
inline constexpr std::int32_t REPEAT_DELAY_MS = 150;

// The buttons' directions are the song settings mouseIncButton and mouseDecButton; the double-click
// rule applies while the preference "Allow &Double Clicks" is on (model/song_settings.h).

// v + 1 for the increasing button, v - 1 for the decreasing one, v +/- 10 for both (in the
// direction of the button that stepped last), v unchanged otherwise.
int stepValue(int v, int code);

// The auto-repeat gate: open on the first call of a hold and once more than 150 ms have passed
// since it; code 0 ends the hold. The main window and the dialogs each have one.
struct RepeatGate {
  std::int16_t counter = 0;
  std::int32_t since = 0;
};
bool repeatGate(RepeatGate& gate, int code, std::int32_t now);
RepeatGate& mainRepeatGate();
RepeatGate& dialogRepeatGate();

// What the poll needs from the window it serves (the main window's routing is that of its
// field table).
class MouseRouting {
 public:
  virtual ~MouseRouting() = default;
  virtual bool isDoubleClickField(int x, int y) = 0;
  virtual void dispatchClick(int x, int y, int code) = 0;
  virtual void dispatchDoubleClick(int x, int y) = 0;
  // A left press that opens a pop-up menu at once (the quantize column) instead of being polled.
  virtual bool leftDownOpensMenu(int, int) { return false; }
  // The current view's timer duty; skipped while the entry box is open.
  virtual void viewTick(int code) = 0;
  virtual bool entryBoxOpen() = 0;
};

// Records a button message of the main window.
void mouseMessage(MouseRouting& routing, MouseMessage message, int x, int y, std::int32_t now);

// One tick of the poll (steps 1 to 4 of the mouse input).
void pollMouse(MouseRouting& routing, WindowHost& host);

// Waits until the left button is up, then clears all four button flags: a one-shot field acts
// once per press.
void waitButtonRelease(WindowHost& host);

// Back to the state at start (tests, and a new main window).
void resetMouseState();
