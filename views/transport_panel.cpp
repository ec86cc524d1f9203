/*
 * Carries out clicks, keys and commands for the transport panel and shows the result. The three
 * click functions match the field hit and call a button action or a position edit, which changes
 * the shared EngineState, calls the transport operations and then updates the button states. A new
 * song position goes straight to tickPos while the engine is stopped; while it runs, it waits in
 * pendingLocate and is passed on through the installed link. Bar winding and counter steps share
 * one walk over the signature events. The display functions near the end read the engine state
 * back, so they also show changes the engine made by itself.
 */
#include "views/transport_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/event_slot.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/position_format.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/transport.h"
#include "platform/windowing/message_box.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "processing/track_undo.h"
#include "resources/virtual_keys.h"
#include "views/entry_parsers.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"
#include "views/value_entry_box.h"
#include "views/window_host.h"

std::int16_t soloOn = 0;
std::int32_t pendingLocate = 0;
std::int16_t pendingLocateSet = 0;
std::int32_t lastLocate = SONG_START;
std::int16_t leftLocatorChanged = 0;
std::int16_t rewindHeld = 0, forwardHeld = 0;

namespace {

constexpr Tick LOCATOR_MAX = 0xFED00;
constexpr std::uint8_t CHANNEL_OFF = 16;
const char* const WHILE_RECORDING = "Can't do this while recording!";
const char* const WHILE_INTERNAL = "Can't do this while\nInternal Record is actived!";

// Both entries may be null, so they are tested before they are called.
TransportLinks links;

EngineState& st() { return engineState(); }
bool engineStopped() { return sharedLoad(&st().stopped) != 0; }
bool isRecording() { return sharedLoad(&st().recording) != 0; }

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// Holds the caller until the mouse button is up, so that one press acts once. Forward and rewind
// skip this wait; transportTick ends their pressed state instead.
void waitRelease() {
  if (WindowHost* host = windowHost()) waitButtonRelease(*host);
}

// Does nothing without a window or a field tree, so the actions can call it without checks of
// their own.
void invalidateField(int id, bool erase = false) {
  WindowHost* host = windowHost();
  if (host == nullptr || mainTree() == nullptr) return;
  const Rect r = mainFieldRect(id);
  host->invalidate(&r, erase);
}

// A field with the caption strip above it and room below, as after an entry.
void invalidateWithCaption(const Rect& r) {
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  const Rect wide{r.left, s16(r.top - unitH), r.right, s16(r.bottom + 2 * unitH)};
  host->invalidate(&wide, false);
}

bool trackEditorOpen() { return editorActive != 0; }

// Switches to the counter font for this text and back to the normal one, because later drawing in
// the same context expects the normal font.
void drawPositionText(const Rect& r, Tick position, int style) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  selectFont(*dc, FONT_COUNTER);
  drawValueBox(r, formatPosition(position), false, style);
  selectFont(*dc, FONT_NORMAL);
}

// Draws the value of a position field at once, when the field is the main window's.
void redrawPosition(int fieldId, Tick value) {
  if (mainTree() == nullptr || currentDc() == nullptr) return;
  Rect r;
  if (!findFieldRect(mainTree(), fieldId, r)) return;
  drawPositionText(r, value, 1);
}

// A later request overwrites one still waiting. Because editedSongPosition reads the waiting value
// back, several winds in a row add up even though the engine has not moved yet.
void setPendingLocate(Tick position) {
  pendingLocate = position;
  pendingLocateSet = 1;
  if (links.requestPositionChange) links.requestPositionChange(position);
}

// The position winds and counter edits start from: tickPos while stopped, otherwise the
// position still waiting for the poll, or where the engine is when none waits.
Tick editedSongPosition() {
  if (engineStopped()) return sharedLoad(&st().tickPos);
  return pendingLocateSet != 0 ? pendingLocate : sharedLoad(&st().tickPos);
}

