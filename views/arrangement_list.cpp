/*
 * Draws and edits the arrangement entries around the current song position, together with the mute
 * strip of the current entry. The hooks installed at the end pass paints, clicks and edits to
 * handlers by field id; a handler turns the row into an entry, changes its record and repaints. An
 * entry's record holds its end, and moving its start means writing the end of the entry before it.
 * Changes to these ends are made while an EnginePauseScope is held. The strip is drawn by
 * inversion against drawnMuteMask, so its numbers have to be painted before its mutes.
 */
#include "views/arrangement_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/position_format.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "resources/virtual_keys.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/name_entry.h"
#include "views/main_field_table.h"
#include "views/track_list.h"
#include "views/entry_parsers.h"
#include "views/list_panels.h"
#include "views/transport_panel.h"
#include "views/value_entry_box.h"

std::int32_t drawnMuteMask = 0;

namespace {

constexpr const char* RECORDING_REFUSED = "Can't do this while recording!";
constexpr Tick LOCATOR_LIMIT = 0xFED00;
// Entry 30 must end at or before this after a length change.
constexpr Tick LAST_ENTRY_END_LIMIT = MAX_POSITION - 768;
constexpr int ENTRY_TRANSPOSE_LIMIT = 36;

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

EngineState& state() { return engineState(); }
bool recording() { return sharedLoad(&state().recording) != 0; }
bool stopped() { return sharedLoad(&state().stopped) != 0; }
int songPosition() { return state().songPosition; }

void refuse() { messageBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok); }

