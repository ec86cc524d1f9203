// Measuring the units, creating the fonts and changing the zoom program.
#pragma once

#include "views/window_host.h"

// Steps 1 and 2 of the units: the zoom program (chosen by screen width while it is -1), the units
// from the window font, then the four fonts (the previous set deleted first).
void setUpUnitsAndFonts(WindowHost& host);

// "&Default Window Size / Position": the zoom program's screen size, centred on the screen, an
// edge that comes out below -3 placed at -4.
void applyDefaultWindowSize(WindowHost& host);

// The views that are laid out in units register how to destroy their child windows and how to
// build their field trees and child windows again; both run on a zoom change, in that order
// around the new units.
struct ViewLayout {
  void (*destroyChildWindows)();
  void (*build)();
};
void setViewLayout(const ViewLayout& layout);

// A zoom command for `row` 0..5: nothing when it is the current program; otherwise the new units,
// fonts and layout, the default window size, and the whole window invalidated and erased.
// Returns whether anything changed.
bool changeZoomProgram(WindowHost& host, int row);