// Stores the position where editedSongPosition will read it next. The clock is repainted here, but
// the song position counter is not: callers draw it themselves.
void storeSongPosition(Tick position) {
  if (engineStopped()) {
    sharedStore(&st().tickPos, position);
    lastLocate = position;
  } else {
    setPendingLocate(position);
  }
  invalidateField(FIELD_CLOCK);
}

// Signature event times and values, walking from the first event.
struct SignatureTaken {
  Tick time;
  Signature signature;
  bool taken;
};
// Finds the last signature event before the position, or at it when includeAt is set. With events
// at 3072 and 6144 and position 6144, includeAt gives the event at 6144, while without it the one
// at 3072 is used, so a step back is measured in the bars it goes through. If no event qualifies,
// taken stays false, time stays 0 and the signature is that of the first event.
SignatureTaken signatureTaken(Tick position, bool includeAt) {
  const FarPtr first = st().signatureInForce.firstEvent;
  SignatureTaken result{0, signatureOf(first), false};
  if (first == 0 || !isEventKind(getKind(first))) return result;
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    const Tick t = static_cast<Tick>(getTime(e));
    // Ending the walk at the first later event relies on the chain being in time order.
    if (includeAt ? t > position : t >= position) break;
    result = {t, signatureOf(e), true};
  }
  return result;
}

// The engine state is read after finishRecording, so play and stop show what the take-over left
// behind; record and drop go dark.
void takeOverAndShow() {
  finishRecording();
  setTransportButtons(!engineStopped(), engineStopped(), 0);
}

}  // namespace

void setTransportLinks(const TransportLinks& newLinks) { links = newLinks; }

void setTransportButtons(int playing, int stoppedFlag, int recordFlag) {
  if (mainTree() == nullptr) return;
  setMainFieldState(FIELD_PLAY, playing != 0);
  setMainFieldState(FIELD_STOP, stoppedFlag != 0);
  // Pause follows playing alone, so a stopped transport shows both stop and pause pressed.
  setMainFieldState(FIELD_PAUSE, playing == 0);
  if (recordFlag != -1 && !trackEditorOpen()) {
    setMainFieldState(FIELD_DROP, recordFlag);
    setMainFieldState(FIELD_RECORD, recordFlag);
  }
}

// Measures how far the position lies inside its bar, counted from the signature event in force,
// and moves to a neighbouring bar line. With bars of 768 ticks from 3072, position 3172 has offset
// 100: forward adds 668 and reaches 3840, back while stopped reaches 3072. Ten bars apply only
// when the position is already on a bar line.
Tick windBars(int direction, int code) {
  Tick p = editedSongPosition();
  const SignatureTaken sig = signatureTaken(p, direction > 0);
  const int n = sig.signature.numerator;
  const int d = sig.signature.denominator;
  const Tick beat = TICKS_PER_WHOLE / d;
  const Tick bar = n * beat;
  BarsBeatsTicks split = barsBeatsTicks(p - sig.time, n, d);
  if (!sig.taken) {
    // Tick 3072 lies (4 x d) mod n beats after a bar line of a grid starting at tick 0.
    split.beats -= (4 * d) % n;
    // In 3/4 the shift is 16 mod 3 = 1 beat, so beat 0 becomes -1 and wraps to 2, the last beat of
    // the bar before.
    if (split.beats < 0) split.beats += n;
  }
  const Tick offset = split.beats * beat + split.ticks;
  if (direction > 0) {
    if (offset != 0) p += bar - offset;
    else p += code == 3 ? 10 * bar : bar;
  } else {
    if (offset != 0) {
      p -= offset;
      // A running engine has moved past the bar line again by the next click. Without the extra
      // bar, repeated rewinds would keep returning to the same line. In the example above, 3172
      // goes to 2304.
      if (!engineStopped()) p -= bar;
    } else {
      p -= code == 3 ? 10 * bar : bar;
    }
  }
  p = std::clamp<Tick>(p, 0, MAX_POSITION);
  moveSongPosition(p);
  return p;
}

