/*
 * Runs the part of the track editor that its grid and list views share: opening and closing, the
 * edited track, the current event, the row table, note marks, undo and the editor's buttons. The
 * views do the drawing and take the clicks. Moves are not carried out where they are asked for:
 * they set repositionPending, fullRedrawPending or rowStep, and editorTick has serviceList work
 * these off when no mouse button is held. Event times count within the track, while the engine's
 * position counts within the song; entryOffset is the difference between the two.
 */
#include "editors/editor_frame.h"

#include <algorithm>
#include <array>

#include "editors/audition.h"
#include "editors/step_input.h"
#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/tempo_signature_fields.h"
#include "views/view_bitmaps.h"

std::int16_t editorMode = EDITOR_MODE_GRID;
std::uint8_t tempoEditorOn = 0;
std::uint8_t signEditorOn = 0;
std::uint8_t editorShown = 0;
std::int16_t editPattern = 0;
FarPtr editTrackFirst = 0;
FarPtr currentEvent = 0;
// Added to an event's time to get its song position, and subtracted from the engine's position to
// get a time in the track.
Tick entryOffset = 0;
Tick positionOffset = 0;
Tick displayOffset = 0;
// While nonzero, editorTick moves the current event along with playback. Stepping by hand clears
// it; the unlock and cue commands set it.
std::uint8_t followPlayback = 0;
// The list row that holds currentEvent; fillRows arranges the other rows around it.
std::int16_t currentRow = 0;
// A step waiting for serviceList: -1 up, 1 down, 0 none.
std::int16_t rowStep = 0;
// Set by the first snapshot and cleared by openEditor, so later edits of the same session keep the
// first copy.
std::uint8_t undoTaken = 0;

namespace {

DisplayFilters filters;
EditorShellHooks shellHooks;
EditorModeView* modeViews[2] = {nullptr, nullptr};  // grid, list

// The kept place of keepEditorPlace.
Tick keptTime = 0;
// Two flags, because list and grid use the kept time independently: reposition clears the first,
// takeKeptGridPlace the second.
bool keptForList = false;
bool keptForGrid = false;

bool repositionPending = false;
bool fullRedrawPending = false;
// The event shown in each row, 0 for an empty one.
std::array<FarPtr, MAX_LIST_ROWS> rows{};

// Commands grayed while the editor is shown: for every track, and for a track of a pattern.
constexpr int GRAYED_ALWAYS[] = {1101, 1102, 1107, 1108, 1109, 1110, 1105, 1106, 1201, 2102, 2103,
                                 3110, 3111, 3109, 3228, 3229, 3230, 3231, 3232, 3233, 2112};
constexpr int GRAYED_FOR_MIDI_TRACKS[] = {2109, 2110, 2111, 2112, 2105, 2106, 2107,
                                          2101, 2104, 3102, 3103, 3104, 3105, 3106};
constexpr int SELECT_NOTES_FIRST = 3217;
constexpr int SELECT_NOTES_LAST = 3221;
constexpr int RECENT_FIRST = 3801;
constexpr int RECENT_LAST = 3808;

constexpr int EDITOR_BUTTON_FIRST = CMD_EDITOR_OK;
constexpr int EDITOR_BUTTON_LAST = CMD_PROCESS;

// The editor's field records, in the order they are listed.
constexpr int FIELD_COUNT = 13;
PanelField fields[FIELD_COUNT];
PanelField* fieldList = nullptr;

void setModeFieldStates();  // fields 1012, 1013 and 1014 hidden or shown for the mode

void drawArrowHook(PanelField& field) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const BitmapHandle b = viewBitmap(field.id == 1010 ? "EDIT_ARROW_UP_BM" : "EDIT_ARROW_DN_BM");
  if (b == 0) return;
  const Rect r = centreRect(field.rect, 24, 24);
  drawBitmapAt(*dc, b, r.left, r.top);
}

void drawZoomCaption(PanelField& field) { drawCaption(field, "Zoom"); }

// The tempo and signature editors win over the pattern track; pattern and track are ignored for
// them.
FarPtr trackFirstOf(int pattern, int track) {
  const EngineState& s = engineState();
  if (tempoEditorOn) return s.tempoTrack.firstEvent;
  if (signEditorOn) return s.signatureTrack.firstEvent;
  return trackRecord(pattern, track).firstEvent;
}

