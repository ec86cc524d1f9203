/*
 * Enters chords gathered by the engine into the edited track and moves the step position on. The
 * engine state carries the chord, the held-key count and the flags between both sides, while
 * stepSteps counts the chord's length here. The editor's tick takes a finished chord, writes its
 * notes with the engine paused, clears the ready flag and then handles a pedal press.
 */
#include "editors/step_input.h"

#include <algorithm>
#include <atomic>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "editors/note_edit.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/song_settings.h"
#include "platform/windowing/message_box.h"

std::int16_t stepSteps = 1;

namespace {

constexpr std::int32_t STEP_POSITION_MAX = 1043480;  // 0xFEC18
constexpr std::int32_t STEP_NOTE_OFF_MAX = 1043481;

void advanceStepPosition() {
  EngineState& s = engineState();
  // A length of at least 1 makes each step move on until the maximum is reached.
  const std::int32_t len = std::max<std::int16_t>(songSettings().editNoteLength, 1);
  sharedStore(&s.stepPos, std::min<std::int32_t>(sharedLoad(&s.stepPos) + len, STEP_POSITION_MAX));
}

}  // namespace

void startStepInput() {
  EngineState& s = engineState();
  for (EventSlot& slot : s.stepNotes) slot = EventSlot{};
  sharedStore(&s.stepCount, std::int16_t{0});
  sharedStore(&s.stepHeld, std::int16_t{0});
  sharedStore(&s.stepChordSize, std::int16_t{0});
  sharedStore(&s.stepChordReady, std::int16_t{0});
  sharedStore(&s.stepPedal, std::int16_t{0});
  stepSteps = 1;
  // Stored last and with release order, so that a reader acquiring the flag also sees the cleared
  // notes and counters.
  sharedStore(&s.stepInputOn, std::int16_t{1}, std::memory_order_release);
}

void stopStepInput() { sharedStore(&engineState().stepInputOn, std::int16_t{0}, std::memory_order_release); }

void stepForward() {
  EngineState& s = engineState();
  if (sharedLoad(&s.stepHeld) > 0) ++stepSteps;
  else stepSteps = 1;
  advanceStepPosition();
  if (editorMode == EDITOR_MODE_GRID) gridStepPositionChanged();
}

bool serviceStepInput() {
  EngineState& s = engineState();
  if (sharedLoad(&s.stepInputOn) == 0 || !editsMidiTrack()) return false;
  bool entered = false;
  // The acquire comes before the chord's size, position and notes are read, so they are seen as
  // they were when the flag was set.
  if (sharedLoad(&s.stepChordReady, std::memory_order_acquire) != 0) {
    const int size = std::clamp<int>(sharedLoad(&s.stepChordSize), 0, 50);
    const std::int32_t start = sharedLoad(&s.stepChordPos);
    const std::int32_t len = std::max<std::int16_t>(songSettings().editNoteLength, 1);
    // The note ends one tick before the next step. From 960 with two steps of 240 that is 960 +
    // 480 - 1 = 1439.
    const std::int32_t end = std::min<std::int32_t>(start + stepSteps * len - 1, STEP_NOTE_OFF_MAX);
    takeEditorSnapshot();
    {
      EnginePauseScope pause;
      for (int i = 0; i < size; ++i) {
        // Tested for each note, so a chord may be entered in part. The two inserts below take at
        // most one chunk each.
        if (s.freeChunks < 3) {
          messageBox("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.",
                     BoxIcon::Stop, BoxButtons::Ok);
          break;
        }
        const EventSlot& note = s.stepNotes[i];
        const std::uint8_t status = note.bytes[5];
        const std::uint8_t pitch = note.bytes[0] & 0x7F;
        // Velocity 0 would not count as a sounding note-on.
        const std::uint8_t velocity = std::max<std::uint8_t>(note.bytes[1] & 0x7F, 1);
        if (insertEventAt(static_cast<std::uint32_t>(start), true,
                          makeEventSlot(pitch, velocity, static_cast<std::uint32_t>(start), status)) == 0)
          break;
        if (insertEventAt(static_cast<std::uint32_t>(end), false,
                          makeEventSlot(pitch, 64, static_cast<std::uint32_t>(end),
                                        static_cast<std::uint8_t>(status - 16))) == 0)
          break;
        entered = true;
      }
      relocateEditedTrackNow();
    }
    sharedStore(&s.stepChordReady, std::int16_t{0}, std::memory_order_release);
    if (entered && editorMode == EDITOR_MODE_GRID) gridShowTick(start);
    advanceStepPosition();
    stepSteps = 1;
    if (editorMode == EDITOR_MODE_GRID) gridStepPositionChanged();
  }
  // Comes after the chord, so a pedal press found in the same tick no longer lengthens it.
  if (takeNotification(&s.stepPedal) != 0) stepForward();
  return entered;
}

void resetStepInput() { stepSteps = 1; }