// Waits until the mouse button is up, so that a handler called repeatedly while it is held acts
// once per press. Without a window host it returns at once.
void releaseButton() {
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

void invalidate(const Rect& r, bool erase) {
  if (WindowHost* host = windowHost()) host->invalidate(&r, erase);
}

bool ctrlHeld() {
  WindowHost* host = windowHost();
  return host != nullptr && host->keyDown(KEY_CONTROL);
}

int fieldStyle(int id) {
  const PanelField* f = (&mainField(id));
  return f != nullptr ? f->style : 0;
}

Tick entryLength(int index) { return entryRecord(index).endTick - entryStart(index); }

std::string barText(int entry) { return formatPosition(entryStart(entry)).substr(0, 4); }

// Row r of the list across its three columns.
Rect listRow(int row) {
  const Rect bar = arrangementCell(FIELD_ENTRY_BAR, row);
  const Rect name = arrangementCell(FIELD_ENTRY_NAME, row);
  return {bar.left, bar.top, name.right, bar.bottom};
}

// Row r of the mute strip, level with the track list's row r.
Rect stripRow(int row) {
  // The row is inset by one at the left and right, so filling or inverting it leaves the strip's
  // edges alone.
  const Rect strip = mainFieldRect(FIELD_ENTRY_MUTE_STRIP);
  const int top = mainFieldRect(FIELD_TRACK_NUMBER).top + row * unitH;
  return {s16(strip.left + 1), s16(top), s16(strip.right - 1), s16(top + unitH)};
}

// The signature that decides a position step: the last event at or before the position when
// stepping forward, strictly before it when stepping back (the first one when there is none).
Signature stepSignature(Tick position, int direction) {
  const EngineState& s = state();
  FarPtr chosen = s.signatureInForce.firstEvent;
  for (FarPtr e = chosen; e != 0 && !isChainEnd(e); e = nextEvent(e)) {
    const Tick t = static_cast<Tick>(getTime(e));
    // The walk relies on the events being in time order and stops at the first one too late. With
    // a signature change at tick 3072, a forward step from 3072 uses the new bar length and a
    // backward step the old one, since the bar before the change still has the old length.
    if (direction > 0 ? t <= position : t < position) chosen = e;
    else break;
  }
  return signatureOf(chosen);
}

// What the user typed into the entry box over `over` as a position or a length (counted from
// `reference`); false when it does not parse.
bool typedPosition(const Rect& over, int maxChars, Tick reference, bool length, Tick& out, const std::string& shown) {
  char typed[ENTRY_TEXT_CHARS];
  listEntryText(over, maxChars, shown.c_str(), typed, sizeof typed);
  // lengthMode is global and changes how parsePosition reads the text. It must be back at 0
  // afterwards, or the next position typed elsewhere would be read as a length.
  lengthMode = length ? 1 : 0;
  const bool parsed = parsePosition(typed, reference, out);
  lengthMode = 0;
  return parsed;
}

std::string withoutLeadingBlanks(std::string text) {
  // For a text of blanks alone the search returns npos, and erase then empties the string.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void drawLength(int fieldId, Tick start, Tick length) {
  if (currentDc() == nullptr) return;
  const int oldFont = selectFont(*currentDc(), FONT_COUNTER);
  drawValueBox(mainFieldRect(fieldId), formatLength(start, length), false, fieldStyle(fieldId));
  selectFont(*currentDc(), oldFont);
}

// A length field of the current entry (Position Length, Pre Start): a click steps by the digit
// under the cursor, a double click takes a typed length; clamped to lo..hi.
Tick editLengthField(int fieldId, int x, Tick value, Tick reference, Tick hi, Tick lo, bool entry) {
  const Rect r = mainFieldRect(fieldId);
  Tick result = value;
  if (entry) {
    // When the typed text does not parse, result keeps the old value and only the clamp below can
    // change it.
    Tick typed = 0;
    const Rect over{r.left, r.top, s16(r.right + 1), s16(r.bottom - 1)};
    if (typedPosition(over, 14, reference, true, typed, withoutLeadingBlanks(formatLength(reference, value))))
      result = typed;
    invalidate({r.left, s16(r.top - unitH), r.right, s16(r.bottom + 2 * unitH)}, false);
  } else {
    result = value + positionStep(value, reference, r.right, x);
  }
  // std::clamp requires lo <= hi. That is why entryLengthField raises its upper limit to at least
  // 1 before calling.
  return std::clamp(result, lo, hi);
}

void drawCurrentEntryFields() {
  if (currentDc() == nullptr) return;
  const int e = songPosition();
  const ArrangementEntry& entry = entryRecord(e);
  drawLength(FIELD_POSITION_LENGTH, entryStart(e), entryLength(e));
  drawLength(FIELD_PRE_START, entryStart(e), entry.preStart);
  drawNumberBox(mainFieldRect(FIELD_ENTRY_TRANSPOSE), entry.transpose, false, 1);
}

void drawRows() {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  for (int row = 0; row < ARRANGEMENT_ROWS; ++row) {
    // Each row is blanked before the range check, so rows beyond either end of the arrangement
    // stay white. At song position 0 this is row 0, which would be entry -1.
    fillFieldRect(listRow(row), BRUSH_WHITE);
    const int e = entryOfRow(row);
    if (e < 0 || e > ARRANGEMENT_END) continue;
    const ArrangementEntry& entry = entryRecord(e);
    drawValueBox(arrangementCell(FIELD_ENTRY_BAR, row), barText(e), false, fieldStyle(FIELD_ENTRY_BAR));
    drawNumberBox(arrangementCell(FIELD_ENTRY_PATTERN, row), entry.patternNo + 1, false, fieldStyle(FIELD_ENTRY_PATTERN));
    char name[11];
    std::snprintf(name, sizeof name, "%.10s", entry.name);
    dc->drawTextCentred(arrangementCell(FIELD_ENTRY_NAME, row), name, true);
  }
  // Row 1 is the current entry. It is inverted last, once its cells are drawn, because inversion
  // acts on the finished pixels.
  dc->invertRect(listRow(1));
}

// The list shows the entry's pattern once it changed while stopped (or at the current entry).
void showEntryPattern(int pattern) {
  // While the parallel pattern is being edited, the selection stays where it is.
  if (state().editParallel == 0) selectPattern(pattern);
}

void entryBarField(int row, int x, int code, bool entry) {
  const int e = entryOfRow(row);
  // Entry 0 is excluded because moving a start writes the end of the entry before it, and there is
  // none.
  if (e < 1 || e > ARRANGEMENT_END) return;
  const Tick old = entryStart(e);
  const Tick lowLimit = entryStart(e - 1);  // exclusive
  // The start must stay after the previous entry's start and leave room for the next entry's
  // pre-start. If this entry ends at 6144 and the next has a pre-start of 96, the start must stay
  // below 6048.
  const Tick highLimit = entryRecord(e).endTick - entryRecord(e + 1).preStart;  // exclusive
  Tick start = old;
  const Rect cell = arrangementCell(FIELD_ENTRY_BAR, row);
  if (!entry) {
    (void)code;
    const Tick candidate = old + positionStep(old, 0, 32000, x);
    // A clicked step that would break a limit is dropped, not shortened.
    if (candidate > lowLimit && candidate < highLimit) start = candidate;
  } else {
    Tick typed = 0;
    if (typedPosition(offsetRect(cell, 0, -1), 4, 0, false, typed, withoutLeadingBlanks(barText(e)))) {
      if (typed > lowLimit && typed < highLimit) {
        start = typed;
      } else {
        // The last bar line reached from the old start towards it inside the limits.
        const int direction = typed > old ? 1 : -1;
        // Each step looks up the signature again, so bars of different lengths are followed. With
        // bars of 768 ticks, an old start of 3072, 6144 typed and an upper limit of 5000, the walk
        // reaches 3840 and 4608; 5376 is past the limit, so the start becomes 4608.
        for (;;) {
          const Tick next = start + direction * stepSignature(start, direction).barLength();
          if (next <= lowLimit || next >= highLimit || (direction > 0 ? next > typed : next < typed)) break;
          start = next;
        }
      }
    }
  }
  if (start != old) {
    EnginePauseScope pause;
    // This entry's own end stays put, so the previous entry gains exactly what this one loses, or
    // the reverse, and later entries do not move. The pre-starts are then fitted to the new
    // lengths.
    entryRecord(e - 1).endTick = start;
    clampPreStarts();
  }
  if (entry) {
    invalidate(cell, false);
    // The moved border changes the length of this entry and of the one before it, and either may
    // be the current one shown in the length field.
    invalidate(mainFieldRect(FIELD_POSITION_LENGTH), false);
    return;
  }
  drawValueBox(cell, barText(e), row == 1, fieldStyle(FIELD_ENTRY_BAR));
  drawLength(FIELD_POSITION_LENGTH, entryStart(songPosition()), entryLength(songPosition()));
}

void entryPatternField(int row, int code, bool entry) {
  const int e = entryOfRow(row);
  if (e < 0 || e > ARRANGEMENT_END) return;
  if (row == 1 && recording()) {
    refuse();
    return;
  }
  ArrangementEntry& record = entryRecord(e);
  const int old = record.patternNo;
  int value = old;
  const Rect cell = arrangementCell(FIELD_ENTRY_PATTERN, row);
  if (!entry) {
    // The upper bound is one below PARALLEL_PATTERN, so neither a click nor typing can put the
    // parallel pattern into an entry.
    value = clampValue(stepValue(old, code), 0, PARALLEL_PATTERN - 1);
  } else {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d", old + 1);
    char typed[ENTRY_TEXT_CHARS];
    listEntryText(offsetRect(cell, 0, -1), 2, shown, typed, sizeof typed);
    std::int32_t number = 0;
    if (parseInteger(typed, number)) value = std::clamp<std::int32_t>(number - 1, 0, PARALLEL_PATTERN - 1);
  }
  record.patternNo = static_cast<std::uint8_t>(value);
  // pattern refers to the first track of the pattern numbered patternNo. The two must be changed
  // together.
  record.pattern = trackAt(value, 0);
  if (!stopped()) {
    if (row == 1 || row == 0) {
      // While the transport runs, a change to the current entry or the one before it is followed
      // by a locate to the tick already reached, so the place in the song is kept. When stopped,
      // an edit in any row shows its pattern instead.
      locate(sharedLoad(&state().tickPos));
      if (row == 1) showEntryPattern(value);
    }
  } else if (!recording()) {
    showEntryPattern(value);
  }
  if (entry)
    invalidate(cell, false);
  else
    drawNumberBox(cell, value + 1, row == 1, fieldStyle(FIELD_ENTRY_PATTERN));
}

void entryLengthField(int x, bool entry) {
  const int e = songPosition();
  if (e > ARRANGEMENT_LAST_USER) return;
  const Tick start = entryStart(e);
  const Tick old = entryLength(e);
  // Every entry from here to the last user entry shifts with the change, so the last one's
  // distance to the limit is the room to grow. With a length of 3072 and 10000 ticks left, the
  // longest length is 13072.
  const Tick hi = old + (LAST_ENTRY_END_LIMIT - entryRecord(ARRANGEMENT_LAST_USER).endTick);
  Tick length = editLengthField(FIELD_POSITION_LENGTH, x, old, start, std::max<Tick>(hi, 1), 1, entry);
  // The shortest length is 1, so stepping up from it by a bar of 768 would give 769. Taking 1 off
  // returns to the round 768. Clicks further right in the field keep the plain sum.
  if (!entry && old == 1 && x < mainFieldRect(FIELD_POSITION_LENGTH).left + 10 * unitW && length > 1) length -= 1;
  if (length != old) {
    EnginePauseScope pause;
    const Tick difference = length - old;
    // Shifting the later ends by the same difference keeps those entries' lengths.
    for (int i = e; i <= ARRANGEMENT_LAST_USER; ++i) entryRecord(i).endTick += difference;
    ArrangementEntry& next = entryRecord(e + 1);
    // The next entry's pre-start reaches back into this one, so it must stay shorter than the new
    // length. At a length of 96 it is cut to 95.
    if (next.preStart >= length) next.preStart = s16(length - 1);
  }
  if (!entry) paintArrangementList();
}

void entryPreStartField(int x, bool entry) {
  const int e = songPosition();
  ArrangementEntry& record = entryRecord(e);
  const Tick start = entryStart(e);
  // Entry 0 has no predecessor to limit it. Any other pre-start must be shorter than the entry
  // before: after one of 768 ticks, at most 767. The store below applies MAX_PRE_START as well.
  const Tick hi = e == 0 ? MAX_PRE_START : entryLength(e - 1) - 1;
  Tick value;
  if (!entry && ctrlHeld())
    value = 0;
  else
    value = editLengthField(FIELD_PRE_START, x, record.preStart, start, hi, 0, entry);
  record.preStart = s16(std::clamp<Tick>(value, 0, MAX_PRE_START));
  if (!entry) drawLength(FIELD_PRE_START, start, record.preStart);
}

void entryTransposeField(int code, bool entry) {
  ArrangementEntry& record = entryRecord(songPosition());
  const int old = record.transpose;
  int value = old;
  const Rect r = mainFieldRect(FIELD_ENTRY_TRANSPOSE);
  if (!entry && ctrlHeld()) {
    value = 0;
  } else if (!entry) {
    value = clampValue(stepValue(old, code), -ENTRY_TRANSPOSE_LIMIT, ENTRY_TRANSPOSE_LIMIT);
  } else {
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d", old);
    char typed[ENTRY_TEXT_CHARS];
    listEntryText(offsetRect(r, 0, -1), 3, shown, typed, sizeof typed);
    std::int32_t number = 0;
    if (parseInteger(typed, number)) value = std::clamp<std::int32_t>(number, -ENTRY_TRANSPOSE_LIMIT, ENTRY_TRANSPOSE_LIMIT);
  }
  if (value != old) {
    record.transpose = static_cast<std::int8_t>(value);
    // Releasing all notes keeps those begun under the old transpose from sounding on. It happens
    // only when the value really changed.
    requestAllNotesOff();
  }
  if (entry)
    invalidate(r, false);
  else
    drawNumberBox(r, value, false, 1);
}

}  // namespace