// Skips a leading slot that is not an event. An empty chain gives its end slot, not 0, so callers
// have to test for the end.
FarPtr firstEventFrom(FarPtr first) {
  if (first == 0) return 0;
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

bool enginePlaying() { return sharedLoad(&engineState().stopped) == 0; }

void enableMenu(int command, bool enabled) {
  if (WindowHost* host = windowHost()) host->enableMenuItem(command, enabled);
}

void showButtons(bool open) {
  if (!shellHooks.showButton) return;
  const bool special = tempoEditorOn || signEditorOn;
  const bool grid = editorMode == EDITOR_MODE_GRID;
  for (int id = EDITOR_BUTTON_FIRST; id <= EDITOR_BUTTON_LAST; ++id) {
    bool shown = open;
    // The tests run in order and a later one overrides an earlier one. Each includes `open`, so
    // closing hides the whole range of buttons.
    if (id >= CMD_FILTER_ON && id <= CMD_STEP_INPUT) shown = open && !special;
    if (id == CMD_INSERT_NOTE || id == CMD_CHANGE_EVENT) shown = open && !grid && !special;
    if (id == CMD_INSERT_OTHER) shown = open && !grid;
    if (id == CMD_HIDE_GROOVE || id == CMD_SNAP) shown = open && grid;
    if (id == CMD_PROCESS) shown = open && tempoEditorOn;
    shellHooks.showButton(id, shown);
  }
}

void pushButton(int id, bool pushed) {
  if (shellHooks.pushButton) shellHooks.pushButton(id, pushed);
}

void showFilterButtons() {
  // This order has to match the button ids counted up from CMD_FILTER_ON, and the array in
  // editorCommand.
  const bool states[6] = {filters.noteOns, filters.noteOffs, filters.programs,
                          filters.pitchWheel, filters.pressure, filters.controllers};
  for (int i = 0; i < 6; ++i) pushButton(CMD_FILTER_ON + i, states[i]);
}

// The last shown event before `target`, from the start of the track.
FarPtr lastShownBefore(Tick target) {
  // The seek takes an unsigned time, so a negative target is raised to 0 first.
  FarPtr at = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(target, 0)));
  FarPtr e = prevEvent(at);
  while (!isTrackStartSlot(e) && !isShownEvent(e)) e = prevEvent(e);
  return isTrackStartSlot(e) ? 0 : e;
}

void reposition() {
  const EngineState& s = engineState();
  // A kept place wins over the song position, once: the flag is cleared right after.
  Tick target = keptForList ? keptTime : sharedLoad(&s.tickPos) - entryOffset;
  keptForList = false;
  // One tick is added because the search looks before its target: for time 480 it looks before 481
  // and so finds an event at 480 itself.
  target = std::min<Tick>(target + 1, static_cast<Tick>(MAX_TICK));
  FarPtr found = lastShownBefore(target);
  if (found == 0) {
    // No shown event lies that early, so the current event becomes the first slot of the track,
    // which may itself be hidden or the end.
    currentEvent = editTrackFirst;
  } else {
    // With three shown notes at the same tick, the search finds the last. When playback is
    // followed that one stays current; otherwise the first of the three is taken.
    if ((!enginePlaying() || !followPlayback) && static_cast<Tick>(getTime(found)) == target - 1) {
      for (FarPtr p = prevShownEvent(found); p != 0 && getTime(p) == getTime(found); p = prevShownEvent(p)) found = p;
    }
    currentEvent = found;
  }
  fullRedrawPending = true;
}

