// The mixer as a view of the main window's upper area: what opening and closing it change in
// the main window, and the seam (views/upper_area.h) through which the main window hands it its
// paint, clicks, double clicks, keys and timer tick.
//
// Program thread only, with the main window's drawing context current.
#pragma once

#include "views/upper_area.h"

// The mixer's seam, installed once at window creation (setMixerView); builds the field list
// for the current units first.
UpperView mixerUpperView();

// The mixer's commands while it is shown: "OK" 5677 closes it, "Store", "Recall" and "Define..."
// (5678..5680), and the General MIDI pop-up's programs 101..228. False for any other command.
bool mixerViewCommand(int command);
bool isMixerViewCommand(int command);

// The port the mixer shows, for the recording (a recording in the mixer must use it).
int mixerPortShown();