int arrangementRowAt(int y) {
  const int top = mainFieldRect(FIELD_ENTRY_BAR).top;
  // The test against top is needed because integer division rounds towards zero: a y just above
  // the list would otherwise count as row 0. The unitH test prevents a division by zero.
  if (unitH <= 0 || y < top) return -1;
  const int row = (y - top) / unitH;
  return row < ARRANGEMENT_ROWS ? row : -1;
}

// At song position 5, row 0 is entry 4, row 1 entry 5 and row 8 entry 12. The result is not
// limited here, so callers check it before they use a record.
int entryOfRow(int row) { return songPosition() + row - 1; }

Rect arrangementCell(int fieldId, int row) {
  const Rect column = mainFieldRect(fieldId);
  const int top = column.top + row * unitH;
  return {column.left, s16(top), column.right, s16(top + unitH)};
}

void drawArrangementList(int position) {
  (void)position;
  if (state().editParallel == 0 && !recording()) requestThruNotesOff();
  paintArrangementList();
}

void paintArrangementList() {
  if (currentDc() == nullptr) return;
  drawCurrentEntryFields();
  drawRows();
}

void drawMuteStripNumbers() {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const Rect strip = mainFieldRect(FIELD_ENTRY_MUTE_STRIP);
  const int oldFont = selectFont(*dc, FONT_SMALL);
  // Right-aligned at x, as the handlers leave the context: the two characters end there.
  const TextAlign oldAlign = dc->setTextAlign(TextAlign::Right);
  const int textHeight = dc->textMetrics().height;
  for (int row = 0; row < TRACK_ROWS; ++row) {
    const Rect r = stripRow(row);
    fillFieldRect(r, BRUSH_LIGHT_GREY);
    const int track = row + firstVisibleTrack;
    const int x = strip.left + 1 + 3 * unitW / 2 + (track + 1 >= 10 ? 3 : 0);
    dc->textOut(x, r.top + (unitH - textHeight) / 2, formatTwo(track + 1));
  }
  dc->setTextAlign(oldAlign);
  selectFont(*dc, oldFont);
  // The grey fill has wiped every inversion, so the record of what is drawn must start again from
  // no mutes.
  drawnMuteMask = 0;
}