// Fills the row table around the current event, which stays in currentRow.
void fillRows(int listRows, int fromBottom) {
  rows.fill(0);
  // Without an event that can be shown, the current row stays empty. Only at the end slot are the
  // rows above it filled, with the last events of the track.
  if (currentEvent == 0 || isTrackEndSlot(currentEvent) || !isShownEvent(currentEvent)) {
    if (listRows > 0) rows[static_cast<std::size_t>(currentRow)] = 0;
    if (currentEvent != 0 && isTrackEndSlot(currentEvent)) {
      // The end: the rows above show the last events.
      FarPtr e = prevShownEvent(currentEvent);
      for (int r = currentRow - 1; r >= 0 && e != 0; --r, e = prevShownEvent(e)) rows[static_cast<std::size_t>(r)] = e;
    }
    return;
  }
  if (fromBottom) {
    FarPtr e = currentEvent;
    // Looks ahead no further than the list has rows below the current one. With 10 rows and
    // currentRow 4 that is five events at most.
    for (int i = 0; i < listRows - 1 - currentRow; ++i) {
      const FarPtr n = nextShownEvent(e);
      if (n == 0) break;
      e = n;
    }
    // Fill from the last row upwards so that the current event lands in currentRow.
    int r = currentRow;
    int after = 0;
    // Counts the events found below. If there are only two, filling starts at row 4 + 2 = 6 and
    // goes upwards, which puts the current event back in row 4.
    for (FarPtr p = currentEvent; p != e; p = nextShownEvent(p)) ++after;
    r = currentRow + after;
    for (FarPtr p = e; p != 0 && r >= 0; p = prevShownEvent(p), --r) rows[static_cast<std::size_t>(r)] = p;
    return;
  }
  FarPtr e = currentEvent;
  int r = currentRow;
  // Goes back one event per row above the current one. With currentRow 4 and a single earlier
  // event, filling starts at row 3 and rows 0 to 2 stay empty.
  for (int i = 0; i < currentRow; ++i) {
    const FarPtr p = prevShownEvent(e);
    if (p == 0) break;
    e = p;
    --r;
  }
  for (; r < listRows && e != 0; ++r, e = nextShownEvent(e)) rows[static_cast<std::size_t>(r)] = e;
}

void drawWholeList() {
  EditorModeView* view = activeModeView();
  if (view == nullptr) return;
  // The table is filled even without a drawing context, so rowEvent gives the new rows to callers
  // that do not draw.
  fillRows(view->listRows(), rowStep < 0);
  if (currentDc() != nullptr) view->drawRows();
}

// Steps 2 to 5 of the list: a pending reposition, a row step, or a full redraw.
void serviceList() {
  EditorModeView* view = activeModeView();
  if (view == nullptr) return;
  const int listRows = view->listRows();
  bool moved = false;
  if (repositionPending) {
    repositionPending = false;
    // Has to be read before reposition(), which clears keptForList. The view is told true when the
    // move goes to the song position rather than a kept place.
    const bool atSong = !keptForList;
    reposition();
    view->repositioned(atSong);
  }
  if (rowStep != 0) {
    const FarPtr target = rowStep > 0 ? nextShownEvent(currentEvent) : prevShownEvent(currentEvent);
    const int row = currentRow + rowStep;
    if (target != 0) {
      currentEvent = target;
      moved = true;
      // Inside the list only the marking moves to the neighbouring row. At an edge, or with a
      // redraw already due, currentRow stays and the list scrolls under it.
      if (row >= 0 && row < listRows && !fullRedrawPending) {
        currentRow = static_cast<std::int16_t>(row);
        if (currentDc() != nullptr) view->drawCurrentRowInversion();
      } else {
        fullRedrawPending = true;
      }
    }
  }
  if (fullRedrawPending) {
    fullRedrawPending = false;
    // Has to run before rowStep is cleared below, since drawWholeList takes the filling direction
    // from its sign.
    drawWholeList();
  }
  if (moved) {
    WindowHost* host = windowHost();
    view->stepped(host != nullptr && host->keyDown(0x10));
    // A step that found no event sounds nothing.
    auditionEvent(currentEvent);
  }
  if (rowStep != 0) {
    rowStep = 0;
    // With the engine stopped, a step by hand ends following, so a later start of playback does
    // not pull the list along.
    if (!enginePlaying()) followPlayback = 0;
  }
}

}  // namespace

DisplayFilters& displayFilters() { return filters; }
void setEditorShellHooks(const EditorShellHooks& hooks) { shellHooks = hooks; }
const EditorShellHooks& editorShellHooks() { return shellHooks; }

void setEditorModeView(std::int16_t mode, EditorModeView* view) {
  // A mode other than EDITOR_MODE_GRID uses the second slot. A slot may stay null, which the
  // callers check.
  modeViews[mode == EDITOR_MODE_GRID ? 0 : 1] = view;
}

EditorModeView* activeModeView() { return activeModeViewFor(editorMode); }
EditorModeView* activeModeViewFor(std::int16_t mode) { return modeViews[mode == EDITOR_MODE_GRID ? 0 : 1]; }

bool editsMidiTrack() { return !tempoEditorOn && !signEditorOn; }

// Returned by reference so that the caller can change the count of whichever track is being
// edited.
std::int16_t& editedChunkCount() {
  EngineState& s = engineState();
  if (tempoEditorOn) return s.tempoTrack.chunkCount;
  if (signEditorOn) return s.signatureTrack.chunkCount;
  return trackRecord(editPattern, s.currentTrack).chunkCount;
}

