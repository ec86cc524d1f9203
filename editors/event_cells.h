// Editing the cells of the event list's current row: position, channel, the two data bytes and
// the length (or the controller or program number in the information column). A held click
// steps the value (left and right for up and down, both for tens); a double click opens the
// value entry box over the cell.
//
// Every change takes the editor's undo snapshot first; changes that move events pause the engine
// while slots move, re-seek the track, and then have its sounding notes released.
#pragma once

#include "model/far_pointer.h"
#include "views/draw_context.h"

enum ListColumn { COLUMN_POSITION, COLUMN_EVENT, COLUMN_CHANNEL, COLUMN_DATA1, COLUMN_DATA2, COLUMN_LENGTH, COLUMN_NONE };

// The column of character `index` (0..51) of a row.
ListColumn columnAt(int index);
// The first and last character of a column's cell.
void columnChars(ListColumn column, int& first, int& last);

// One click (code 1..3, entry false) or double click (entry true) on the current event's cell.
// `x` is the pointer's x, `cell` the cell's rectangle (the entry box opens over it) and
// `rightEdge` the x just right of the cell's text (the digit clicked chooses the step).
void editCell(ListColumn column, int x, int code, bool entry, const Rect& cell, int rightEdge);

// The cell edits as values (the tests and the click routing share them): each changes the current
// event as a typed value would. False when the event takes no such value.
bool setEventChannel(int channel);           // 0..15
bool setEventData1(int value);               // limited to the kind's range
bool setEventData2(int value);               // ditto
bool setNoteLength(Tick length);             // a note-on with a note-off
bool moveCurrentEvent(Tick delta);           // position column
