/*
 * Draws the track rows of the current pattern and turns clicks, typed values, menu choices and
 * drags on them into changes of the track records. The handlers passed on by installTrackListPanel
 * map a y coordinate to a row and add firstVisibleTrack to reach the track. A column edit is read,
 * stepped or parsed, limited and stored, and then carried on to the engine. The current row is
 * highlighted by inversion, so highlightedTrack and shownPattern must match what is on the screen.
 * Clearing, swapping and creating tracks run between pauseForEdit and resumeAfterEdit.
 */
#include "views/track_list.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "model/position_format.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/part_copy.h"
#include "processing/quantize.h"
#include "processing/track_playback.h"
#include "resources/virtual_keys.h"
#include "views/arrangement_list.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/name_entry.h"
#include "views/main_field_table.h"
#include "views/entry_parsers.h"
#include "views/list_panels.h"
#include "views/main_view_tick.h"
#include "views/transport_panel.h"
#include "views/value_entry_box.h"

// The track whose row was last drawn inverted; selectTrack inverts that row again to restore it.
// The value -1 means that no row needs restoring.
std::int16_t highlightedTrack = 0;
// The pattern the list last drew. Setting it to -1 makes the next selectPattern redraw even for
// the same pattern, and also lets that call through while recording.
std::int16_t shownPattern = -1;
// The drawn length of each track's meter in pixels. It must go back to 0 whenever the meter's area
// is painted over, or the next decay step would work from a bar that is no longer there.
std::int16_t meterLength[24] = {};
// The track number, not the row, for which the quantize menu was opened, kept until the menu's
// command arrives.
std::int16_t quantizeMenuTrack = 0;