// The store comes first, so that a view following the position finds the new value. Both the shown
// view and its followPosition hook may be absent.
void moveSongPosition(Tick position) {
  storeSongPosition(position);
  redrawPosition(FIELD_SONG_POSITION, position);
  if (const UpperView* view = shownUpperView())
    if (view->followPosition) view->followPosition();
}

void setLocators(Tick left, Tick right) {
  EngineState& s = st();
  left = std::clamp<Tick>(left, 0, LOCATOR_MAX);
  right = std::clamp<Tick>(right, 0, LOCATOR_MAX);
  // An unchanged left locator raises no flag and calls no hook, so the cycle data are not rebuilt
  // for nothing. The comparison uses the clamped value.
  if (left != sharedLoad(&s.leftLocator)) {
    sharedStore(&s.leftLocator, left);
    leftLocatorChanged = 1;
    // The low byte of cycle alone decides whether cycle is on; the same mask is used wherever this
    // code tests it.
    if ((sharedLoad(&s.cycle) & 0xFF) != 0 && links.cycleChanged) links.cycleChanged();
  }
  sharedStore(&s.rightLocator, right);
  invalidateField(FIELD_LEFT_LOCATOR);
  invalidateField(FIELD_RIGHT_LOCATOR);
}

Tick positionStep(Tick value, Tick reference, int rightEdge, int x) {
  return positionStep(value, reference, rightEdge, x, buttonState);
}

// stepValue turns the button code into a signed count: its sign selects the signature before or at
// the position, and its size multiplies the unit chosen by x. With unitW 8 and a right edge of
// 200, x = 177 steps ticks, 160 the edit note length, 130 beats, and 128 or less whole bars.
Tick positionStep(Tick value, Tick reference, int rightEdge, int x, int code) {
  const int s = stepValue(0, code);
  // Signature events lie at song times, so a value relative to a reference must be made absolute
  // before the lookup.
  const SignatureTaken sig = signatureTaken(value + reference, s > 0);
  const int d = sig.signature.denominator;
  const int n = sig.signature.numerator;
  const int W = unitW;
  Tick unit;
  if (!preferences().simpleBarDisplay) {
    if (x > rightEdge - 3 * W) unit = 1;
    else if (x > rightEdge - 6 * W) unit = songSettings().editNoteLength;
    else if (x > rightEdge - 9 * W) unit = TICKS_PER_WHOLE / d;
    else unit = n * TICKS_PER_WHOLE / d;
  } else {
    // The simple display has no sub-division zone; the tick zone takes up its width, and beats and
    // bars keep their places.
    if (x > rightEdge - 6 * W) unit = 1;
    else if (x > rightEdge - 9 * W) unit = TICKS_PER_WHOLE / d;
    else unit = n * TICKS_PER_WHOLE / d;
  }
  return unit * s;
}

// Returns the new value and leaves storing it to the caller. Without a tree, the field or, for
// typed entry, a window, the value comes back unchanged and not clamped.
Tick editPositionField(int x, int fieldId, Tick value, Tick reference, Tick maximum, Tick minimum, int entry) {
  Rect r{};
  if (mainTree() == nullptr || !findFieldRect(mainTree(), fieldId, r)) return value;
  Tick result = value;
  if (entry == 1) {
    WindowHost* host = windowHost();
    if (host == nullptr) return value;
    Rect over = r;
    over.bottom = s16(over.bottom - 1);
    over.right = s16(over.right + 1);
    // The box starts with the value as the counter shows it, so Enter alone keeps it.
    std::string shown = formatPosition(value);
    shown.erase(0, shown.find_first_not_of(' '));
    ValueEntryBox box;
    openEntryBoxWithText(box, *host, over, 14, shown.c_str());
    // Must precede runEntryBox and the parsing below, which reads the typed text relative to
    // referenceTick.
    setReferenceTick(box, reference);
    runEntryBox(box);
    Tick parsed = 0;
    // Text that cannot be parsed leaves the old value in place, though it is still clamped to the
    // limits below.
    if (parsePosition(entryText, referenceTick, parsed)) result = parsed;
    closeEntryBox(box);
    result = std::clamp<Tick>(result, minimum, maximum);
    invalidateWithCaption(r);
    return result;
  }
  result = std::clamp<Tick>(value + positionStep(value, reference, r.right, x), minimum, maximum);
  redrawPosition(fieldId, result);
  return result;
}

