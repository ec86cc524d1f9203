// The arrangement panel: the song-mode arrangement list around the current song position (nine
// rows, row 1 the current entry) with its "Bar", "Pat" and "Name" columns, the "Position Length",
// "Pre Start" and "Trsp" fields of the current entry, the song position arrows, "Del" and "Ins",
// the strip that mutes tracks per song position, and the parallel pattern's mute.
//
// Program thread only; draws into the current drawing context and finds its rectangles through
// the main field tree (panel_tree.h).
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "views/draw_context.h"
#include "views/main_field_table.h"

inline constexpr int ARRANGEMENT_ROWS = 9;

// The dropMask last drawn in the mute strip.
extern std::int32_t drawnMuteMask;

// Installs the arrangement panel's table in the main window (views/list_panels.h).
void installArrangementListPanel();

// Row r (0..8) of the list under client y, -1 outside.
int arrangementRowAt(int y);
// The entry row r shows: songPosition + r - 1 (may lie outside 0..31).
int entryOfRow(int row);
Rect arrangementCell(int fieldId, int row);

// Draws the list around `position` with the current entry's fields. Releases the MIDI thru notes
// first unless the parallel pattern is edited or a recording runs.
void drawArrangementList(int position);
// The same without the release: the rows and the current entry's fields (the paint draws them
// through field 14's hook, with the strip).
void paintArrangementList();
// The strip's row inversions from the dropMask of the entry at `position` (only the rows whose
// bit differs from what was drawn), and the strip's track numbers (which clears the inversions).
void drawMuteStrip(int position);
void drawMuteStripNumbers();

// Song position arrows: `direction` +1 (field 21, next) or -1 (field 22, previous), any button,
// repeating while held; with the right button in song mode the locators take the entry's span.
void stepSongPosition(int direction, int code);
// Makes `entry` the song position: the engine is located at its start (song mode) or at 3072
// (pattern mode, the entry's pattern then current) and the list redrawn.
void moveToSongPosition(int entry, bool setLocators);

// Column handlers (value-field convention: x or row, button code, entry flag). Each returns
// whether fieldId was its field.
bool arrangementValueField(int fieldId, int x, int y, int code, bool entry);
// Double click on a row of the "Name" column (also the Escape key, with the current entry).
void editEntryName(int row);
// "Del" and "Ins", once per press.
void deleteSongPosition();
void insertSongPosition();
// The strip (field 26), once per press, and the parallel pattern's mute (field 27).
void muteStripClick(int row);
void parallelMuteClick();

// Whether an entry's name makes song playback stop there: "STOP" beginning at one of the first
// four characters of the upper-cased name.
bool nameMeansStop(const char* name);