namespace {

constexpr const char* RECORDING_REFUSED = "Can't do this while recording!";
constexpr const char* MEMORY_SHORT =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";
constexpr int DRAG_FIRST_WAIT_MS = 50;
constexpr int DRAG_SECOND_WAIT_MS = 250;
// While a dragged row is held above or below the list, it scrolls one track per this time.
constexpr int DRAG_SCROLL_MS = 100;

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

bool recording() { return sharedLoad(&engineState().recording) != 0; }

int currentPattern() { return engineState().currentPattern; }

PanelField* treeField(int id) { return &mainField(id); }

// The header's "Trk" cell, inverted while a hidden track holds data.
Rect headerCell(const Rect& list) {
  return {s16(list.left + 1), s16(list.top + 1), s16(list.left + 1 + 3 * unitW + unitW / 2), s16(list.top + 1 + unitH)};
}

// The rows' area: from the columns' top, 16 rows of unitH.
int rowsTop() { return mainFieldRect(FIELD_TRACK_NUMBER).top; }

// Row r across the list, one pixel in from the panel's sides.
Rect rowRect(int row) {
  const Rect list = mainFieldRect(FIELD_TRACK_LIST);
  const int top = rowsTop() + row * unitH;
  return {s16(list.left + 1), s16(top), s16(list.right - 1), s16(top + unitH)};
}

bool visible(int track) { return track >= firstVisibleTrack && track < firstVisibleTrack + TRACK_ROWS; }

// Inverting is its own undo: a second call on the same row removes the highlight, so callers must
// know the row's present state. A track scrolled out of view is skipped.
void invertRow(int track) {
  if (currentDc() == nullptr || !visible(track)) return;
  currentDc()->invertRect(rowRect(track - firstVisibleTrack));
}

void refuseWhileRecording(BoxIcon icon) { messageBox(RECORDING_REFUSED, icon, BoxButtons::Ok); }

bool isValueColumn(int fieldId) {
  switch (fieldId) {
    case FIELD_TRACK_TRANSPOSE: case FIELD_TRACK_COMPRESS: case FIELD_TRACK_VELOCITY: case FIELD_TRACK_DELAY:
    case FIELD_TRACK_LOOP: case FIELD_TRACK_CHANNEL: case FIELD_TRACK_PORT:
      return true;
    default:
      return false;
  }
}

// The loop in beats of the list's signature (the truncated count for a loop of a part beat).
int loopBeats(const TrackRecord& t, const Signature& sig) {
  // MAX_POSITION marks a track without a loop and reads as 0. A loop shorter than one beat also
  // gives 0: with a beat of 96 ticks, 240 ticks give 2 and 48 ticks give 0.
  if (t.loopEnd == MAX_POSITION) return 0;
  return (t.loopEnd - (SONG_START - 1)) / sig.beatLength();
}

int columnValue(int fieldId, const TrackRecord& t, const Signature& sig) {
  switch (fieldId) {
    case FIELD_TRACK_TRANSPOSE: return t.transpose;
    case FIELD_TRACK_COMPRESS: return t.compress;
    case FIELD_TRACK_VELOCITY: return t.velocity;
    case FIELD_TRACK_DELAY: return t.delay;
    case FIELD_TRACK_LOOP: return loopBeats(t, sig);
    case FIELD_TRACK_CHANNEL: return t.channel;
    case FIELD_TRACK_PORT: return t.port;
    default: return 0;
  }
}

// The loop's upper limit grows with the denominator, since the count is in beats: 2 gives 124, 4
// gives 249 and 8 gives 498.
void columnLimits(int fieldId, const Signature& sig, int& lo, int& hi) {
  switch (fieldId) {
    case FIELD_TRACK_TRANSPOSE: lo = -60; hi = 60; return;
    case FIELD_TRACK_COMPRESS: lo = 0; hi = 4; return;
    case FIELD_TRACK_VELOCITY: case FIELD_TRACK_DELAY: lo = -99; hi = 127; return;
    case FIELD_TRACK_LOOP: lo = 0; hi = sig.denominator * 249 / 4; return;
    case FIELD_TRACK_CHANNEL: lo = 0; hi = 16; return;
    case FIELD_TRACK_PORT: lo = 0; hi = 1; return;
    default: lo = hi = 0; return;
  }
}

// The value must already be within columnLimits, because the casts to 8 bits would silently change
// a larger one.
void storeColumnValue(int fieldId, TrackRecord& t, int value, const Signature& sig) {
  switch (fieldId) {
    case FIELD_TRACK_TRANSPOSE: t.transpose = static_cast<std::int8_t>(value); return;
    case FIELD_TRACK_COMPRESS: t.compress = static_cast<std::uint8_t>(value); return;
    case FIELD_TRACK_VELOCITY: t.velocity = static_cast<std::int8_t>(value); return;
    case FIELD_TRACK_DELAY: t.delay = static_cast<std::int8_t>(value); return;
    case FIELD_TRACK_LOOP:
      // The inverse of loopBeats for whole beats: with a beat of 96 ticks, 4 is stored as 384 +
      // SONG_START - 1 and reads back as 4. Zero removes the loop.
      t.loopEnd = value == 0 ? MAX_POSITION : value * sig.beatLength() + SONG_START - 1;
      return;
    case FIELD_TRACK_CHANNEL: t.channel = static_cast<std::uint8_t>(value); return;
    case FIELD_TRACK_PORT: t.port = static_cast<std::uint8_t>(value); return;
    default: return;
  }
}

// Copies one column's field between two track records.
void copyColumn(int fieldId, const TrackRecord& from, TrackRecord& to) {
  // Delay and loop fall to the default and are not copied; applyColumnChange handles them by
  // relocating the track instead.
  switch (fieldId) {
    case FIELD_TRACK_TRANSPOSE: to.transpose = from.transpose; return;
    case FIELD_TRACK_COMPRESS: to.compress = from.compress; return;
    case FIELD_TRACK_VELOCITY: to.velocity = from.velocity; return;
    case FIELD_TRACK_CHANNEL: to.channel = from.channel; return;
    case FIELD_TRACK_PORT: to.port = from.port; return;
    default: return;
  }
}

// What a changed column does beyond the track: the take pattern while takes are recorded, the
// empty tracks of the other patterns, the MIDI thru settings, and the notes left sounding.
void applyColumnChange(int fieldId, int pattern, int track) {
  // Expects the new value to be in the track record already, since everything below reads it from
  // there.
  EngineState& s = engineState();
  const TrackRecord& t = trackRecord(pattern, track);
  const bool releasesNotes = fieldId == FIELD_TRACK_TRANSPOSE || fieldId == FIELD_TRACK_CHANNEL || fieldId == FIELD_TRACK_PORT;
  const bool takeFollows = releasesNotes || fieldId == FIELD_TRACK_COMPRESS || fieldId == FIELD_TRACK_VELOCITY;
  if (takeFollows && sharedLoad(&s.takeRecording) != 0) {
    // Every track of the take pattern receives the value, so the takes agree with the edited track
    // whichever of them is in use.
    for (int k = 0; k < TRACKS_PER_PATTERN; ++k) copyColumn(fieldId, t, trackRecord(TAKE_PATTERN, k));
    if (releasesNotes) requestAllNotesOff();
  }
  // The channel and port of a track number spread to the other patterns, the parallel one
  // included, but just where that track is empty. A track with data keeps its own setting.
  if (fieldId == FIELD_TRACK_CHANNEL || fieldId == FIELD_TRACK_PORT)
    for (int p = 0; p <= PARALLEL_PATTERN; ++p)
      if (p != pattern && !trackRecord(p, track).hasData) copyColumn(fieldId, t, trackRecord(p, track));
  // The thru settings mirror the current track alone, so editing another row leaves them as they
  // are. The thru notes are asked to stop before the new values are stored, because they were
  // started with the old ones.
  if (track == s.currentTrack && takeFollows) {
    if (releasesNotes) requestThruNotesOff();
    switch (fieldId) {
      case FIELD_TRACK_TRANSPOSE: sharedStore(&s.thruTranspose, t.transpose); break;
      case FIELD_TRACK_CHANNEL: sharedStore(&s.thruChannel, t.channel); break;
      case FIELD_TRACK_PORT: sharedStore(&s.thruPort, static_cast<std::int16_t>(t.port)); break;
      case FIELD_TRACK_VELOCITY: sharedStore(&s.thruVelocity, t.velocity); break;
      case FIELD_TRACK_COMPRESS: sharedStore(&s.thruCompress, t.compress); break;
      default: break;
    }
  }
  if (releasesNotes) requestTrackNotesOff(s.editParallel != 0 ? LAYER_PARALLEL : LAYER_MAIN, track);
  // Delay and loop change where the track's events fall in time, so its play position has to be
  // found again. This is needed if the pattern is the one of the current entry or the parallel
  // one; otherwise nothing is relocated.
  if (fieldId == FIELD_TRACK_DELAY || fieldId == FIELD_TRACK_LOOP) {
    if (pattern == sharedLoad(&s.entryPattern)) {
      requestTrackNotesOff(LAYER_MAIN, track);
      relocateTrack(track, LAYER_MAIN);
    } else if (pattern == PARALLEL_PATTERN) {
      requestTrackNotesOff(LAYER_PARALLEL, track);
      relocateTrack(track, LAYER_PARALLEL);
    }
  }
}

// Typed text of a column: a whole number (the channel minus 1), or the port's letter.
bool parseColumn(int fieldId, const char* text, int& value) {
  if (fieldId == FIELD_TRACK_PORT) {
    char letter[ENTRY_TEXT_CHARS];
    if (!parseText(text, letter, sizeof letter)) return false;
    // Either case is accepted: "b" and "B" both give 1. Other characters give values outside 0..1,
    // which the caller limits.
    value = std::toupper(static_cast<unsigned char>(letter[0])) - 'A';
    return true;
  }
  std::int32_t typed = 0;
  if (!parseInteger(text, typed)) return false;
  // Limiting here keeps the channel's subtraction below from overflowing; the column's real limits
  // are applied by the caller. A typed channel 10 becomes 9, and 17 becomes 16, the value shown as
  // "--".
  value = static_cast<int>(std::clamp<std::int32_t>(typed, -100000, 100000));
  if (fieldId == FIELD_TRACK_CHANNEL) value -= 1;
  return true;
}

// The entry-box width of each column, in characters.
int entryChars(int fieldId) {
  // Three characters hold the widest values of the remaining columns, such as -60, -99, 127 or a
  // loop of 249.
  switch (fieldId) {
    case FIELD_TRACK_COMPRESS: case FIELD_TRACK_PORT: return 1;
    case FIELD_TRACK_CHANNEL: return 2;
    default: return 3;
  }
}

// The cell's text without its leading blanks, as the entry box starts with it.
void shownText(int fieldId, int track, char* out, int size) {
  char text[16];
  columnText(fieldId, track, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", p);
}

void drawCell(int fieldId, int row) {
  if (currentDc() == nullptr) return;
  const int track = row + firstVisibleTrack;
  char text[16];
  columnText(fieldId, track, text, sizeof text);
  const PanelField* column = treeField(fieldId);
  drawValueBox(trackCell(fieldId, row), text, track == engineState().currentTrack,
               column != nullptr ? column->style : 0);
}

void invalidate(const Rect& r, bool erase) {
  if (WindowHost* host = windowHost()) host->invalidate(&r, erase);
}

// Waits `ms` milliseconds of the host's clock, letting input through; false when the left
// button came up meanwhile.
bool holdFor(WindowHost& host, int ms) {
  const std::int32_t start = host.milliseconds();
  // The difference is taken unsigned, so the wait still ends correctly when the millisecond clock
  // wraps around during it.
  while (static_cast<std::int32_t>(static_cast<std::uint32_t>(host.milliseconds()) - static_cast<std::uint32_t>(start)) < ms) {
    if (!host.keyDown(KEY_LBUTTON)) return false;
    host.pumpInput();
  }
  // Asked once more, because the button may have come up during the last pumpInput.
  return host.keyDown(KEY_LBUTTON);
}

// The dragged row's outline, drawn and erased by inverting its edges.
void invertOutline(const Rect& r) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  dc->invertRect({r.left, r.top, r.right, s16(r.top + 1)});
  dc->invertRect({r.left, s16(r.bottom - 1), r.right, r.bottom});
  // The vertical edges leave out the top and bottom pixel rows. Inverting the corners twice would
  // cancel them and leave gaps in the outline.
  dc->invertRect({r.left, s16(r.top + 1), s16(r.left + 1), s16(r.bottom - 1)});
  dc->invertRect({s16(r.right - 1), s16(r.top + 1), r.right, s16(r.bottom - 1)});
}

// Clears a track of the current pattern: its notes released, its chain given back.
void clearTrack(int pattern, int track) {
  if (!trackRecord(pattern, track).hasData) return;
  releaseEditedTrackNotes(pattern, track);
  // The engine is paused while the chain is given back, as it may be playing from those chunks.
  // The returned value must be handed to resumeAfterEdit.
  const int paused = pauseForEdit();
  releaseTrack(pattern, track);
  resumeAfterEdit(paused);
}

// Swaps two tracks of the pattern, events and settings, with the engine paused; a running
// engine is located again so that both cursors are right.
void swapTracks(int pattern, int a, int b) {
  EngineState& s = engineState();
  const int paused = pauseForEdit();
  TrackRecord& ra = trackRecord(pattern, a);
  TrackRecord& rb = trackRecord(pattern, b);
  TrackRecord scratch;
  // Copying the whole records exchanges the chain pointers along with names and settings. The
  // events stay in their chunks, so a swap needs no free memory, unlike copyTrackOnto.
  std::memcpy(&scratch, &ra, sizeof scratch);
  std::memcpy(&ra, &rb, sizeof scratch);
  std::memcpy(&rb, &scratch, sizeof scratch);
  resumeAfterEdit(paused);
  if (paused) locate(sharedLoad(&s.tickPos));
}

// Copies the whole source track onto the target, replacing what the target held.
void copyTrackOnto(int pattern, int source, int target, bool move) {
  const TrackRecord& src = trackRecord(pattern, source);
  if (!src.hasData) return;
  // Checked before the target is cleared, so a refusal leaves both tracks as they were. A source
  // of 5 chunks needs 7 free ones, and the chunks the target is about to give back are not
  // counted.
  if (engineState().freeChunks < src.chunkCount + 2) {
    messageBox(MEMORY_SHORT, BoxIcon::Exclamation, BoxButtons::Ok);
    return;
  }
  clearTrack(pattern, target);
  partCopy(pattern, source, pattern, target, 0, PART_COPY_WHOLE_TRACK);
  // A move is a copy followed by clearing the source, so for a moment both tracks hold the events
  // and it needs the same free memory as a copy.
  if (move) clearTrack(pattern, source);
}

// An empty string counts as blank too, since the loop then ends at once. At most 10 characters are
// looked at, the length of a name.
bool allBlank(const char* name) {
  for (int i = 0; i < 10 && name[i] != 0; ++i)
    if (name[i] != ' ') return false;
  return true;
}

}  // namespace