// ---- the buttons ---------------------------------------------------------------------------

void playButton() {
  transportPlay();
  setTransportButtons(1, 0, -1);
  // A position still waiting from before the start is dropped; otherwise the next wind would begin
  // from it and not from where the engine plays. The -1 above leaves record and drop as they are,
  // so play does not hide a recording.
  pendingLocateSet = 0;
  updatePositionHeader();
  showPositionDisplays();
}

void stopButton() {
  transportStop();
  setTransportButtons(0, 1, 0);
  pendingLocateSet = 0;
  // Read after transportStop, so that it holds the tick where the engine came to rest.
  lastLocate = sharedLoad(&st().tickPos);
  showPositionDisplays();
}

void pauseButton() {
  transportPause();
  // Pause can leave the engine stopped or running, so the buttons follow the state found
  // afterwards.
  if (engineStopped()) setTransportButtons(0, 1, -1);
  else setTransportButtons(1, 0, -1);
  showPositionDisplays();
}

// The button code itself serves as the record mode, unless the mixer is active and bit 0 is set;
// then the user is asked. If nothing starts, the buttons are set from the engine's real state,
// which may still be recording.
void recordButton(int code) {
  if (trackEditorOpen()) return;
  int mode = code;
  if (mixerActive != 0 && (code & 1) != 0) mode = askRecordMode();
  if (mode != RECORD_NONE && startRecording(mode) == 1) setTransportButtons(!engineStopped(), engineStopped(), 1);
  else setTransportButtons(!engineStopped(), engineStopped(), isRecording() ? 1 : 0);
  invalidateField(FIELD_UPPER_AREA);
}

