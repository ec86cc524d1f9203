// The grid mode of the editor view: a piano roll with pitch running from left to right and time
// downwards, a keyboard strip above it, a controller lane to its right and one list row above
// the keyboard showing the current event.
//
// Drawing walks the track from the first visible event to the last visible tick, finding the
// first from the chunk where the last drawing's walk began (or from the track's start after any
// change), so its cost grows with what is on screen, not with the track. Nothing is redrawn while a mouse
// button is held over the grid: the tools draw inverted outlines only and leave their redraws
// to the editor tick.
#pragma once

#include <cstdint>

#include "editors/editor_frame.h"
#include "views/draw_context.h"

// Grid state kept for the program run (the song file keeps gridSplit, gridLane, the zooms, Snap
// and Hide Groove in the song settings).
extern int lowestPitch;         // default 48
extern Tick firstVisibleTick;   // grid ticks (track ticks + positionOffset)
extern std::uint8_t newNoteKind;      // 0x90
extern std::uint8_t newNoteVelocity;  // 64
extern Tick newNoteLength;            // 192

struct GridGeometry {
  int gridLeft, gridWidth;
  int split, splitX;  // note pane width; its last column
  int semitoneWidth, visibleSemitones;
  int areaTop;       // the list row
  int keyTop;        // the keyboard strip (2 unitH)
  int gridTop, gridBottom;
  int laneLeft, laneRight;  // the controller lane: splitX + 1 .. gridLeft + gridWidth
};

// unitW x zoom / 8, rounded up to an even number of pixels.
int semitoneWidthFor(int noteZoom);
// The geometry for field 1002's rectangle: gridSplit forced into width / 2 .. width (and stored
// so), lowestPitch lowered by octaves while the pane would show pitches above 127.
GridGeometry computeGridGeometry(const Rect& area);
// The geometry of the editor's field 1002 now.
GridGeometry gridGeometry();
Tick lastVisibleTick();

int pitchAtX(const GridGeometry& g, int x);
Tick tickAtY(const GridGeometry& g, int y);  // a track tick
int xOfPitch(const GridGeometry& g, int pitch);
int yOfTick(const GridGeometry& g, Tick trackTick);

// Draws the note grid (time lines, notes, lane, keyboard) with firstVisibleTick = tick, kept at
// or above positionOffset, into the current drawing context.
void redrawGrid(Tick tick);
// Scrolls the grid to a track tick unless it is visible (step input, showing the current event).
void gridShowTick(Tick trackTick);
// The step position field 1014 changed.
void gridStepPositionChanged();

// The "Select Notes" menu (commands 3217..3221) and the editor buttons of the grid.
void selectAllNotes();
void selectToggle();
void selectFollowing();
void selectEqualPitch();
void selectLowerSamePitch();
// "Qua" and "Deq": (de)quantizes the selected notes with 768 / editNoteLength.
void quantizeSelection(bool quantize);
// "Delete": the selected notes, or the current event alone.
void deleteSelection();
// The grid's commands (Select Notes, Qua, Deq, Delete, Snap, Hide Groove); 1 when handled.
int gridCommand(int id);

// The grid mode as the frame drives it (installed by installGridEditor).
EditorModeView& gridEditorView();
void installGridEditor();
// Back to the state of a fresh start (tests).
void resetGridEditor();