// Returns -1 above the first row, below the last one and while the row height is not set, which
// would otherwise divide by zero. With rows from 100 and unitH 16, y = 135 gives 35 / 16 = row 2.
int trackRowAt(int y) {
  const int top = rowsTop();
  if (unitH <= 0 || y < top) return -1;
  const int row = (y - top) / unitH;
  return row < TRACK_ROWS ? row : -1;
}

Rect trackCell(int fieldId, int row) {
  const Rect column = mainFieldRect(fieldId);
  const int top = column.top + row * unitH;
  return {column.left, s16(top), column.right, s16(top + unitH)};
}

// In song mode the loop is counted in the signature at the start of the current song entry. While
// the parallel pattern is edited, or outside song mode, the signature at the song's start is used.
Signature loopSignature() {
  const EngineState& s = engineState();
  const Tick at = s.songMode != 0 && s.editParallel == 0 ? entryStart(s.songPosition) : SONG_START;
  return signatureOf(signatureAt(at));
}

void columnText(int fieldId, int track, char* out, int size) {
  const TrackRecord& t = trackRecord(currentPattern(), track);
  const std::size_t n = static_cast<std::size_t>(size);
  switch (fieldId) {
    case FIELD_TRACK_NUMBER: std::snprintf(out, n, " %d", track + 1); return;
    case FIELD_TRACK_MUTE: std::snprintf(out, n, "%s", t.mute ? "*  " : "   "); return;
    case FIELD_TRACK_TRANSPOSE: std::snprintf(out, n, " %d", t.transpose); return;
    case FIELD_TRACK_LOOP: {
      const Signature sig = loopSignature();
      std::string text = formatThree(loopBeats(t, sig));
      // Marks a loop that is not a whole number of beats by overwriting the third character. With
      // a beat of 96 ticks, a loop of 240 leaves a remainder of 48, so the count 2 is not exact.
      if (t.loopEnd != MAX_POSITION && (t.loopEnd - (SONG_START - 1)) % sig.beatLength() != 0) text[2] = '!';
      std::snprintf(out, n, "%s", text.c_str());
      return;
    }
    case FIELD_TRACK_DELAY: std::snprintf(out, n, " %d", t.delay); return;
    case FIELD_TRACK_COMPRESS: std::snprintf(out, n, " %d", t.compress); return;
    case FIELD_TRACK_VELOCITY: std::snprintf(out, n, " %d", t.velocity); return;
    case FIELD_TRACK_QUANTIZE:
      if (t.quantize == 0) std::snprintf(out, n, "NO");
      else std::snprintf(out, n, " %d", t.quantize);
      return;
    case FIELD_TRACK_PORT: std::snprintf(out, n, " %c", 'A' + t.port); return;
    case FIELD_TRACK_CHANNEL:
      // Channels are stored as 0..15 and shown as 1..16; the stored value 16 stands apart and is
      // shown as dashes.
      if (t.channel == 16) std::snprintf(out, n, "--");
      else std::snprintf(out, n, " %d", t.channel + 1);
      return;
    case FIELD_TRACK_NAME: std::snprintf(out, n, "%.10s", t.name); return;
    default: if (n > 0) out[0] = 0; return;
  }
}

