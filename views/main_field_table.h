// The main window's field tree: 49 fields (ids 1..50 without 42) in one fixed array, their
// rectangles in layout units, kinds, styles, initial states, captions and drawing hooks; built at
// start-up and rebuilt as a whole after a zoom change (buildMainTree after the new units).
//
// Sibling order is drawing and hit-test order. The transport panel (field 2) and the fixed
// tempo / signature fields draw themselves through their hooks; the two lists' row contents are
// drawn through the list panels' hooks (views/list_panels.h); the upper area (field 13) shows
// the main view's fields 14 and 28, the editor's or the mixer's list (views/upper_area.h).
#pragma once

#include <cstdint>
#include <string>

#include "views/panel_field.h"

// Field ids of the main window.
enum MainFieldId : std::int16_t {
  FIELD_ROOT = 1,
  FIELD_TRANSPORT = 2,
  FIELD_SONG_POSITION = 3,
  FIELD_LEFT_LOCATOR = 4,
  FIELD_RIGHT_LOCATOR = 5,
  FIELD_CLOCK = 6,
  FIELD_ENTRY_TRANSPOSE = 7,       // arrangement "Trsp"
  FIELD_SIGNATURE_GROOVE = 8,
  FIELD_NUMERATOR = 9,
  FIELD_DENOMINATOR = 10,
  FIELD_GROOVE = 11,
  FIELD_TEMPO = 12,
  FIELD_UPPER_AREA = 13,
  FIELD_ARRANGEMENT_PANEL = 14,
  FIELD_SONG_MODE = 15,
  FIELD_ARRANGEMENT_LIST = 16,
  FIELD_ENTRY_PATTERN = 17,        // arrangement "Pat" column
  FIELD_ENTRY_BAR = 18,            // arrangement "Bar" column
  FIELD_POSITION_LENGTH = 19,
  FIELD_PRE_START = 20,
  FIELD_NEXT_POSITION = 21,        // arrow down
  FIELD_PREVIOUS_POSITION = 22,    // arrow up
  FIELD_ENTRY_DELETE = 23,
  FIELD_ENTRY_INSERT = 24,
  FIELD_ENTRY_NAME = 25,
  FIELD_ENTRY_MUTE_STRIP = 26,
  FIELD_PARALLEL_MUTE = 27,
  FIELD_TRACK_LIST = 28,
  FIELD_PATTERN_NAME = 29,
  FIELD_PATTERN_NUMBER = 30,
  FIELD_TRACK_NUMBER = 31,
  FIELD_TRACK_QUANTIZE = 32,
  FIELD_TRACK_TRANSPOSE = 33,
  FIELD_TRACK_CHANNEL = 34,
  FIELD_TRACK_MUTE = 35,
  FIELD_TRACK_NAME = 36,
  FIELD_TRACK_LOOP = 37,
  FIELD_TRACK_DELAY = 38,
  FIELD_TRACK_COMPRESS = 39,
  FIELD_TRACK_PORT = 40,
  FIELD_TRACK_VELOCITY = 41,
  FIELD_MIDI_THRU = 43,
  FIELD_PLAY = 44,
  FIELD_STOP = 45,
  FIELD_RECORD = 46,
  FIELD_FORWARD = 47,
  FIELD_REWIND = 48,
  FIELD_PAUSE = 49,
  FIELD_DROP = 50,
};

inline constexpr int MAIN_FIELD_COUNT = 49;

// Fills the main field array for the current units and the engine's state (stopped, recording,
// song mode, the parallel pattern's mute mask, the clock option) and records field 13 and its
// first child (field 14) for the view switch. The upper area then shows the main view.
void buildMainTree();
// The root list of the main tree (field 1); null before the first build.
PanelField* mainTree();
// The field with that id; the id must be one of the table's.
PanelField& mainField(int id);
// Its rectangle (a copy).
Rect mainFieldRect(int id);

// Sets a button field's state and invalidates (without erasing) its rectangle when it changed.
void setMainFieldState(int id, int state);

// The column header above the song position counter, "\tBar\t 4\t16\tTck": characters 5..6 hold
// the signature denominator, 8..9 the sub-division 768 / editNoteLength (blanks with "&Simple
// Bardisplay"). Updated from the signature in force and the groove by updatePositionHeader.
const char* positionHeader();
void updatePositionHeader();

// Draws the main tree into the current drawing context (the paint of the main window).
void drawMainTree();