void relocateEditedTrackNow() {
  if (editsMidiTrack()) relocateEditedTrack(editPattern, engineState().currentTrack);
}

void syncEditorTrack(int pattern, int track) {
  const EngineState& s = engineState();
  editPattern = static_cast<std::int16_t>(pattern);
  entryOffset = 0;
  // The offset is nonzero only for a pattern track below PARALLEL_PATTERN in song mode, with
  // editParallel off. If the entry starts 1920 ticks after SONG_START, an event at track time t
  // plays at song position t + 1920.
  if (s.songMode && editsMidiTrack() && pattern < PARALLEL_PATTERN && s.editParallel == 0)
    entryOffset = entryStart(s.recordEntry) - SONG_START;
  // The preference decides which of the two variables carries the offset; the other is 0, so their
  // sum equals entryOffset either way.
  if (preferences().actualPosition) {
    positionOffset = entryOffset;
    displayOffset = 0;
  } else {
    positionOffset = 0;
    displayOffset = entryOffset;
  }
  editTrackFirst = firstEventFrom(trackFirstOf(pattern, track));
  currentEvent = editTrackFirst;
}

// Returns 1 when the editor is open and 0 after a refusal. The tempo and signature flags have to
// be set before the call, as they decide which track is opened. `track` should be the engine's
// current track, which undo, auditioning and the chunk count use.
int openEditor(int pattern, int track) {
  EngineState& s = engineState();
  // Set first, because syncEditorTrack works out entryOffset from this entry.
  s.recordEntry = s.songPosition;
  if (sharedLoad(&s.recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  if (editsMidiTrack() && trackRecord(pattern, track).hasData == 0) {
    messageBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }
  if (shellHooks.showScrollBar) shellHooks.showScrollBar(false);
  syncEditorTrack(pattern, track);
  for (int c : GRAYED_ALWAYS) enableMenu(c, false);
  for (int c = RECENT_FIRST; c <= RECENT_LAST; ++c) enableMenu(c, false);
  if (editsMidiTrack())
    for (int c : GRAYED_FOR_MIDI_TRACKS) enableMenu(c, false);
  // The note selection commands make sense only in the grid of a pattern track; in the other cases
  // they are grayed.
  for (int c = SELECT_NOTES_FIRST; c <= SELECT_NOTES_LAST; ++c)
    enableMenu(c, editorMode == EDITOR_MODE_GRID && editsMidiTrack());
  pushButton(CMD_GRID, editorMode == EDITOR_MODE_GRID);
  pushButton(CMD_EVENT, editorMode != EDITOR_MODE_GRID);

  s.recordByLocator = 0;
  editorShown = 1;
  undoTaken = 0;
  currentRow = 0;
  rowStep = 0;
  keptForList = keptForGrid = false;
  sharedStore(&s.punch, std::uint8_t{0});
  takeNotification(&s.cycleJumped);  // a jump from before the opening: it opens at the song position anyway
  followPlayback = enginePlaying() ? 1 : 0;
  // The fields are built first: setModeFieldStates then sets their hidden flags, and the shell is
  // handed the finished list.
  buildEditorFields();
  setModeFieldStates();
  if (shellHooks.showEditorFields) shellHooks.showEditorFields(fieldList);
  showButtons(true);
  pushButton(CMD_SNAP, songSettings().gridSnap != 0);
  pushButton(CMD_HIDE_GROOVE, songSettings().hideGroove != 0);
  pushButton(CMD_STEP_INPUT, false);
  showFilterButtons();
  // The current event is found by the first editorTick without a held button, not here.
  repositionPending = true;
  return 1;
}

void closeEditor() {
  if (!editorShown) return;
  EngineState& s = engineState();
  for (int c : GRAYED_ALWAYS) enableMenu(c, true);
  for (int c = RECENT_FIRST; c <= RECENT_LAST; ++c) enableMenu(c, true);
  // Enabled for each kind of track; where openEditor had left them alone this changes nothing.
  for (int c : GRAYED_FOR_MIDI_TRACKS) enableMenu(c, true);
  for (int c = SELECT_NOTES_FIRST; c <= SELECT_NOTES_LAST; ++c) enableMenu(c, false);
  // Has to come before the tempo and signature flags are cleared below: editsMidiTrack() would
  // otherwise take their tracks for a pattern track.
  if (editsMidiTrack() && trackRecord(editPattern, s.currentTrack).hasData) clearEditorMarks(editTrackFirst);
  stopStepInput();
  pushButton(CMD_STEP_INPUT, false);
  if (shellHooks.showScrollBar) shellHooks.showScrollBar(true);
  showButtons(false);
  s.recordByLocator = 1;
  editorShown = 0;
  tempoEditorOn = signEditorOn = 0;
  pushButton(CMD_GRID, false);
  pushButton(CMD_EVENT, false);
  if (shellHooks.showMainFields) shellHooks.showMainFields();
}

void keepEditorPlace() {
  // The start and end slots are no place to come back to, so an earlier kept time is left as it
  // is.
  if (!editorShown || currentEvent == 0 || isTrackEndSlot(currentEvent) || isTrackStartSlot(currentEvent)) return;
  keptTime = static_cast<Tick>(getTime(currentEvent));
  keptForList = keptForGrid = true;
}

// Reads and clears the flag, so the grid uses a kept place once.
bool takeKeptGridPlace() {
  const bool kept = keptForGrid;
  keptForGrid = false;
  return kept;
}

void repositionEditor() { repositionPending = true; }
void requestFullListRedraw() { fullRedrawPending = true; }
bool listRedrawPending() { return fullRedrawPending || repositionPending; }
// Only the sign counts; 0 is taken as a step down.
void requestRowStep(int step) { rowStep = static_cast<std::int16_t>(step < 0 ? -1 : 1); }

bool stepToShownEvent(int direction) {
  const FarPtr target = direction < 0 ? prevShownEvent(currentEvent) : nextShownEvent(currentEvent);
  // Following ends even when there is no event in that direction. The step itself is left to
  // serviceList.
  followPlayback = 0;
  if (target == 0) return false;
  requestRowStep(direction);
  return true;
}

void showCurrentEvent() {
  if (isTrackStartSlot(currentEvent)) currentEvent = editTrackFirst;
  // After an edit or a filter change the current event may be hidden or gone from its place. The
  // nearest shown event before it takes over; if there is none, the current event stays.
  if (currentEvent != 0 && (isTrackEndSlot(currentEvent) || !isShownEvent(currentEvent))) {
    const FarPtr p = prevShownEvent(currentEvent);
    if (p != 0) currentEvent = p;
  }
  fullRedrawPending = true;
}

bool isTrackEndSlot(FarPtr slot) { return slot != 0 && isChainEnd(slot); }
bool isTrackStartSlot(FarPtr slot) { return slot != 0 && getKind(slot) == LINK_PREV; }

bool isShownEvent(FarPtr slot) {
  if (slot == 0 || isChainEnd(slot)) return false;
  const std::uint8_t kind = getKind(slot);
  if (!isEventKind(kind)) return false;
  // System kinds have no filter of their own and are shown whatever the buttons say.
  if (kind >= 0xF0) return true;
  switch (kind & 0xF0) {
    case 0x80: return filters.noteOffs;
    // In MIDI a note-on with velocity 0 is a note-off, so it follows the note-off filter.
    case 0x90: return getData2(slot) == 0 ? filters.noteOffs : filters.noteOns;
    case 0xA0:
    case 0xD0: return filters.pressure;
    case 0xB0: return filters.controllers;
    case 0xC0: return filters.programs;
    case 0xE0: return filters.pitchWheel;
    default: return false;
  }
}

// The search starts after `slot`, so the slot itself is not returned; 0 means that nothing shown
// follows.
FarPtr nextShownEvent(FarPtr slot) {
  if (slot == 0 || isChainEnd(slot)) return 0;
  for (FarPtr e = nextEvent(slot); !isChainEnd(e); e = nextEvent(e))
    if (isShownEvent(e)) return e;
  return 0;
}

FarPtr prevShownEvent(FarPtr slot) {
  if (slot == 0 || isTrackStartSlot(slot)) return 0;
  // The start slot ends the search, as the chain end does in nextShownEvent.
  for (FarPtr e = prevEvent(slot); !isTrackStartSlot(e); e = prevEvent(e))
    if (isShownEvent(e)) return e;
  return 0;
}

FarPtr rowEvent(int row) {
  if (row < 0 || row >= MAX_LIST_ROWS) return 0;
  return rows[static_cast<std::size_t>(row)];
}

void clearEditorMarks(FarPtr slot) {
  if (slot == 0) return;
  // The marks of a note are kept in byte 4 of its note-off. Only the three mark bits are cleared;
  // the other bits of that byte are left as they are.
  for (FarPtr e = slot; !isChainEnd(e); e = nextEvent(e))
    if (isNoteOff(e)) farToHost(e)[4] &= static_cast<std::uint8_t>(~(MARK_SELECTED | MARK_MOVED_COPY | MARK_REMOVE));
}

bool noteSelected(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  // A nonzero `open` means that no note-off was found, so there is no slot to hold a mark and the
  // note counts as not selected.
  return open == 0 && (farToHost(off)[4] & MARK_SELECTED) != 0;
}

void setNoteSelected(FarPtr noteOn, bool selected) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  // A note without its note-off cannot be selected; the call leaves the track alone.
  if (open != 0) return;
  if (selected) farToHost(off)[4] |= MARK_SELECTED;
  else farToHost(off)[4] &= static_cast<std::uint8_t>(~MARK_SELECTED);
}

// Clears the selection alone; unlike clearEditorMarks it leaves the moved-copy and remove marks.
void clearSelection() {
  if (editTrackFirst == 0) return;
  for (FarPtr e = editTrackFirst; !isChainEnd(e); e = nextEvent(e))
    if (isNoteOff(e)) farToHost(e)[4] &= static_cast<std::uint8_t>(~MARK_SELECTED);
}

bool anyNoteSelected() {
  if (editTrackFirst == 0) return false;
  for (FarPtr e = editTrackFirst; !isChainEnd(e); e = nextEvent(e))
    if (isNoteOff(e) && (farToHost(e)[4] & MARK_SELECTED) != 0) return true;
  return false;
}

// To be called before an edit changes the track. Only the first call of a session saves anything,
// so undo goes back behind all the edits since.
void takeEditorSnapshot() {
  if (undoTaken) return;
  if (tempoEditorOn) saveSpecialTrackUndo(UNDO_TEMPO_TRACK);
  else if (signEditorOn) saveSpecialTrackUndo(UNDO_SIGNATURE_TRACK);
  else saveTrackUndo(editPattern, engineState().currentTrack);
  undoTaken = 1;
}

void editorUndo() {
  if (!undoTaken) return;
  const bool hadEvent = currentEvent != 0 && !isTrackEndSlot(currentEvent) && !isTrackStartSlot(currentEvent);
  // Read before the undo, because the slot behind currentEvent may hold something else afterwards.
  const Tick oldTime = hadEvent ? static_cast<Tick>(getTime(currentEvent)) : SONG_START;
  performTrackUndo();
  const EngineState& s = engineState();
  if (editsMidiTrack()) {
    const TrackRecord& t = trackRecord(editPattern, s.currentTrack);
    // The undo may leave the pattern track empty; both the first and the current event then become
    // 0.
    editTrackFirst = t.hasData ? firstEventFrom(t.firstEvent) : 0;
  } else {
    editTrackFirst = firstEventFrom(trackFirstOf(editPattern, s.currentTrack));
  }
  currentEvent = editTrackFirst;
  if (editTrackFirst != 0) {
    const FarPtr at = seekTime(editTrackFirst, static_cast<std::uint32_t>(oldTime));
    currentEvent = at;
  }
  keepEditorPlace();
  showCurrentEvent();
  // showCurrentEvent has already asked for a redraw. Dropping the pending move keeps the list at
  // the restored time instead of sending it to the song position.
  repositionPending = false;
  if (!editsMidiTrack()) tempoOrSignatureTrackEdited();
}

// Returns 1 for the commands handled here, otherwise the answer of the active view, and 0 with no
// view or a closed editor.
int editorCommand(int id) {
  if (!editorShown) return 0;
  EngineState& s = engineState();
  switch (id) {
    case CMD_EDITOR_OK:
      closeEditor();
      return 1;
    case CMD_EDITOR_UNLOCK:
      followPlayback = 1;
      repositionPending = true;
      return 1;
    case CMD_EDITOR_CUE: {
      if (currentEvent == 0 || isTrackEndSlot(currentEvent)) return 1;
      // While playback is being followed, Cue only stops it. Otherwise playback starts anew from
      // the current event and is followed from there.
      if (enginePlaying() && followPlayback) {
        if (shellHooks.stopTransport) shellHooks.stopTransport();
        return 1;
      }
      if (enginePlaying() && shellHooks.stopTransport) shellHooks.stopTransport();
      const Tick at = isTrackStartSlot(currentEvent) ? SONG_START : static_cast<Tick>(getTime(currentEvent));
      // The engine locates in song time, so the entry's offset is added to the event's time.
      locate(at + entryOffset);
      if (shellHooks.continueTransport) shellHooks.continueTransport();
      followPlayback = 1;
      if (WindowHost* host = windowHost()) waitButtonRelease(*host);
      return 1;
    }
    case CMD_STEP_INPUT:
      if (sharedLoad(&s.stepInputOn) != 0) stopStepInput();
      else startStepInput();
      // The flag is read again, so the button shows what the engine state says after the call, not
      // what was asked for.
      pushButton(CMD_STEP_INPUT, sharedLoad(&s.stepInputOn) != 0);
      return 1;
    case CMD_UNDO:
      editorUndo();
      return 1;
    default:
      break;
  }
  if (id >= CMD_FILTER_ON && id <= CMD_FILTER_CTR) {
    // Same order as in showFilterButtons; the index is the distance from CMD_FILTER_ON.
    bool* states[6] = {&filters.noteOns, &filters.noteOffs, &filters.programs,
                       &filters.pitchWheel, &filters.pressure, &filters.controllers};
    bool& state = *states[id - CMD_FILTER_ON];
    state = !state;
    pushButton(id, state);
    // The filter just switched may hide the current event, so a shown one is looked for.
    showCurrentEvent();
    return 1;
  }
  if (EditorModeView* view = activeModeView()) return view->command(id);
  return 0;
}

namespace {

void setModeFieldStates() {
  const bool grid = editorMode == EDITOR_MODE_GRID;
  editorField(1012).hidden = editorField(1013).hidden = grid ? 0 : 1;
  // Field 1014 is there for pattern tracks in both modes, while 1012 and 1013 belong to the grid.
  editorField(1014).hidden = editsMidiTrack() ? 0 : 1;
}

}  // namespace

void drawEditor() {
  if (!editorShown || currentDc() == nullptr) return;
  setModeFieldStates();
  drawFieldTree(fieldList);
  drawEditorArea();
}

void drawEditorArea() {
  if (!editorShown || currentDc() == nullptr) return;
  setModeFieldStates();
  // Only drawing: the window's backing image is painted again after every handler that drew, so
  // a paint is no sign that the view should go back to the song position.
  if (EditorModeView* view = activeModeView()) view->drawArea();
}

void editorClick(int x, int y, int code, bool entry) {
  if (!editorShown) return;
  PanelField* f = hitTestField(fieldList, x, y);
  if (f == nullptr) return;
  if (f->id == 1010 || f->id == 1011) {
    // The arrows ask for the step first; if there is no event that way, the view does not hear of
    // the click.
    if (!stepToShownEvent(f->id == 1010 ? -1 : 1)) return;
    if (EditorModeView* view = activeModeView()) view->click(x, y, code, entry);
    return;
  }
  if (EditorModeView* view = activeModeView()) view->click(x, y, code, entry);
}

bool editorDoubleClickField(int x, int y) {
  if (!editorShown) return false;
  PanelField* f = hitTestField(fieldList, x, y);
  if (f == nullptr) return false;
  EditorModeView* view = activeModeView();
  return view != nullptr && view->isDoubleClickField(f->id);
}

void editorMouseMove(int x, int y) {
  if (!editorShown) return;
  if (EditorModeView* view = activeModeView()) view->mouseMove(x, y);
}

void editorTick(int) {
  if (!editorShown) return;
  EditorModeView* view = activeModeView();
  // Step input is served on each tick of an open editor, even while a mouse button is held.
  serviceStepInput();
  EngineState& s = engineState();
  if (enginePlaying() && followPlayback && currentEvent != 0) {
    const FarPtr next = nextShownEvent(currentEvent);
    // Moves on only once the next event's time has passed: with offset 1920 and the next event at
    // 480, that is from position 2401, since 2401 - 1920 = 481.
    if (next != 0 && sharedLoad(&s.tickPos) - entryOffset > static_cast<Tick>(getTime(next))) repositionPending = true;
  }
  // The cycle jumped back to the left locator: the song position went backwards, which the
  // following above never sees, so the rows and the grid are found again there.
  if (takeNotification(&s.cycleJumped) != 0 && enginePlaying() && followPlayback) {
    // A kept place would win over the song position in reposition(), so both flags are dropped.
    // The notification is taken first in the test above, so a jump is used up even when playback
    // is not followed.
    keptForList = keptForGrid = false;
    repositionPending = true;
  }
  // Nothing is redrawn while a button is held.
  if (leftDown || rightDown) return;
  // Requests made while a button was held are still pending and are served now, before the view's
  // own tick.
  serviceList();
  if (view != nullptr) view->tick();
}

PanelField* editorFieldList() { return fieldList; }
PanelField* editorFieldStorage() { return &fields[0]; }

PanelField& editorField(int id) { return fieldById(fields, FIELD_COUNT, id); }

void buildEditorFields() {
  const int W = unitW, H = unitH;
  struct FieldPlace {
    int id;
    int parent;  // 0: the editor list
    std::int16_t kind;
    int l, t, r, b;
    bool grown;
  };
  // Places are in character units of the current size. A parent stands before its children, so
  // that it is already set up when they are appended to it.
  const FieldPlace places[FIELD_COUNT] = {
      {1001, 0, FIELD_FRAME, 2 * W, 2 * H, 76 * W, 19 * H, true},
      {1010, 1001, FIELD_BUTTON, 56 * W + W / 2, 12 * H, 60 * W + W / 2 + 1, 14 * H, false},
      {1011, 1001, FIELD_BUTTON, 56 * W + W / 2, 16 * H, 60 * W + W / 2 + 1, 18 * H, false},
      {1014, 1001, FIELD_FRAME, 62 * W, 3 * H, 75 * W, 4 * H, true},
      {1012, 1001, FIELD_FRAME, 65 * W + W / 4 - W / 2, 10 * H, 68 * W + W / 4 - W / 2, 11 * H, true},
      {1013, 1001, FIELD_FRAME, 69 * W - W / 2, 10 * H, 72 * W - W / 2, 11 * H, true},
      {1002, 1001, FIELD_FRAME, 3 * W, 3 * H, 55 * W, 19 * H, false},
      {1003, 1002, FIELD_FRAME, 3 * W, 3 * H, 20 * W, 19 * H, false},
      {1004, 1002, FIELD_FRAME, 20 * W, 3 * H, 27 * W, 19 * H, false},
      {1005, 1002, FIELD_FRAME, 27 * W, 3 * H, 33 * W, 19 * H, false},
      {1006, 1002, FIELD_FRAME, 33 * W, 3 * H, 37 * W, 19 * H, false},
      {1007, 1002, FIELD_FRAME, 37 * W, 3 * H, 42 * W, 19 * H, false},
      {1008, 1002, FIELD_FRAME, 42 * W, 3 * H, 55 * W, 19 * H, false},
  };
  // Emptied first, so that building again does not append the fields to an old list.
  fieldList = nullptr;
  for (int i = 0; i < FIELD_COUNT; ++i) {
    const FieldPlace& sp = places[i];
    PanelField& f = fields[i];
    f.state = 0;
    initField(f, sp.id);
    f.kind = sp.kind;
    Rect r{static_cast<std::int16_t>(sp.l), static_cast<std::int16_t>(sp.t), static_cast<std::int16_t>(sp.r),
           static_cast<std::int16_t>(sp.b)};
    if (sp.grown) {
      // Shrinking by -1 makes the rectangle one unit larger on each side, which leaves room for
      // the frame.
      r = shrinkRect(r, -1);
      f.framed = 1;
      f.style = 1;
    }
    setFieldRect(f, r);
    if (sp.id == 1010 || sp.id == 1011) f.drawHook = drawArrowHook;
    if (sp.id == 1012) f.drawHook = drawZoomCaption;
    if (sp.parent == 0) {
      appendField(fieldList, f);
    } else {
      PanelField& parent = editorField(sp.parent);
      appendField(parent.firstChild, f);
    }
  }
}

// Returns the editing state to its starting values without touching menus or buttons. The
// registered views, the shell hooks and the built fields are kept.
void resetEditorFrame() {
  editorMode = EDITOR_MODE_GRID;
  tempoEditorOn = signEditorOn = 0;
  editorShown = 0;
  editPattern = 0;
  editTrackFirst = currentEvent = 0;
  entryOffset = positionOffset = displayOffset = 0;
  followPlayback = 0;
  currentRow = rowStep = 0;
  undoTaken = 0;
  filters = DisplayFilters{};
  keptTime = 0;
  keptForList = keptForGrid = false;
  repositionPending = fullRedrawPending = false;
  rows.fill(0);
  resetStepInput();
}