// Reads the track through currentPattern and currentTrack, so it has to run after either of them
// has changed.
void copyThruSettings() {
  EngineState& s = engineState();
  const TrackRecord& t = trackRecord(s.currentPattern, s.currentTrack);
  sharedStore(&s.thruTranspose, t.transpose);
  sharedStore(&s.thruPort, static_cast<std::int16_t>(t.port));
  sharedStore(&s.thruChannel, t.channel);
  sharedStore(&s.thruVelocity, t.velocity);
  sharedStore(&s.thruCompress, t.compress);
}

void selectPattern(int p) {
  EngineState& s = engineState();
  // The refusal comes before anything is changed. With shownPattern at -1 the call passes, which
  // lets redrawAfterScroll repaint the list while recording.
  if (recording() && shownPattern != -1) {
    refuseWhileRecording(BoxIcon::Stop);
    if (WindowHost* host = windowHost()) waitButtonRelease(*host);
    return;
  }
  s.currentPattern = s16(p);
  // Set before the early return below, so the flag follows the song mode even when the same
  // pattern is chosen again.
  sharedStore(&s.editParallel, s16(s.songMode != 0 && p == PARALLEL_PATTERN ? 1 : 0));
  if (p == shownPattern) return;
  shownPattern = s16(p);
  copyThruSettings();
  redrawTrackList();
}

void redrawTrackList() {
  if (currentDc() == nullptr) return;
  const Rect list = mainFieldRect(FIELD_TRACK_LIST);
  // The cell is painted afresh because drawTrackListContents inverts it for hidden data; a second
  // inversion on top of an old one would remove the mark.
  fillFieldRect(headerCell(list), BRUSH_LIGHT_GREY);
  drawField(mainField(FIELD_TRACK_LIST));
}

void drawTrackListContents() {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const EngineState& s = engineState();
  const int p = s.currentPattern;
  const Rect list = mainFieldRect(FIELD_TRACK_LIST);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (!visible(t) && trackRecord(p, t).hasData) {
      dc->invertRect(headerCell(list));
      // One hidden track with data is enough. Without the break a second one would invert the cell
      // back to normal.
      break;
    }

  drawNumberBox(mainFieldRect(FIELD_PATTERN_NUMBER), p + 1, false, mainField(FIELD_PATTERN_NUMBER).style);
  const Rect nameRect = mainFieldRect(FIELD_PATTERN_NAME);
  fillFieldRect(shrinkRect(nameRect, 1), BRUSH_LIGHT_GREY);
  char name[11];
  std::snprintf(name, sizeof name, "%.10s", patternRecord(p).name);
  dc->drawTextCentred(nameRect, name, true);

  const int lineLeft = mainFieldRect(FIELD_TRACK_NUMBER).left;
  const PenId oldPen = dc->selectPen(PEN_GREY);
  const DrawPoint line[] = {{lineLeft, rowsTop() - 1}, {lineLeft + 50 * unitW, rowsTop() - 1}};
  dc->polyline(line);
  dc->selectPen(oldPen);

  for (int row = 0; row < TRACK_ROWS; ++row) drawTrackRow(row);
}