void drawMuteStrip(int position) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const std::int32_t mask = entryRecord(position).dropMask;
  for (int row = 0; row < TRACK_ROWS; ++row) {
    const std::int32_t bit = static_cast<std::int32_t>(1u << (row + firstVisibleTrack));
    // Inverting twice restores a row, so only rows whose bit differs may be touched. With track 0
    // at the top, going from mask 5 to mask 6 flips rows 0 and 1 and leaves row 2 inverted.
    if ((mask & bit) != (drawnMuteMask & bit)) dc->invertRect(stripRow(row));
  }
  // The whole mask is kept, including tracks outside the visible rows. After firstVisibleTrack
  // changes, drawMuteStripNumbers therefore has to run before this function, or old inversions
  // would stay on the wrong rows.
  drawnMuteMask = mask;
}

void stepSongPosition(int direction, int code) {
  const int old = songPosition();
  const int next = std::clamp(old + direction, 0, ARRANGEMENT_END);
  // At either end nothing happens, and this is tested before recording, so no refusal is shown
  // there.
  if (next == old) return;
  if (recording()) {
    refuse();
    releaseButton();
    return;
  }
  moveToSongPosition(next, (code & 2) != 0);
}

void moveToSongPosition(int entry, bool setLocators) {
  EngineState& s = state();
  const ArrangementEntry& record = entryRecord(entry);
  // The new position is stored before the locate and the redraws, since the list takes its rows
  // from songPosition.
  sharedStore(&s.songPosition, static_cast<std::uint8_t>(entry));
  // Pattern mode returns to SONG_START whichever entry is chosen; only song mode goes to the
  // entry's own start.
  Tick target = SONG_START;
  if (s.songMode != 0) {
    target = entryStart(entry);
    if (setLocators) {
      s.leftLocator = std::clamp<Tick>(entryStart(entry), 0, LOCATOR_LIMIT);
      const Tick end = record.endTick;
      s.rightLocator = std::clamp<Tick>(end, 0, LOCATOR_LIMIT);
      drawLocatorField(FIELD_LEFT_LOCATOR);
      drawLocatorField(FIELD_RIGHT_LOCATOR);
    }
  } else if (s.editParallel == 0) {
    s.currentPattern = record.patternNo;
  }
  locate(target);
  showEntryPattern(record.patternNo);
  drawArrangementList(s.songPosition);
  drawMuteStrip(s.songPosition);
}

