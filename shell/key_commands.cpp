/*
 * Offers each key press to a chain of steps, and the first one that takes it ends the search by
 * returning true. Keys that may repeat come first, then auto-repeated presses are dropped, then
 * come the position memory, the keys common to the views and at last those of the main view or the
 * editor. The flags mainViewActive and editorActive decide which meaning a key has, so an earlier
 * step must return false for a key that a later one handles. The actions work on the shared engine
 * state, the song settings and the editor's globals.
 */
#include "shell/key_commands.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "editors/step_input.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/part_locators.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"
#include "resources/accelerators.h"
#include "resources/virtual_keys.h"
#include "views/arrangement_list.h"
#include "views/main_field_table.h"
#include "views/push_buttons.h"
#include "views/tempo_signature_fields.h"
#include "views/track_list.h"
#include "views/track_list_scroll.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"

namespace {

// The editor's note values for the keys 1..8, in ticks.
constexpr int NOTE_LENGTH_KEYS[8] = {192, 128, 96, 64, 48, 32, 24, 16};
// Counts both the single positions and the locator pairs, so the position memory must hold 4 + 2 *
// 4 = 12 values.
constexpr int POSITION_SLOTS = 4;

EngineState& st() { return engineState(); }

struct Modifiers {
  bool shift, ctrl, alt;
};

bool isLetter(std::uint16_t key, char letter) { return key == static_cast<std::uint16_t>(letter); }

// A letter of the keyboard commands: Ctrl and Alt up; Shift only where its Shift form is no
// accelerator.
bool plainLetter(std::uint16_t key, char letter, const Modifiers& m) {
  if (!isLetter(key, letter) || m.ctrl || m.alt) return false;
  if (!m.shift) return true;
  return translateAccelerator(findAccelerators("VELMORA"), key, true, false, false) == 0;
}

bool gridShown() { return editorActive != 0 && editorMode == EDITOR_MODE_GRID && !tempoEditorOn && !signEditorOn; }

// ---- step 1: the keys that repeat --------------------------------------------------------------

// Left and right in the grid: the lowest pitch shown moves by octaves to a multiple of 12.
void shiftGridOctave(int direction) {
  const GridGeometry g = gridGeometry();
  int low = lowestPitch;
  // Off a multiple of 12 the first step only aligns: from 50, left gives 48 and then 36, while
  // right gives 60.
  if (direction < 0) low = low % 12 == 0 ? low - 12 : low / 12 * 12;
  else low = (low / 12 + 1) * 12;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. The bound
  // itself need not be a multiple of 12: with 60 semitones visible the pitch stops at 68, and the
  // next step left aligns it to 60 again.
  low = std::clamp(low, 0, std::max(128 - g.visibleSemitones, 0));
  if (low == lowestPitch) return;
  lowestPitch = low;
  redrawGrid(firstVisibleTick);
}

// Runs before keyCommand drops auto-repeated presses, so a key handled here acts again and again
// while held. False passes the key on to the later steps.
bool repeatingKey(std::uint16_t key, const Modifiers& m) {
  switch (key) {
    case KEY_LEFT:
    case KEY_RIGHT:
      if (!gridShown()) return false;
      shiftGridOctave(key == KEY_LEFT ? -1 : 1);
      return true;
    case KEY_UP:
    case KEY_DOWN:
      if (editorActive != 0) {
        stepToShownEvent(key == KEY_UP ? -1 : 1);
        return true;
      }
      // With Shift the arrows fall through to mainViewKey, which steps the song position. That
      // happens after the repeat check, so a held Shift+arrow moves only once.
      if (mainViewActive == 0 || m.shift) return false;
      stepTrack(key == KEY_UP ? -1 : 1);
      return true;
    case KEY_ADD:
    case KEY_SUBTRACT:
      // The wind button shows pressed while the key is held (the transport's tick releases it).
      windBars(key == KEY_ADD ? 1 : -1, 1);
      (key == KEY_ADD ? forwardHeld : rewindHeld) = 1;
      setMainFieldState(key == KEY_ADD ? FIELD_FORWARD : FIELD_REWIND, 1);
      return true;
    default:
      return false;
  }
}

// ---- step 2: the function keys' position memory ------------------------------------------------

void functionKey(int slot, bool store) {
  // The first four values are single tick positions, followed by four left and right locator
  // pairs. Slot 5, for example, uses values 6 and 7.
  std::int32_t* memory = songSettings().positionMemory;
  EngineState& s = st();
  if (slot < POSITION_SLOTS) {
    if (store) {
      memory[slot] = sharedLoad(&s.tickPos);
      return;
    }
    moveSongPosition(memory[slot]);
    return;
  }
  std::int32_t* pair = memory + POSITION_SLOTS + 2 * (slot - POSITION_SLOTS);
  if (store) {
    pair[0] = sharedLoad(&s.leftLocator);
    pair[1] = sharedLoad(&s.rightLocator);
    return;
  }
  setLocators(pair[0], pair[1]);
  // With the cycle on and the song running, playback jumps to the left locator just set. It is
  // read back from the engine state, not taken from the stored pair.
  if ((sharedLoad(&s.cycle) & 0xFF) != 0 && sharedLoad(&s.stopped) == 0) moveSongPosition(sharedLoad(&s.leftLocator));
}

// ---- step 3: the keys of every view ------------------------------------------------------------

// Backspace in the main view: the current track's events go, with an undo copy.
void clearCurrentTrack() {
  EngineState& s = st();
  const int pattern = s.currentPattern;
  const int track = std::clamp<int>(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  // An empty track returns before the recording check, so it brings up no message and leaves the
  // undo copy as it was.
  if (!trackRecord(pattern, track).hasData) return;
  if (sharedLoad(&s.recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Exclamation, BoxButtons::Ok);
    return;
  }
  setWaitCursor();
  // The undo copy has to be taken while the track still has its events, so it precedes
  // releaseTrack.
  saveTrackUndo(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  {
    // The block ends the pause object's life right after the release, before any drawing is done.
    EnginePauseScope pause;
    releaseTrack(pattern, track);
  }
  setArrowCursor();
  // Only a track scrolled into view is drawn: with track 16 at the top, track 20 is row 4.
  const int row = track - firstVisibleTrack;
  if (row >= 0 && row < TRACK_ROWS) drawTrackRow(row);
}

// Record from the keypad: outside the editor; in the mixer the record button's question.
void recordKey(int code) {
  if (editorActive != 0) return;
  recordButton(code);
}

bool everyViewKey(CommandTarget& target, std::uint16_t key, std::uint32_t keyData, const Modifiers& m) {
  // Both Enter keys arrive as KEY_RETURN, and the extended bit tells the keypad's from the main
  // one. The first stops the song, the second closes the upper view.
  const bool keypadEnter = key == KEY_RETURN && (keyData & KEY_DATA_EXTENDED) != 0;
  switch (key) {
    case KEY_BACK:
      if (mainViewActive == 0 || m.ctrl || m.alt) return false;
      clearCurrentTrack();
      return true;
    case KEY_RETURN:
      if (keypadEnter) {
        stopButton();
        followPlayback = 0;
      } else {
        closeUpperView();
      }
      return true;
    case KEY_SPACE:
      if (editorActive != 0) return false;
      dropButton();
      return true;
    case KEY_NUMPAD0:
      playButton();
      return true;
    case KEY_MULTIPLY:
      recordKey(1);
      return true;
    case KEY_DIVIDE:
      recordKey(2);
      return true;
    case KEY_DECIMAL:
      pauseButton();
      return true;
    case KEY_F12:
      requestAllNotesOff();
      requestResetControllers();
      return true;
    default:
      break;
  }
  // The comma runs the command and then returns true, as in the other letter lines.
  if (plainLetter(key, 'C', m)) return pushButtonCommand(CMD_CYCLE), true;
  if (plainLetter(key, 'J', m)) {
    // "Mixer" closes what is shown and opens the mixer; nothing while the mixer is not built.
    dispatchCommand(target, CMD_MIXER);
    return true;
  }
  // In the editor P is left to editorKey, where it presses the cue button.
  if (plainLetter(key, 'P', m) && editorActive == 0) return pushButtonCommand(CMD_PUNCH), true;
  if (plainLetter(key, 'S', m)) return pushButtonCommand(CMD_SOLO), true;
  if (plainLetter(key, 'T', m)) return pushButtonCommand(CMD_TEMPO_TRACK), true;
  if (plainLetter(key, 'W', m)) return pushButtonCommand(CMD_SIGNATURE_TRACK), true;
  return false;
}

// ---- step 4: the main view ---------------------------------------------------------------------

// B: the most recent take of a cycle recording that still plays is muted.
void muteLastTake() {
  // The limit keeps the index inside the take pattern. With takeIndex 3 the loop looks at tracks
  // 2, 1 and 0 and stops after muting one, so each further press mutes the next older take.
  const int taken = std::min<int>(sharedLoad(&st().takeIndex), TRACKS_PER_PATTERN);
  for (int i = taken - 1; i >= 0; --i) {
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (take.hasData == 0 || take.mute != 0) continue;
    // The mute is set before the notes-off request, so the track is already muted when its
    // sounding notes are ended.
    take.mute = 1;
    requestTrackNotesOff(2, i);
    return;
  }
}

bool mainViewKey(std::uint16_t key, const Modifiers& m) {
  if (key >= KEY_0 && key <= KEY_0 + 9 && !m.ctrl && !m.alt) {
    // Keys 1 to 9 give patterns 1 to 9 and 0 gives 10. Shift adds 10 up to a limit of 17, so
    // Shift+7, 8, 9 and 0 all select pattern 17, passed as index 16.
    int shown = key == KEY_0 ? 10 : key - KEY_0;
    if (m.shift) shown = std::min(shown + 10, 17);
    selectPattern(shown - 1);
    return true;
  }
  switch (key) {
    case KEY_ESCAPE:
      editEntryName(1);  // row 1 shows the current entry
      return true;
    case KEY_UP:
    case KEY_DOWN:
      if (!m.shift) return false;
      stepSongPosition(key == KEY_UP ? -1 : 1, 1);
      return true;
    case KEY_INSERT:
      insertSongPosition();
      return true;
    case KEY_DELETE:
      deleteSongPosition();
      return true;
    default:
      break;
  }
  if (plainLetter(key, 'A', m)) return toggleSongMode(), true;
  if (plainLetter(key, 'B', m)) return muteLastTake(), true;
  if (plainLetter(key, 'N', m)) return editPatternName(), true;
  return false;
}

// ---- step 5: the editor view -------------------------------------------------------------------

// An editor button's command with the button shown pressed meanwhile.
void pressEditorButton(CommandTarget& target, int command) {
  WindowHost& host = target.host();
  host.setPushButtonHighlight(command, true);
  editorCommand(command);
  host.setPushButtonHighlight(command, false);
}

// L and R: a part locator takes the current event's time; not at the track's start or end.
void setPartLocator(bool right) {
  // A current event of 0 means there is none, and this must be ruled out before the slot is
  // examined.
  if (currentEvent == 0 || isTrackEndSlot(currentEvent) || isTrackStartSlot(currentEvent)) return;
  const Tick at = static_cast<Tick>(getTime(currentEvent));
  // The right locator lies one tick past the event: an event at 960 gives 961, so its own time
  // falls before the locator.
  if (right) partRight = at + 1;
  else partLeft = at;
}

bool editorKey(CommandTarget& target, std::uint16_t key, const Modifiers& m) {
  if (key >= KEY_0 + 1 && key <= KEY_0 + 8 && !m.shift && !m.ctrl && !m.alt) {
    // Key 1 is index 0 and gives 192 ticks, key 3 gives 96. The range test above keeps the index
    // within 0..7.
    setEditNoteLength(NOTE_LENGTH_KEYS[key - KEY_0 - 1]);
    return true;
  }
  switch (key) {
    case KEY_TAB:
      // Tab counts as handled even when step input is off.
      if (sharedLoad(&st().stepInputOn) != 0) stepForward();
      return true;
    case KEY_INSERT:
      // Shift+Insert works in every editor mode, plain Insert only in the list. The key is taken
      // in either case.
      if (m.shift) pressEditorButton(target, CMD_INSERT_OTHER);
      else if (editorMode == EDITOR_MODE_LIST) pressEditorButton(target, CMD_INSERT_NOTE);
      return true;
    case KEY_DELETE:
      // Delete does nothing while the editor follows playback, but the key is still taken.
      if (followPlayback == 0) pressEditorButton(target, CMD_EDITOR_DELETE);
      return true;
    default:
      break;
  }
  if (plainLetter(key, 'L', m)) return setPartLocator(false), true;
  if (plainLetter(key, 'R', m)) return setPartLocator(true), true;
  if (plainLetter(key, 'P', m)) return pressEditorButton(target, CMD_EDITOR_CUE), true;
  // Q does not go through plainLetter because its Shift form has a meaning of its own here: Q
  // presses one button, Shift+Q the other.
  if (isLetter(key, 'Q') && !m.ctrl && !m.alt) return pressEditorButton(target, m.shift ? CMD_EDITOR_DEQ : CMD_EDITOR_QUA), true;
  if (plainLetter(key, 'U', m)) return pressEditorButton(target, CMD_EDITOR_UNLOCK), true;
  return false;
}

}  // namespace

bool keyCommand(CommandTarget& target, std::uint16_t key, std::uint32_t keyData) {
  WindowHost& host = target.host();
  const Modifiers m{host.keyDown(KEY_SHIFT), host.keyDown(KEY_CONTROL), host.keyDown(KEY_ALT)};
  if (repeatingKey(key, m)) return true;
  if ((keyData & KEY_DATA_REPEAT) != 0) return false;
  // Eight keys, F1 to F8, reach the position memory. Only Shift is passed on, so Ctrl and Alt make
  // no difference.
  if (key >= KEY_F1 && key < KEY_F1 + 2 * POSITION_SLOTS) {
    functionKey(key - KEY_F1, m.shift);
    return true;
  }
  if (everyViewKey(target, key, keyData, m)) return true;
  // The main view is asked first and its answer is final, so a key it refuses is not offered to
  // the editor.
  if (mainViewActive != 0) return mainViewKey(key, m);
  if (editorActive != 0) return editorKey(target, key, m);
  return false;
}
