// The transport panel (field 2 and its children): the six transport buttons, drop in / drop
// out, the song position counter, the real-time clock, the locators, the MIDI thru field with its
// meter; the song / pattern mode switch (field 15); the push buttons' modes (Cycle, Punch, Solo,
// Undo); winding by bars; and the buttons mirroring the engine when it stops by itself.
//
// Program thread only, with the main window's drawing context current where something is drawn.
// The engine's timer must run: the transport operations wait for its requests.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "views/panel_field.h"

// Program state of the transport.
extern std::int16_t soloOn;
extern std::int32_t pendingLocate;   // a song position entered while the engine runs
extern std::int16_t pendingLocateSet;
extern std::int32_t lastLocate;      // the last position set while stopped
extern std::int16_t leftLocatorChanged;
extern std::int16_t rewindHeld, forwardHeld;

// What the transport needs from the program around it (installed by the shell; empty entries do
// nothing): the song position typed or wound while the engine runs goes to the periodic poll,
// which stops, locates and resumes the engine; a left locator changed with cycle on has the poll
// rebuild the cycle restart data.
struct TransportLinks {
  void (*requestPositionChange)(Tick position) = nullptr;
  void (*cycleChanged)() = nullptr;
};
void setTransportLinks(const TransportLinks& links);

// The transport buttons' states: play = playing, stop = stoppedFlag, pause = !playing, and,
// unless recordFlag is -1 or the track editor is open, record and drop = recordFlag. A changed
// field is invalidated (not erased).
void setTransportButtons(int playing, int stoppedFlag, int recordFlag);

// Winds the song position by bars (direction +1 forward, -1 back; code 3 = ten bars from a bar
// line) through the signature in force; stopped: tickPos and lastLocate, running: pendingLocate.
// Returns the new position.
Tick windBars(int direction, int code);
// Moves the song position to `position` as winding does (stopped: tickPos and lastLocate,
// running: pendingLocate), shows it, and has a shown editor follow it (the function keys).
void moveSongPosition(Tick position);
// Sets both locators (the function keys' pairs): the locator display is repainted, and with
// cycle on the cycle's restart data follow the new left locator.
void setLocators(Tick left, Tick right);

// The step of a click on a position counter: the digit under x (measured from the field's right
// edge) chooses tick, sub-division, beat or bar; the signature is that in force at value +
// reference (strictly before it when stepping back).
Tick positionStep(Tick value, Tick reference, int rightEdge, int x);
// The same for the button code of a dialog's value field instead of the main window's.
Tick positionStep(Tick value, Tick reference, int rightEdge, int x, int code);
// A position field (3, 4, 5, the editor's 1014): entry 0 steps by positionStep, entry 1 opens the
// DoubleClickBox (14 characters, parsePosition with referenceTick); the result is limited to
// minimum..maximum and the field redrawn (entry 0) or invalidated with its caption (entry 1).
Tick editPositionField(int x, int fieldId, Tick value, Tick referenceTick, Tick maximum, Tick minimum, int entry);

// The click routing of the main window calls these (views/main_routing.h).
// Step 3: record (46), drop in / drop out (50), song / pattern mode (15). True when handled.
bool transportModeClick(const PanelField& hit, int code);
// Step 4: the counters 3, 4, 5 with the entry flag (true when the point was on one of them).
bool transportValueField(const PanelField& hit, int x, int y, int entry);
// Step 4, after the value fields: MIDI thru (43), play, stop, pause, forward, rewind.
bool transportButtonClick(const PanelField& hit, int code);

// The buttons' actions, also for keys and commands.
void playButton();
void stopButton();
void pauseButton();
void recordButton(int code);
void dropButton();
void toggleMidiThru();
void toggleSongMode();
// The push buttons' modes (commands 5206, 5207, 5203, 5208).
void toggleCycle();
void togglePunch();
void toggleSolo();
// Solo off through its command, when it is on (Clear Song).
void switchSoloOff();
// With Solo on only the current track of the layer being edited plays; without, all 48.
void applySoloEnables();
void undoButton();

// Drawing the panel's values (hooks of the field table and after a change).
void drawSongPositionField();
void drawLocatorField(int id);
void drawClockField();
void drawThruField();
void drawThruMeter(std::uint8_t activity, std::uint8_t level);

// What the periodic poll shows (the engine link's display hooks). The counters of a running
// transport are redrawn at most every RUNNING_DISPLAY_MS (25 times a second, more than the eye
// follows), and only when the position moved: redrawing them on every 10 ms poll cost the
// window most of its processor time while playing.
inline constexpr std::uint32_t RUNNING_DISPLAY_MS = 40;
void showPositionDisplays();
void showRunningPositionDisplays();
void showTransportPlaying();
void showTransportStopped();
void showRecordState();
// The main window's timer duty of the panel: the wind buttons drawn pressed while held.
void transportTick(int code);

// Back to the state at start (a new main window, tests).
void resetTransportPanel();