bool arrangementValueField(int fieldId, int x, int y, int code, bool entry) {
  switch (fieldId) {
    case FIELD_ENTRY_BAR: {
      const int row = arrangementRowAt(y);
      // A y outside the rows changes nothing, but the function still returns true, because the
      // field was one of its own.
      if (row >= 0) entryBarField(row, x, code, entry);
      return true;
    }
    case FIELD_ENTRY_PATTERN: {
      const int row = arrangementRowAt(y);
      if (row >= 0) entryPatternField(row, code, entry);
      return true;
    }
    case FIELD_POSITION_LENGTH: entryLengthField(x, entry); return true;
    case FIELD_PRE_START: entryPreStartField(x, entry); return true;
    case FIELD_ENTRY_TRANSPOSE: entryTransposeField(code, entry); return true;
    default: return false;
  }
}

bool nameMeansStop(const char* name) {
  char upper[11];
  // Ten bytes are read whatever the name's length, so name must point to at least ten. The cast to
  // unsigned char is needed because toupper is undefined for other negative values than EOF.
  for (int i = 0; i < 10; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  upper[10] = 0;
  const char* found = std::strstr(upper, "STOP");
  while (found != nullptr) {
    // "Stop here" matches at offset 0 and "End stop" at offset 4 does not, so the word has to
    // begin at offset 3 or earlier.
    if (found - upper < 4) return true;
    found = std::strstr(found + 1, "STOP");
  }
  return false;
}

void editEntryName(int row) {
  const int e = entryOfRow(row);
  if (e < 0 || e > ARRANGEMENT_END) return;
  ArrangementEntry& record = entryRecord(e);
  const Rect cell = arrangementCell(FIELD_ENTRY_NAME, row);
  runEditTextBox(record.name, cell.left, cell.top);
  // stop is derived from the name and must be set again after each edit, or the flag would still
  // follow the old name.
  record.stop = nameMeansStop(record.name) ? 1 : 0;
  invalidate(cell, false);
}

void deleteSongPosition() {
  if (recording()) {
    refuse();
    releaseButton();
    return;
  }
  const int e = songPosition();
  deleteEntry(e);
  if (!stopped())
    locate(sharedLoad(&state().tickPos));
  else
    showEntryPattern(entryRecord(e).patternNo);
  drawMuteStrip(e);
  paintArrangementList();
  releaseButton();
}

void insertSongPosition() {
  if (recording()) {
    refuse();
    releaseButton();
    return;
  }
  const int e = songPosition();
  insertEntry(e);
  drawMuteStrip(e);
  paintArrangementList();
  releaseButton();
}

void muteStripClick(int row) {
  if (row < 0 || row >= TRACK_ROWS) return;
  const int track = row + firstVisibleTrack;
  ArrangementEntry& entry = entryRecord(songPosition());
  const std::int32_t bit = static_cast<std::int32_t>(1u << track);
  // A clear bit means that the track is about to be muted, so its notes are released first.
  // Unmuting needs no release.
  if ((entry.dropMask & bit) == 0) requestTrackNotesOff(LAYER_MAIN, track);
  entry.dropMask ^= bit;
  drawMuteStrip(songPosition());
  releaseButton();
}

void parallelMuteClick() {
  ArrangementEntry& parallel = entryRecord(ARRANGEMENT_PARALLEL);
  if (parallel.dropMask == 0) {
    requestAllNotesOff();
    // -1 sets all 32 bits and so mutes every track. The switch is all or nothing: a mask with only
    // some bits set is cleared by the next click.
    parallel.dropMask = -1;
  } else {
    parallel.dropMask = 0;
  }
  if (PanelField* button = (&mainField(FIELD_PARALLEL_MUTE))) {
    button->state = parallel.dropMask != 0 ? 1 : 0;
    drawField(*button);
  }
  releaseButton();
}

namespace {

void drawPanel(PanelField&) {
  paintArrangementList();
  // The numbers come first because they repaint the rows and reset drawnMuteMask; in the other
  // order they would wipe the mutes just drawn.
  drawMuteStripNumbers();
  drawMuteStrip(songPosition());
}

bool valueField(PanelField& hit, int x, int y, int code, int entry) {
  return arrangementValueField(hit.id, x, y, code, entry != 0);
}

void click(PanelField& hit, int, int y, int code) {
  switch (hit.id) {
    case FIELD_NEXT_POSITION: stepSongPosition(1, code); break;
    case FIELD_PREVIOUS_POSITION: stepSongPosition(-1, code); break;
    case FIELD_ENTRY_DELETE: deleteSongPosition(); break;
    case FIELD_ENTRY_INSERT: insertSongPosition(); break;
    // The strip lies level with the track list, so its row comes from trackRowAt and not from
    // arrangementRowAt.
    case FIELD_ENTRY_MUTE_STRIP: muteStripClick(trackRowAt(y)); break;
    case FIELD_PARALLEL_MUTE: parallelMuteClick(); break;
    default: break;
  }
}

bool nameEntry(PanelField& hit, int, int y) {
  if (hit.id != FIELD_ENTRY_NAME) return false;
  const int row = arrangementRowAt(y);
  if (row >= 0) editEntryName(row);
  return true;
}

}  // namespace

// Once installed, these hooks are the panel's way in: painting, stepping or typing a value,
// buttons and strip, and editing a name.
void installArrangementListPanel() {
  ListPanel panel;
  panel.drawPanel = &drawPanel;
  panel.valueField = &valueField;
  panel.click = &click;
  panel.nameEntry = &nameEntry;
  setArrangementListPanel(panel);
}
