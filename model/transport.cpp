/*
 * Starts, stops and pauses the engine and keeps external MIDI clock receivers in step with it.
 * Play first stops whatever runs, locates the start, sends the clock messages and only then clears
 * the stopped flag. Pause works as a toggle and parks an active recording in recordPending until
 * playback resumes. Hooks supply the waits, the view state and the recording takeover.
 */
#include "model/transport.h"

#include <chrono>
#include <thread>

#include "model/engine_state.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/time_base.h"

namespace {

TransportHooks hooks;

void delay(int ms) {
  if (hooks.delayMs) hooks.delayMs(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool mainViewShown() { return hooks.mainViewShown ? hooks.mainViewShown() : true; }

void sendClockMessage(std::uint8_t status) { requestSingleMessage(status, 0, 0, 0); }

void run() {
  EngineState& s = engineState();
  // Release order makes the positions and flags written before it visible to a reader that sees
  // stopped at 0 through an acquiring load.
  sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);
}

}  // namespace

void setTransportHooks(const TransportHooks& newHooks) { hooks = newHooks; }

bool transportStopEngine(bool full) {
  EngineState& s = engineState();
  // Also waits until the timer callback is outside its pass.
  const bool wasRunning = pauseForEdit() == 1;
  sharedStore(&s.recordingActive, std::uint8_t{0});
  sharedStore(&s.recordPending, std::uint8_t{0});
  sharedStore(&s.clickRecording, std::uint8_t{0});
  // A full stop sends MIDI Stop even when the engine was already standing; otherwise only a
  // running engine causes one.
  if (s.clockOut && (full || wasRunning)) {
    sendClockMessage(MIDI_STOP);
    delay(STOP_WAIT_MS);
    s.lastSentPosition = -1;  // not at its natural alignment; the engine reads it only
    if (wasRunning) s.clockDelay = 0;
  }
  requestAllNotesOff();
  if (full && preferences().resetOnStop) requestResetControllers();
  // Runs last, when the engine is stopped and the recording flags are cleared.
  if (hooks.takeOverRecording) hooks.takeOverRecording();
  return wasRunning;
}

void awaitOutputs() {
  if (hooks.awaitOutputs) hooks.awaitOutputs();
}

void transportPlay() {
  EngineState& s = engineState();
  transportStopEngine(false);
  awaitOutputs();
  if (s.songMode && !mainViewShown()) sharedStore(&s.songPosition, s.recordEntry);
  const Tick start = startPosition(true);
  locate(start);
  if (s.clockOut) {
    if (start == SONG_START) {
      sendClockMessage(MIDI_START);
      delay(START_WAIT_MS);
      s.clockDelay = 0;
    } else {
      // Away from the song start the receivers need the position first, then Continue, with a wait
      // between to let them locate. MIDI Start would send them back to the beginning.
      songPositionOut(start);
      delay(START_WAIT_MS);
      sendClockMessage(MIDI_CONTINUE);
    }
  }
  sharedStore(&s.recordPending, std::uint8_t{0});
  run();
}

void transportStop() {
  EngineState& s = engineState();
  // The first stop only halts the engine and leaves the position alone; a stop while it already
  // stands goes on to return to the start position.
  if (transportStopEngine(true)) return;
  if (s.songMode) sharedStore(&s.songPosition, mainViewShown() ? std::uint8_t{0} : s.recordEntry);
  locate(startPosition(false));
}

void transportPause() {
  EngineState& s = engineState();
  if (sharedLoad(&s.stopped) == 0) {
    // No resumeAfterEdit follows: the engine stays stopped until a later call clears the flag
    // through run.
    pauseForEdit();
    if (sharedLoad(&s.recording) != 0) {
      // Remembers whether recording was active before the flag is cleared, so that resuming can
      // restore it.
      sharedStore(&s.recordPending, sharedLoad(&s.recordingActive));
      sharedStore(&s.recordingActive, std::uint8_t{0});
    }
    if (s.clockOut) {
      sendClockMessage(MIDI_STOP);
      delay(STOP_WAIT_MS);
      s.lastSentPosition = -1;  // not at its natural alignment; the engine reads it only
    }
    requestAllNotesOff();
    return;
  }
  // Under external sync the position is not located again from here.
  if (!s.extSync) locate(sharedLoad(&s.tickPos));
  awaitOutputs();
  if (s.clockOut) {
    sendClockMessage(MIDI_CONTINUE);
    delay(CONTINUE_WAIT_MS);
  }
  // The pending recording is active before the first tick, so that none passes unrecorded.
  if (sharedLoad(&s.recordPending)) {
    sharedStore(&s.recordingActive, std::uint8_t{1});
    sharedStore(&s.recordPending, std::uint8_t{0});
  }
  run();
}