void drawTrackRow(int row) {
  DrawContext* dc = currentDc();
  if (dc == nullptr || row < 0 || row >= TRACK_ROWS) return;
  const int track = row + firstVisibleTrack;
  const Rect r = rowRect(row);
  fillFieldRect(r, BRUSH_WHITE);
  // The white fill above has covered the meter, so its drawn length starts from nothing.
  meterLength[track] = 0;
  // Texts are right-aligned at offsets from the number column's right edge. With unitW 8, the mute
  // text at 4 units ends at r31 + 30.
  const int r31 = mainFieldRect(FIELD_TRACK_NUMBER).right;
  const TextAlign oldAlign = dc->setTextAlign(TextAlign::Right);
  struct Column {
    int fieldId;
    int units;  // the text ends at R31 + units * unitW - 2
  };
  static constexpr Column columns[] = {
      {FIELD_TRACK_NUMBER, 0}, {FIELD_TRACK_MUTE, 4},      {FIELD_TRACK_TRANSPOSE, 8}, {FIELD_TRACK_LOOP, 25},
      {FIELD_TRACK_DELAY, 29},       {FIELD_TRACK_COMPRESS, 33}, {FIELD_TRACK_VELOCITY, 37}, {FIELD_TRACK_QUANTIZE, 41},
      {FIELD_TRACK_PORT, 44},        {FIELD_TRACK_CHANNEL, 47},
  };
  char text[16];
  for (const Column& c : columns) {
    columnText(c.fieldId, track, text, sizeof text);
    dc->textOut(r31 + c.units * unitW - 2, r.top, text);
  }
  dc->setTextAlign(oldAlign);
  columnText(FIELD_TRACK_NAME, track, text, sizeof text);
  dc->drawTextCentred(trackCell(FIELD_TRACK_NAME, row), text, true);
  if (track == engineState().currentTrack) {
    dc->invertRect(r);
    // Recorded together with the inversion, so selectTrack later knows which row to restore.
    highlightedTrack = s16(track);
  }
}

// Scrolls as little as needed to show the track, then moves the highlight. With 16 rows from track
// 0, selecting 20 makes 20 - 15 = 5 the first visible track. The thru notes are stopped before
// copyThruSettings changes what thru uses.
void selectTrack(int t) {
  EngineState& s = engineState();
  t = clampValue(t, 0, TRACKS_PER_PATTERN - 1);
  requestThruNotesOff();
  int first = firstVisibleTrack;
  if (t < first) first = t;
  if (t > first + TRACK_ROWS - 1) first = t - (TRACK_ROWS - 1);
  if (first != firstVisibleTrack) {
    firstVisibleTrack = first;
    // Must be set before the redraw, because drawTrackRow highlights the row that equals
    // currentTrack.
    s.currentTrack = s16(t);
    redrawAfterScroll();
  } else if (t != highlightedTrack || t != s.currentTrack) {
    // If the track is already the highlighted one, the row is inverted twice and stays
    // highlighted, while currentTrack is still corrected below.
    if (visible(highlightedTrack)) invertRow(highlightedTrack);
    invertRow(t);
    highlightedTrack = s16(t);
  }
  s.currentTrack = s16(t);
  highlightedTrack = s16(t);
  copyThruSettings();
  applySoloEnables();
}

// Draws nothing itself; the -1 in shownPattern makes the next selectPattern draw the list.
void resetTrackListView() {
  firstVisibleTrack = 0;
  highlightedTrack = 0;
  shownPattern = -1;
  for (std::int16_t& m : meterLength) m = 0;
  if (WindowHost* host = windowHost()) host->setScrollPos(0);
}

// Stops at the first and last track instead of wrapping around.
void stepTrack(int direction) { selectTrack(clampValue(engineState().currentTrack + direction, 0, 23)); }

// Callers set firstVisibleTrack, and currentTrack if it moves, beforehand. The -1 gets
// selectPattern past both its recording refusal and its check for an unchanged pattern.
void redrawAfterScroll() {
  shownPattern = -1;
  selectPattern(engineState().currentPattern);
  drawMuteStripNumbers();
  drawMuteStrip(engineState().songPosition);
  if (WindowHost* host = windowHost()) host->setScrollPos(firstVisibleTrack);
}

void scrollTrackList(ScrollRequest request, int thumb) {
  const int first = scrolledFirstTrack(firstVisibleTrack, request, thumb);
  if (first == firstVisibleTrack) return;
  EngineState& s = engineState();
  firstVisibleTrack = first;
  // The current track is pulled along so that it stays in view: scrolling to first track 5 with
  // track 2 current makes 5 current. The thru notes are stopped just when it really moves.
  const int kept = clampValue(s.currentTrack, first, first + TRACK_ROWS - 1);
  if (kept != s.currentTrack) requestThruNotesOff();
  s.currentTrack = s16(kept);
  highlightedTrack = s16(kept);
  redrawAfterScroll();
  copyThruSettings();
  applySoloEnables();
}