// Toggles recording. A press while recording or waiting to record ends it and takes the data over.
// Otherwise the target pattern, offset and write positions are prepared first, then recording is
// raised, and last either recordPending or recordingActive, depending on whether the engine is
// stopped.
void dropButton() {
  if (trackEditorOpen()) return;
  EngineState& s = st();
  // A drop-in made while stopped has recordPending set and is ended by the second press in the
  // same way as an active one.
  if (sharedLoad(&s.recordPending) != 0 || isRecording()) {
    sharedStore(&s.recordingActive, std::uint8_t{0});
    sharedStore(&s.recordPending, std::uint8_t{0});
    sharedStore(&s.clickRecording, std::uint8_t{0});
    takeOverAndShow();
    return;
  }
  const int track = std::clamp<int>(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  if (mixerActive != 0) {
    TrackRecord& t = trackRecord(s.currentPattern, track);
    const RecordingHooks& hooks = recordingHooks();
    // Checked before any recording state is changed, so a refusal leaves nothing to undo. Without
    // the mixerPort hook there is no check.
    if (hooks.mixerPort && t.port != hooks.mixerPort()) {
      messageBox("Mixer and current track\nmust have the same\nport setting!", BoxIcon::Stop, BoxButtons::Ok);
      return;
    }
    // An empty track gets channel 16, just past the MIDI channels 0..15, and thruChannel is set
    // along with it because thru plays through the current track's settings. A track with data
    // keeps its channel.
    if (!t.hasData) {
      t.channel = CHANNEL_OFF;
      sharedStore(&s.thruChannel, CHANNEL_OFF);
    }
  }
  // Dropping in by hand replaces an armed punch, so its push button has to be updated too.
  if (s.punch != 0) {
    sharedStore(&s.punch, std::uint8_t{0});
    updatePushButtonStates();
  }
  if (s.internalRecPort != 0) {
    sharedStore(&s.midiThru, std::uint8_t{0});
    preferences().resetOnStop = false;
    sharedStore(&s.clickOn, std::uint8_t{0});
    invalidateField(FIELD_MIDI_THRU);
  }
  s.recordPattern = s.currentPattern;
  // Take counter, mask and take pattern are made ready before takeRecording is raised, so whoever
  // sees the flag finds them prepared.
  if ((sharedLoad(&s.cycle) & 0xFF) != 0) {
    s.takeIndex = 0;
    s.takeMask = 0;
    prepareTakePattern(trackRecord(s.recordPattern, track));
    sharedStore(&s.takeRecording, std::uint8_t{1});
  }
  // The offset is the distance of the chosen arrangement entry from SONG_START: an entry starting
  // 1536 ticks later gives 1536. In pattern mode, or while the parallel pattern is edited, it
  // stays 0.
  s.recordOffset = 0;
  if (s.songMode != 0 && s.editParallel == 0) {
    const int entry = std::clamp<int>(s.recordByLocator == 1 ? s.songPosition : s.recordEntry, 0, ARRANGEMENT_END);
    s.recordOffset = entryStart(entry) - SONG_START;
  }
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  s.sysexBytesIn = 0;
  s.sysexStarted = 0;
  s.sysexOpen = 0;
  sharedStore(&s.clickRecording, std::uint8_t{1});
  // The release store must stay behind the buffer setup above: a thread that reads 1 with an
  // acquire load then also sees the reset write position and sysex state.
  sharedStore(&s.recording, std::int16_t{1}, std::memory_order_release);
  WindowHost* host = windowHost();
  if (host != nullptr && host->keyDown(KEY_SHIFT)) {
    // A replacing drop-in: the take-over clears the dropped range of the old track.
    s.dropInPos = sharedLoad(&s.tickPos);
    s.dropIn = 1;
    s.recTrack = s16(track);
    TrackRecord& t = trackRecord(s.recordPattern, track);
    // The old mute is saved before it is overwritten. Notes of the track already sounding are
    // released by request, since muting would leave them hanging.
    s.recTrackMuteSaved = t.mute;
    t.mute = 1;
    requestTrackNotesOff(s.editParallel != 0 ? 1 : 0, track);
  }
  // Comes after the drop-in fields are filled in. A stopped engine gets a waiting request; a
  // running one becomes active at once, again with release order.
  if (engineStopped()) sharedStore(&s.recordPending, std::uint8_t{1});
  else sharedStore(&s.recordingActive, std::uint8_t{1}, std::memory_order_release);
  setTransportButtons(!engineStopped(), engineStopped(), 1);
}

void toggleMidiThru() {
  EngineState& s = st();
  if (s.internalRecPort != 0) {
    messageBox(WHILE_INTERNAL, BoxIcon::Exclamation, BoxButtons::Ok);
    return;
  }
  const bool on = sharedLoad(&s.midiThru) == 0;
  sharedStore(&s.midiThru, std::uint8_t{on ? std::uint8_t{1} : std::uint8_t{0}});
  // Switching thru off would leave held thru notes sounding, so their release is requested. The
  // value 255 tells drawThruMeter that there is nothing to show.
  if (!on) {
    sharedStore(&s.thruActivity, std::uint8_t{255});
    requestThruNotesOff();
  }
  invalidateField(FIELD_MIDI_THRU);
}

void toggleSongMode() {
  EngineState& s = st();
  if (isRecording()) {
    messageBox(WHILE_RECORDING, BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  const bool toSong = s.songMode == 0;
  // Uses the mode being entered: the parallel layer is edited only when song mode begins with the
  // parallel pattern current. Leaving song mode clears it.
  s.editParallel = toSong && s.currentPattern == PARALLEL_PATTERN ? 1 : 0;
  sharedStore(&s.songMode, std::uint8_t{toSong ? std::uint8_t{1} : std::uint8_t{0}});
  // A running engine is located again at its own tick so that it goes on in the new mode from
  // there.
  if (!engineStopped()) locate(sharedLoad(&s.tickPos));
  setMainFieldState(FIELD_SONG_MODE, s.songMode);
  invalidateField(FIELD_ARRANGEMENT_PANEL);
}

void toggleCycle() {
  EngineState& s = st();
  if (isRecording()) {
    messageBox(WHILE_RECORDING, BoxIcon::Stop, BoxButtons::Ok);
  } else if (s.internalRecPort != 0) {
    messageBox(WHILE_INTERNAL, BoxIcon::Stop, BoxButtons::Ok);
  } else {
    const bool on = (sharedLoad(&s.cycle) & 0xFF) == 0;
    // The restart data must exist before the cycle flag is raised, because a running engine may
    // act on the flag at once.
    if (on && !engineStopped()) prepareCycle();
    sharedStore(&s.cycle, std::int16_t{on ? std::int16_t{1} : std::int16_t{0}});
    // Cycle and punch exclude each other; togglePunch clears cycle in the same way.
    if (on && s.punch != 0) sharedStore(&s.punch, std::uint8_t{0});
  }
  // Also reached after a refusal, so that the button shows the mode really in force.
  updatePushButtonStates();
}

void togglePunch() {
  EngineState& s = st();
  // With the track editor open the command is ignored without a message, and the buttons are not
  // updated.
  if (trackEditorOpen()) return;
  if (isRecording()) {
    messageBox(WHILE_RECORDING, BoxIcon::Stop, BoxButtons::Ok);
  } else if (s.internalRecPort != 0) {
    messageBox(WHILE_INTERNAL, BoxIcon::Stop, BoxButtons::Ok);
  } else {
    const bool on = s.punch == 0;
    sharedStore(&s.punch, std::uint8_t{on ? std::uint8_t{1} : std::uint8_t{0}});
    if (on && (sharedLoad(&s.cycle) & 0xFF) != 0) sharedStore(&s.cycle, std::int16_t{0});
  }
  updatePushButtonStates();
}

// Fills both layers first and then enables one track. With Solo on and track 5 of the main layer
// current, playEnableMain[5] is the single 1 among the 48 entries. The choice is made at the time
// of the call, so it must be called again after the current track or edited layer changes.
void applySoloEnables() {
  EngineState& s = st();
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    sharedStore(&s.playEnableMain[i], std::uint8_t{soloOn != 0 ? std::uint8_t{0} : std::uint8_t{1}});
    sharedStore(&s.playEnableParallel[i], std::uint8_t{soloOn != 0 ? std::uint8_t{0} : std::uint8_t{1}});
  }
  if (soloOn == 0) return;
  const int track = std::clamp<int>(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  std::uint8_t* layer = s.editParallel == 1 ? s.playEnableParallel : s.playEnableMain;
  sharedStore(&layer[track], std::uint8_t{1});
}

void toggleSolo() {
  soloOn = soloOn != 0 ? 0 : 1;
  // Notes sounding on tracks about to be disabled are released first. Switching Solo off silences
  // no track and needs no release.
  if (soloOn != 0) requestAllNotesOff();
  applySoloEnables();
  updatePushButtonStates();
}

void switchSoloOff() {
  if (soloOn != 0) toggleSolo();
}

void undoButton() {
  if (editorActive != 0) {
    // The editor's own undo goes first. When it returns true it has handled the command, and both
    // the general undo and the repaint are skipped.
    if (editorView().undo && editorView().undo()) return;
    undoCommand(UndoView::Editor);
  } else if (mixerActive != 0) {
    undoCommand(UndoView::Mixer);
  } else {
    undoCommand(UndoView::TrackList);
  }
  invalidateField(FIELD_UPPER_AREA);
}

// ---- click routing ---------------------------------------------------------------------------

bool transportModeClick(const PanelField& hit, int code) {
  switch (hit.id) {
    case FIELD_RECORD:
      // Returning true although nothing happens keeps the click from being passed on to the later
      // routing steps.
      if (trackEditorOpen()) return true;
      recordButton(code);
      waitRelease();
      return true;
    case FIELD_DROP:
      if (trackEditorOpen()) return true;
      dropButton();
      waitRelease();
      return true;
    case FIELD_SONG_MODE:
      // Codes other than 1 are used up without switching the mode.
      if (code != 1) return true;
      toggleSongMode();
      waitRelease();
      return true;
    default:
      return false;
  }
}

bool transportValueField(const PanelField& hit, int x, int, int entry) {
  EngineState& s = st();
  switch (hit.id) {
    case FIELD_SONG_POSITION: {
      const Tick value = editPositionField(x, FIELD_SONG_POSITION, editedSongPosition(), 0, MAX_POSITION, 0, entry);
      // Stored even when the value is unchanged, so with the engine running every edit of this
      // counter sends a position request.
      storeSongPosition(value);
      if (editorActive != 0 && editorView().paint) invalidateField(FIELD_UPPER_AREA);
      return true;
    }
    case FIELD_LEFT_LOCATOR: {
      const Tick value = editPositionField(x, FIELD_LEFT_LOCATOR, s.leftLocator, 0, LOCATOR_MAX, 0, entry);
      // Same rule as in setLocators: an unchanged left locator must not trigger a rebuild of the
      // cycle data.
      if (value != s.leftLocator) {
        sharedStore(&s.leftLocator, value);
        leftLocatorChanged = 1;
        if ((sharedLoad(&s.cycle) & 0xFF) != 0 && links.cycleChanged) links.cycleChanged();
      }
      return true;
    }
    case FIELD_RIGHT_LOCATOR: {
      const Tick value = editPositionField(x, FIELD_RIGHT_LOCATOR, s.rightLocator, 0, LOCATOR_MAX, 0, entry);
      sharedStore(&s.rightLocator, value);
      return true;
    }
    default:
      return false;
  }
}

bool transportButtonClick(const PanelField& hit, int code) {
  switch (hit.id) {
    case FIELD_MIDI_THRU:
      toggleMidiThru();
      waitRelease();
      return true;
    case FIELD_PLAY:
      playButton();
      waitRelease();
      return true;
    case FIELD_STOP:
      stopButton();
      waitRelease();
      return true;
    case FIELD_PAUSE:
      pauseButton();
      waitRelease();
      return true;
    case FIELD_FORWARD:
      // The wind happens at once and the button is marked as held; transportTick releases it
      // later.
      windBars(1, code);
      forwardHeld = 1;
      setMainFieldState(FIELD_FORWARD, 1);
      return true;
    case FIELD_REWIND:
      windBars(-1, code);
      rewindHeld = 1;
      setMainFieldState(FIELD_REWIND, 1);
      return true;
    default:
      return false;
  }
}

// ---- drawing ---------------------------------------------------------------------------------

void drawSongPositionField() {
  if (mainTree() == nullptr) return;
  // Shows tickPos even while another position waits in pendingLocate; the waiting value is drawn
  // by redrawPosition.
  drawPositionText(mainFieldRect(FIELD_SONG_POSITION), sharedLoad(&st().tickPos), 1);
}

void drawLocatorField(int id) {
  if (mainTree() == nullptr) return;
  const Tick value = id == FIELD_LEFT_LOCATOR ? sharedLoad(&st().leftLocator) : sharedLoad(&st().rightLocator);
  drawPositionText(mainFieldRect(id), value, 1);
}

void drawClockField() {
  if (mainTree() == nullptr || mainField(FIELD_CLOCK).hidden != 0) return;
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  selectFont(*dc, FONT_COUNTER);
  drawValueBox(mainFieldRect(FIELD_CLOCK), formatClock(sharedLoad(&st().tickPos)), false, 1);
  selectFont(*dc, FONT_NORMAL);
}

void drawThruField() {
  if (mainTree() == nullptr) return;
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const Rect r = mainFieldRect(FIELD_MIDI_THRU);
  const Rect inside = shrinkRect(r, 1);
  if (sharedLoad(&st().midiThru) != 0) {
    dc->fillRect(inside, BRUSH_LIGHT_GREY);
    return;
  }
  dc->fillRect(inside, BRUSH_WHITE);
  const TextAlign oldAlign = dc->setTextAlign(TextAlign::Left);
  dc->textOut(r.left + unitW / 4 + 2 * unitW, r.top + 1, "OFF");
  dc->setTextAlign(oldAlign);
}

// Shows one activity report and then marks it as used with 255, so later calls draw nothing until
// a new value arrives. Activity 1 draws the bar; other values just clear the field to grey.
void drawThruMeter(std::uint8_t activity, std::uint8_t level) {
  if (mainTree() == nullptr || mainViewActive == 0 || activity == 255) return;
  EngineState& s = st();
  if (sharedLoad(&s.midiThru) == 0) return;
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const Rect inside = shrinkRect(mainFieldRect(FIELD_MIDI_THRU), 2);
  dc->fillRect(inside, BRUSH_LIGHT_GREY);
  if (activity == 1) {
    // The bar grows with the velocity (128 for a message without one).
    const int width = (inside.right - inside.left) * std::min<int>(level, 128) / 128;
    dc->fillRect({inside.left, inside.top, s16(inside.left + width), inside.bottom}, BRUSH_GREEN);
  }
  sharedStore(&s.thruActivity, std::uint8_t{255});
}

// ---- what the poll shows ---------------------------------------------------------------------

void showPositionDisplays() {
  // Without a drawing context the fields are invalidated, leaving the drawing to the next paint.
  if (currentDc() != nullptr) {
    drawSongPositionField();
    drawClockField();
  } else {
    invalidateField(FIELD_SONG_POSITION);
    invalidateField(FIELD_CLOCK);
  }
}

namespace {

std::int32_t runningShownAt = 0;
// Starts at -1, which equals no position from 0 up, so the first call is not taken for an
// unchanged one.
Tick runningShownTick = -1;

}  // namespace

void showRunningPositionDisplays() {
  WindowHost* host = windowHost();
  const std::int32_t now = host != nullptr ? host->milliseconds() : 0;
  const Tick position = sharedLoad(&st().tickPos);
  // Both limits apply to a running engine alone; once it is stopped, the final position is shown
  // at once. If the last drawing was at 1000 ms, calls at 1010 to 1030 return and one at 1040
  // draws.
  if (!engineStopped()) {
    if (position == runningShownTick) return;
    if (static_cast<std::uint32_t>(now - runningShownAt) < RUNNING_DISPLAY_MS) return;
  }
  runningShownAt = now;
  runningShownTick = position;
  showPositionDisplays();
}

void showTransportPlaying() { setTransportButtons(1, 0, -1); }

void showTransportStopped() {
  // Record stays lit if the engine stopped while recording is still set, unlike stopButton, which
  // clears it.
  setTransportButtons(0, 1, isRecording() ? 1 : 0);
  showPositionDisplays();
}

void showRecordState() { setTransportButtons(!engineStopped(), engineStopped(), isRecording() ? 1 : 0); }

void transportTick(int code) {
  WindowHost* host = windowHost();
  const bool keyRewind = host != nullptr && host->keyDown(KEY_SUBTRACT);
  const bool keyForward = host != nullptr && host->keyDown(KEY_ADD);
  // A wind button comes up only when neither the mouse button nor its key on the numeric pad is
  // down, since either may be holding it.
  if (rewindHeld != 0 && code == 0 && !keyRewind) {
    rewindHeld = 0;
    setMainFieldState(FIELD_REWIND, 0);
  }
  if (forwardHeld != 0 && code == 0 && !keyForward) {
    forwardHeld = 0;
    setMainFieldState(FIELD_FORWARD, 0);
  }
  // Once the engine is stopped, tickPos is the position to edit; a leftover request would
  // otherwise become the starting point of a wind after the next start.
  if (pendingLocateSet != 0 && engineStopped()) pendingLocateSet = 0;
}

// Resets the panel's own variables; the links installed by the shell stay in place.
void resetTransportPanel() {
  soloOn = 0;
  pendingLocate = 0;
  pendingLocateSet = 0;
  lastLocate = SONG_START;
  leftLocatorChanged = 0;
  rewindHeld = forwardHeld = 0;
}
