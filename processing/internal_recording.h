// Internal recording: everything the engine sends to one port is fed back into the input path
// and recorded into the current track like incoming MIDI. MIDI thru, the reset on stop and the
// metronome are off meanwhile, so that nothing but the played tracks reaches the recorded port;
// switching it off gives them back the values they had when it was switched on.
//
// The switch is the engine's internalRecPort (0 off, 1 port A, 2 port B); the choice of port and
// the dialog's check box are the program's, for the program run. Program thread only.
#pragma once

// The port the dialog chose: 1 = "Channel A1 - A16", 2 = "Channel B1 - B16" (1 at start).
extern int internalRecChoice;
// The check box "Enable Internal Recording" as last confirmed (0 at start).
extern int internalRecEnabled;

// Switches internal recording on with port internalRecChoice (saving MIDI thru, the reset on
// stop and the click, then switching them off), moves it to that port when it is on already, or
// switches it off (their saved values back, internalRecEnabled 0). Off when off does nothing.
void setInternalRecording(bool enable);

// The program's start: choice 1, not enabled, nothing saved (tests).
void resetInternalRecording();