// The result tells whether the field is a value column, not whether anything changed; a click
// outside the rows is still taken.
bool trackValueField(int fieldId, int row, int code, bool entry) {
  if (!isValueColumn(fieldId)) return false;
  if (row < 0 || row >= TRACK_ROWS) return true;
  const int pattern = currentPattern();
  const int track = row + firstVisibleTrack;
  TrackRecord& t = trackRecord(pattern, track);
  const Signature sig = loopSignature();
  const int old = columnValue(fieldId, t, sig);
  int lo = 0, hi = 0;
  columnLimits(fieldId, sig, lo, hi);
  const Rect cell = trackCell(fieldId, row);
  WindowHost* host = windowHost();
  // For channel and port, 0 is an ordinary setting and no neutral one, so the Control click does
  // not apply to them.
  const bool zeroable = fieldId != FIELD_TRACK_CHANNEL && fieldId != FIELD_TRACK_PORT;
  int value = old;
  bool changed = true;
  if (!entry) {
    // Control sets the value to 0 and takes precedence over Shift, which steps the transpose by
    // octaves. With a step of +1, 55 becomes 67 and is limited to 60.
    if (zeroable && host != nullptr && host->keyDown(KEY_CONTROL))
      value = 0;
    else if (fieldId == FIELD_TRACK_TRANSPOSE && host != nullptr && host->keyDown(KEY_SHIFT))
      value = clampValue(old + 12 * stepValue(0, code), lo, hi);
    else
      value = clampValue(stepValue(old, code), lo, hi);
  } else {
    char shown[16] = "";
    if (fieldId != FIELD_TRACK_PORT) shownText(fieldId, track, shown, sizeof shown);
    char typed[ENTRY_TEXT_CHARS];
    listEntryText(offsetRect(cell, 0, -1), entryChars(fieldId), shown, typed, sizeof typed);
    // Text that can't be parsed leaves the track untouched; a number out of range is limited
    // instead of refused.
    changed = parseColumn(fieldId, typed, value);
    if (changed) value = clampValue(value, lo, hi);
  }
  // A loop shorter than a beat reads as 0, just like no loop, so choosing 0 must still be stored
  // to remove it. Otherwise an equal value is not written: typing 2 over a loop of two and a half
  // beats keeps its exact length.
  if (changed && (value != old || (fieldId == FIELD_TRACK_LOOP && value == 0 && t.loopEnd != MAX_POSITION))) {
    storeColumnValue(fieldId, t, value, sig);
    applyColumnChange(fieldId, pattern, track);
  }
  if (entry)
    invalidate(cell, false);
  else
    drawCell(fieldId, row);
  // A click on the port ends when the button is released, whereas the other columns return with
  // the button still down.
  if (fieldId == FIELD_TRACK_PORT && !entry && host != nullptr) waitButtonRelease(*host);
  return true;
}

