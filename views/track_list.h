// The track list: the 24 tracks of the current pattern, 16 of them visible, one row per track
// (number, mute, transposition, name, loop, delay, compression, velocity, quantize, port,
// channel) under a header with the pattern's number and name. Selecting tracks and patterns,
// every column's mouse and typed entry, and dragging a track to another row.
//
// Program thread only. Everything draws into the current drawing context (nothing when there is
// none) and finds its rectangles through the main field tree (panel_tree.h). Changes the engine
// must not see half done are bracketed by pausing it; notes a change would leave hanging are
// released through the engine's awaited requests.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"
#include "model/time_base.h"
#include "views/draw_context.h"
#include "views/main_field_table.h"
#include "views/track_list_scroll.h"
#include "views/window_host.h"

// Tracks and patterns as the user sees them.
inline constexpr int TRACK_ROWS = 16;

// The track whose row is drawn inverted; the pattern the list was last drawn for (-1 forces the
// next draw); each track's activity meter length in pixels; the target of the quantize pop-up.
extern std::int16_t highlightedTrack;
extern std::int16_t shownPattern;
extern std::int16_t meterLength[24];
extern std::int16_t quantizeMenuTrack;

// A dragged row dropped with its outline's left edge left of this x is cleared (pixels, not
// scaled with the zoom program).
inline constexpr int DROP_OUT_X = 100;

// Installs the track list's table in the main window (views/list_panels.h).
void installTrackListPanel();

// The entry box of the lists over `over`, at most maxChars characters, starting with `shown`;
// what was typed lands in `out`. The box cannot be cancelled.
void listEntryText(const Rect& over, int maxChars, const char* shown, char* out, int capacity);

// Row r of the list under client y (0..15), -1 outside the rows.
int trackRowAt(int y);
// The value cell of column `fieldId` in row r: the column's rectangle restricted to the row.
Rect trackCell(int fieldId, int row);
// The signature the loop lengths are shown and edited in: the one in force at the start of the
// current arrangement entry in song mode (unless the parallel pattern is edited), else at 3072.
Signature loopSignature();
// The text a column shows for a track of the current pattern (3 characters for the loop, " %d"
// for numbers, "NO", the port letter, "--" for channel OFF, "*  " or "   " for mute).
void columnText(int fieldId, int track, char* out, int size);

// Makes p the current pattern and draws the list for it (editParallel follows: song mode with
// pattern 16). Refused while recording ("Can't do this while recording!") unless the draw is
// forced (shownPattern -1). Nothing is drawn when p is the pattern already shown.
void selectPattern(int p);
// Redraws the whole list: the header cell, field 28 with its header and, through its hook,
// drawTrackListContents.
void redrawTrackList();
// The list inside field 28 from the current state (the hidden-data mark, the pattern's number
// and name, the visible rows); changes nothing. The paint calls it through field 28's hook.
void drawTrackListContents();
// Draws one visible row (inverted when it holds the current track).
void drawTrackRow(int row);
// Copies the current track's transpose, port, channel, velocity and compress into the MIDI
// thru fields: thru plays through the current track's settings.
void copyThruSettings();

// Clear Song's part of the list: the first visible track and the scroll bar back to 0, the
// next draw forced.
void resetTrackListView();

// Makes t the current track, scrolling it into view; `stepTrack` moves by one (clamped 0..23).
void selectTrack(int t);
void stepTrack(int direction);
// The vertical scroll bar's requests (thumb: the position it was dragged to): the first visible
// track moves, the current track stays among the visible rows, everything is redrawn.
void scrollTrackList(ScrollRequest request, int thumb);
// Redraws the list, the mute strip and the scroll bar after firstVisibleTrack changed.
void redrawAfterScroll();

// Column handlers, with the value-field convention: a click steps (entry false), a double click
// opens the entry box over the cell (entry true). Each returns whether fieldId was its column.
bool trackValueField(int fieldId, int row, int code, bool entry);
// Mute column, any button, once per press.
void trackMuteClick(int row);
// Pattern number (field 30): steps or takes the typed number; 0..16 (the take pattern cannot be
// selected).
void patternNumberField(int code, bool entry);
// A left press on the quantize column opens "QUANT_MENU" at once at the cell; true when (x, y)
// lies in that column's rows.
bool openQuantizeMenu(int x, int y);
// The QUANT_MENU commands 4000..4048 for the track whose cell opened the menu.
void quantizeMenuCommand(int command);
// Name column, left button: select the row's track, then drag it while the button is held.
void trackNameClick(int row);
void dragTrack(int row);
// Double clicks on the track name (the current track) and on the pattern name.
void editTrackName();
void editPatternName();

// One activity meter: a bar drawn without outline, lengthened at once when a note arrives and
// shrinking 2 pixels per call (1 for the MIDI thru meter) afterwards.
void drawMeter(const Rect& meter, std::uint8_t& activity, std::int16_t& length, int level, bool selected,
               bool thruMeter);
// The meters of the visible rows (a muted track shows none).
void updateTrackMeters();