void trackMuteClick(int row) {
  if (row < 0 || row >= TRACK_ROWS) return;
  EngineState& s = engineState();
  const int track = row + firstVisibleTrack;
  TrackRecord& t = trackRecord(s.currentPattern, track);
  // The notes are released when the track goes silent; unmuting has nothing to stop.
  if (!t.mute) requestTrackNotesOff(s.editParallel != 0 ? LAYER_PARALLEL : LAYER_MAIN, track);
  sharedStore(&t.mute, static_cast<std::uint8_t>(t.mute ? 0 : 1));
  drawCell(FIELD_TRACK_MUTE, row);
  meterLength[track] = 0;  // the cell's box covered the meter
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

void patternNumberField(int code, bool entry) {
  const int old = currentPattern();
  if (!entry) {
    selectPattern(clampValue(stepValue(old, code), 0, PARALLEL_PATTERN));
    return;
  }
  const Rect f = mainFieldRect(FIELD_PATTERN_NUMBER);
  const Rect over{f.left, s16(f.top + 1), s16(f.right + unitW / 2), s16(f.bottom - unitH / 8)};
  char shown[8];
  std::snprintf(shown, sizeof shown, "%d", old + 1);
  char typed[ENTRY_TEXT_CHARS];
  listEntryText(over, 2, shown, typed, sizeof typed);
  std::int32_t value = 0;
  // Patterns are shown from 1 and stored from 0, so a typed 5 selects 4 and a typed 0 is limited
  // to the first pattern. Unreadable text keeps the present pattern.
  if (parseInteger(typed, value)) selectPattern(std::clamp<std::int32_t>(value - 1, 0, PARALLEL_PATTERN));
  invalidate(f, false);
}

// Returns false outside the column or its rows, which tells the caller that the click was not used
// here.
bool openQuantizeMenu(int x, int y) {
  const Rect column = mainFieldRect(FIELD_TRACK_QUANTIZE);
  if (!pointInRect(column, x, y)) return false;
  const int row = trackRowAt(y);
  if (row < 0) return false;
  // Stored before the menu opens, since the chosen command carries the value but not the track.
  quantizeMenuTrack = s16(row + firstVisibleTrack);
  const Rect cell = trackCell(FIELD_TRACK_QUANTIZE, row);
  if (WindowHost* host = windowHost()) host->trackPopupMenu("QUANT_MENU", cell.left, cell.top);
  invalidate(cell, false);
  return true;
}

void quantizeMenuCommand(int command) {
  const int value = command - QUANT_MENU_COMMAND_BASE;
  setTrackQuantize(currentPattern(), quantizeMenuTrack, value);
  // The quantize value is stored in any case, but a track outside the visible rows has no cell to
  // repaint.
  if (visible(quantizeMenuTrack)) invalidate(trackCell(FIELD_TRACK_QUANTIZE, quantizeMenuTrack - firstVisibleTrack), false);
}

void trackNameClick(int row) {
  if (row < 0 || row >= TRACK_ROWS) return;
  requestThruNotesOff();
  // The row is in view, so selecting it does not scroll and the same row number still fits in
  // dragTrack.
  selectTrack(row + firstVisibleTrack);
  dragTrack(row);
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

// Starts after the button has been held through both waits; an earlier release leaves a plain
// selection. The outline then follows the pointer, and its final place together with the keys held
// at that moment decides what happens to the track.
void dragTrack(int row) {
  WindowHost* hostPtr = windowHost();
  if (hostPtr == nullptr) return;
  WindowHost& host = *hostPtr;
  if (!holdFor(host, DRAG_FIRST_WAIT_MS)) return;
  if (!holdFor(host, DRAG_SECOND_WAIT_MS)) return;

  EngineState& s = engineState();
  const int pattern = s.currentPattern;
  // Taken as a track number now, because scrolling during the drag changes which track the row
  // shows.
  const int source = row + firstVisibleTrack;
  setMoveCursor();
  Rect outline = rowRect(row);
  const int centreY = outline.top + unitH / 2;
  DrawPoint last = host.cursorPos();
  // The pointer is put at the row's centre height, so the outline's middle, which later picks the
  // target row, stays level with it.
  host.setCursorPos(last.x, centreY);
  last.y = centreY;
  invertOutline(outline);
  // Set back by 101 ms so that the first move beyond the list scrolls at once instead of waiting.
  std::int32_t lastScroll = host.milliseconds() - DRAG_SCROLL_MS - 1;
  const int top = rowsTop();
  const int bottom = top + TRACK_ROWS * unitH;
  while (host.keyDown(KEY_LBUTTON)) {
    host.pumpInput();
    const DrawPoint at = host.cursorPos();
    if (at.x != last.x || at.y != last.y) {
      // The outline is erased at its old place before it moves; inverting at the new place first
      // would leave the old edges on the screen.
      invertOutline(outline);
      outline = offsetRect(outline, at.x - last.x, at.y - last.y);
      invertOutline(outline);
      last = at;
    }
    const int direction = at.y < top ? -1 : at.y >= bottom ? 1 : 0;
    const std::int32_t now = host.milliseconds();
    if (direction != 0 && static_cast<std::uint32_t>(now - lastScroll) > DRAG_SCROLL_MS) {
      const int first = clampValue(firstVisibleTrack + direction, 0, TRACK_SCROLL_MAX);
      if (first != firstVisibleTrack) {
        // The outline must be gone while the rows are repainted beneath it. Otherwise the next
        // inversion would draw edges where it should erase them.
        invertOutline(outline);
        firstVisibleTrack = first;
        redrawAfterScroll();
        invertOutline(outline);
      }
      lastScroll = now;
    }
  }
  invertOutline(outline);
  setArrowCursor();

  const int middle = outline.top + unitH / 2;
  // The test is needed because integer division rounds towards zero: a middle 5 pixels above the
  // list would give -5 / 16 = 0 and hit the first row.
  const int targetRow = middle >= top ? (middle - top) / unitH : -1;
  // Uses the first visible track after any scrolling, so the target is the track seen under the
  // outline at the drop.
  const int target = targetRow + firstVisibleTrack;
  // Tested before the target row, so dropping far enough to the left clears the source track at
  // any height.
  if (outline.left < DROP_OUT_X) {
    if (trackRecord(pattern, source).hasData) {
      if (recording())
        refuseWhileRecording(BoxIcon::Exclamation);
      else
        clearTrack(pattern, source);
    }
  } else if (targetRow >= 0 && targetRow < TRACK_ROWS && target != source) {
    if (recording()) {
      // Shift at the drop swaps the two tracks, Control moves the source, and neither key copies
      // it. The target becomes the current track in each case.
      refuseWhileRecording(BoxIcon::Exclamation);
    } else if (host.keyDown(KEY_SHIFT)) {
      swapTracks(pattern, source, target);
      s.currentTrack = s16(target);
    } else {
      copyTrackOnto(pattern, source, target, host.keyDown(KEY_CONTROL));
      s.currentTrack = s16(target);
    }
  }
  s.currentPattern = s16(pattern);
  const int current = clampValue(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  // Makes selectTrack skip restoring an old row. The rows are repainted as a whole through the
  // invalidation below.
  highlightedTrack = -1;
  selectTrack(current);
  const Rect list = mainFieldRect(FIELD_TRACK_LIST);
  const Rect below{list.left, s16(top), list.right, list.bottom};
  shownPattern = -1;
  host.invalidate(&below, true);
}

void editTrackName() {
  EngineState& s = engineState();
  const int pattern = s.currentPattern;
  const int track = s.currentTrack;
  TrackRecord& t = trackRecord(pattern, track);
  // A name can be kept only with a track that has data, so an empty track first gets a chain of
  // one terminated chunk. This is refused while recording, but renaming an existing track is not.
  if (!t.hasData) {
    if (recording()) {
      refuseWhileRecording(BoxIcon::Stop);
      return;
    }
    const int paused = pauseForEdit();
    const FarPtr first = beginChain();
    // On failure the engine is resumed and the record has not been touched, so the track stays
    // empty.
    if (!terminateChain(first)) {
      resumeAfterEdit(paused);
      return;
    }
    detachChain();
    --s.freeChunks;
    t.firstEvent = first;
    t.playEvent = first;
    t.chunkCount = 1;
    std::memcpy(t.name, " editable ", 11);
    // Set after the pointers, the chunk count and the name, so the record is complete once it
    // counts as holding data.
    t.hasData = 1;
    releaseEditedTrackNotes(pattern, track);
    relocateEditedTrack(pattern, track);
    resumeAfterEdit(paused);
  }
  // The entry box is placed by the row's cell, so a track scrolled out of view has to be brought
  // back first.
  if (!visible(track)) selectTrack(track);
  const int row = track - firstVisibleTrack;
  const Rect cell = trackCell(FIELD_TRACK_NAME, row);
  runEditTextBox(t.name, cell.left, cell.top);
  // Eleven bytes are the ten characters and the closing zero. The same length is used for the
  // pattern names.
  if (allBlank(t.name)) std::memcpy(t.name, " No name  ", 11);
  invalidate(cell, false);
}

void editPatternName() {
  const int p = currentPattern();
  PatternRecord& pattern = patternRecord(p);
  const Rect f = mainFieldRect(FIELD_PATTERN_NAME);
  runEditTextBox(pattern.name, f.left, f.top);
  if (allBlank(pattern.name)) std::memcpy(pattern.name, p == PARALLEL_PATTERN ? " PARALLEL " : " PATTERN  ", 11);
  invalidate(f, false);
}

// An activity of 255 means that nothing is drawn, another nonzero value asks for a bar from the
// level, and 0 lets the present bar shrink. Both activity and length are changed in place for the
// caller to keep.
void drawMeter(const Rect& meter, std::uint8_t& activity, std::int16_t& length, int level, bool selected,
               bool thruMeter) {
  DrawContext* dc = currentDc();
  if (activity == 255 || dc == nullptr) return;
  const int width = meter.right - meter.left;
  if (activity != 0) {
    // Level 128 stands for activity other than notes; it is drawn as if the level were 64, in
    // green.
    const bool noteActivity = level != 128;
    const int drawnLevel = noteActivity ? level : 64;
    // With unitH 16, level 127 gives 384 / 8 = 48 and then 48 * 64 / 48 = 64 pixels, while level
    // 64 gives 24 and then 32. The clamp keeps at least one pixel and at most the meter's width.
    int newLength = ((drawnLevel * 3 + 3) / 8) * (4 * unitH) / 48;
    if (thruMeter) newLength /= 2;
    newLength = clampValue(newLength, 1, width);
    if (newLength > length) {
      length = s16(newLength);
      activity = 0;
      const BrushId colour = !noteActivity ? BRUSH_GREEN : level > 126 ? BRUSH_RED : BRUSH_ORANGE;
      dc->fillRect({meter.left, meter.top, s16(meter.left + newLength), meter.bottom}, colour);
    }
    return;
  }
  if (length <= 0) return;
  // The bar loses this many pixels per call, and the thru meter half as many. Going from 30 to 28
  // repaints just the strip from 28 to 30, which avoids redrawing the whole bar.
  const int shrink = thruMeter ? 1 : 2;
  const int newLength = length > shrink ? length - shrink : 0;
  const BrushId background = thruMeter ? (selected ? BRUSH_BLACK : BRUSH_WHITE)
                                       : (selected ? BRUSH_DARK_GREY : BRUSH_LIGHT_GREY);
  dc->fillRect({s16(meter.left + newLength), meter.top, s16(meter.left + length), meter.bottom}, background);
  length = s16(newLength);
}

void updateTrackMeters() {
  if (currentDc() == nullptr) return;
  EngineState& s = engineState();
  const Rect mute = mainFieldRect(FIELD_TRACK_MUTE);
  for (int row = 0; row < TRACK_ROWS; ++row) {
    const int track = row + firstVisibleTrack;
    std::uint8_t activity = sharedLoad(&s.trackActivity[track]);
    // A muted track is marked 255 in the shared state as well, and drawMeter then leaves its cell
    // alone.
    if (trackRecord(s.currentPattern, track).mute) {
      activity = 255;
      sharedStore(&s.trackActivity[track], activity);
    }
    const int top = mute.top + row * unitH + unitH / 8 + unitH / 16;
    const Rect meter{s16(mute.left + unitW), s16(top), s16(mute.left + 4 * unitW),
                     s16(top + unitH - unitH / 16 - unitH / 4)};
    const std::uint8_t before = activity;
    drawMeter(meter, activity, meterLength[track], sharedLoad(&s.trackLevel[track]), track == s.currentTrack, false);
    // drawMeter worked on a local copy, so its change is written back here, and the shared value
    // is not stored again when nothing changed.
    if (activity != before) sharedStore(&s.trackActivity[track], activity);
  }
}

void listEntryText(const Rect& over, int maxChars, const char* shown, char* out, int capacity) {
  // Without a host the caller gets an empty string instead of undefined contents.
  out[0] = 0;
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  ValueEntryBox box;
  openEntryBoxWithText(box, *host, over, maxChars, shown);
  runEntryBox(box);
  // The text is taken from the shared entryText before the box is closed, and cut to the caller's
  // capacity.
  std::snprintf(out, static_cast<std::size_t>(capacity), "%s", entryText);
  closeEntryBox(box);
}

namespace {

void drawPanel(PanelField&) { drawTrackListContents(); }

bool valueField(PanelField& hit, int, int y, int code, int entry) {
  if (hit.id == FIELD_PATTERN_NUMBER) {
    patternNumberField(code, entry != 0);
    return true;
  }
  if (!isValueColumn(hit.id)) return false;
  // A y outside the rows arrives as row -1, which trackValueField ignores, and the click still
  // counts as handled.
  trackValueField(hit.id, trackRowAt(y), code, entry != 0);
  return true;
}

void click(PanelField& hit, int, int y, int code) {
  if (hit.id == FIELD_TRACK_MUTE) trackMuteClick(trackRowAt(y));
  if (hit.id == FIELD_TRACK_NAME && code == 1) trackNameClick(trackRowAt(y));
}

bool nameEntry(PanelField& hit, int, int) {
  if (hit.id == FIELD_TRACK_NAME) {
    // The current track is renamed whatever row was hit; it is the press on a name, through
    // trackNameClick, that makes a row current.
    editTrackName();
    return true;
  }
  if (hit.id == FIELD_PATTERN_NAME) {
    editPatternName();
    return true;
  }
  return false;
}

bool leftDownMenu(PanelField&, int x, int y) { return openQuantizeMenu(x, y); }

void tick(int code) { mainViewTick(code); }

}  // namespace

// The handlers have internal linkage, so code outside reaches them through the pointers set here.
void installTrackListPanel() {
  ListPanel panel;
  panel.drawPanel = &drawPanel;
  panel.valueField = &valueField;
  panel.click = &click;
  panel.nameEntry = &nameEntry;
  panel.tick = &tick;
  panel.leftDownMenu = &leftDownMenu;
  setTrackListPanel(panel);
}
