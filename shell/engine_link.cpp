/*
 * Starts and stops the engine library and carries its state to the rest of the program. The engine
 * sets flags in the shared state record; pollEngine reads them in a fixed order and turns them
 * into hook calls, while requests from the user interface wait in this file's own variables until
 * the next poll. Posted messages take a separate path through handleEngineMessage. startEngine
 * must succeed before polling begins, and both start and stop reset the poll's variables.
 */
#include "shell/engine_link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/state_defaults.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/message_box.h"

namespace {

// The poll's own state.
bool positionChangePending = false;
Tick pendingPosition = 0;
bool cycleChanged = false;
int extTempoReadings = 0;
int extTempoSum = 0;

constexpr std::uint8_t MIDI_CONTINUE = 0xFB;
constexpr int EXT_TEMPO_READINGS = 10;
// Lets a continue passed on to port A leave before the transport shows playing.
constexpr auto CONTINUE_WAIT = std::chrono::milliseconds(3);
// The code a start-up reports when the fresh pool cannot give the song its first chunks.
constexpr int NO_SONG_MEMORY = 2;

template <class T>
T load(const T& field) {
  return sharedLoad(&field);
}
// Both arguments must deduce the same T, so callers write std::uint8_t{0}; a plain 0 is an int and
// would not compile.
template <class T>
void store(T& field, T value) {
  sharedStore(&field, value);
}

// Codes up to 6, NO_SONG_MEMORY among them, get the memory text; 7 and above get the timer driver
// text.
void showStartError(int code) {
  char text[96];
  if (code > 6)
    std::snprintf(text, sizeof text,
                  "Error %d\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!",
                  code);
  else
    std::snprintf(text, sizeof text, "Error %d\nCan't allocate memory!", code);
  messageBox(text, BoxIcon::Exclamation, BoxButtons::Ok);
}

// Drops requests left from an earlier run. pendingPosition can keep its old value, as it is read
// only while positionChangePending is set.
void resetPollState() {
  positionChangePending = false;
  cycleChanged = false;
  extTempoReadings = 0;
  extTempoSum = 0;
}

// Step 1: keeps a receiver of MIDI clock at the transport's position.
void clockOutputBookkeeping() {
  EngineState& s = engineState();
  if (positionChangePending) {
    positionChangePending = false;
    if (load(s.stopped)) {
      // Stopped: the announcement below follows the new position.
      locate(pendingPosition);
    } else {
      // Playing: the engine is paused around the announcement and the move, and the value
      // pauseForEdit returned goes back to resumeAfterEdit.
      const int paused = pauseForEdit();
      if (load(s.clockOut)) songPositionOut(pendingPosition);
      locate(pendingPosition);
      resumeAfterEdit(paused);
    }
  }
  // Comparing with the last position sent means a resting transport announces each new position
  // once, not on every poll.
  if (load(s.clockOut) && load(s.stopped) && s.lastSentPosition != load(s.tickPos)) {
    s.lastSentPosition = load(s.tickPos);
    songPositionOut(s.lastSentPosition);
  }
}

// Step 3: start, continue and stop received from outside.
void externalTransport(EngineLinkHooks& hooks) {
  EngineState& s = engineState();
  // Both flags are taken before the test; inside the || a start would leave the continue pending
  // for the next poll.
  const bool started = takeNotification(&s.extStarted) != 0;
  const bool continued = takeNotification(&s.extContinued) != 0;
  if (started || continued) {
    if (load(s.clockOut)) {
      requestSingleMessage(MIDI_CONTINUE, 0, 0, 0);
      std::this_thread::sleep_for(CONTINUE_WAIT);
    }
    hooks.showTransportPlaying();
  }
  if (takeNotification(&s.extStoppedFlag)) hooks.showTransportStopped();
}

// Step 8: the tempo measured from incoming clock, shown as the mean of ten polls.
void externalTempo(EngineLinkHooks& hooks) {
  EngineState& s = engineState();
  if (!load(s.extSync)) {
    extTempoReadings = 0;
    extTempoSum = 0;
    return;
  }
  extTempoSum += load(s.extTempo);
  if (++extTempoReadings < EXT_TEMPO_READINGS) return;
  // Integer division drops the remainder: a sum of 1207 shows 120. A sum of 5 gives 0, which the
  // clamp raises to 1.
  const int tempo = std::clamp(extTempoSum / EXT_TEMPO_READINGS, 1, 325);
  extTempoReadings = 0;
  extTempoSum = 0;
  hooks.showTempo(tempo);
}

}  // namespace

int startEngine(const std::function<void()>& readSettings) {
  arenaBase = static_cast<std::uint8_t*>(GET_POINTER_TO_DLL_DATA());
  applyProgramDefaults(engineState());
  if (readSettings) readSettings();

  int code = INIT_FUNC_IN_DLL();
  if (code == 0 && !startUpSongStructure()) code = NO_SONG_MEMORY;
  if (code != 0) {
    showStartError(code);
    // Clean-up also runs when initialisation itself failed, so the caller need not call stopEngine
    // after a non-zero code.
    CLEANUP_FUNC_IN_DLL();
    return code;
  }
  resetPollState();
  return 0;
}

void stopEngine() {
  CLEANUP_FUNC_IN_DLL();
  resetPollState();
}

void pollEngine(EngineLinkHooks& hooks) {
  EngineState& s = engineState();

  clockOutputBookkeeping();

  if (cycleChanged) {
    cycleChanged = false;
    // The mark is cleared even when cycle is off, so a locator change made then is not acted on
    // later.
    if (s.cycle & 0xFF) prepareCycle();
  }

  externalTransport(hooks);

  // Taken on its own line so the flag is cleared during playback too, when the || would skip it.
  const bool movedFromOutside = takeNotification(&s.posChangedExternally) != 0;
  if (!load(s.stopped) || movedFromOutside) hooks.showPositionDisplays();

  switch (takeNotification(&s.punchState)) {
    case 1:
      hooks.showRecordState();
      break;
    case 2:
      hooks.finishPunch();
      break;
    default:
      break;
  }

  if (load(s.recordSpace) == 0) {
    hooks.stopTransport();
    // Set back to 1 so that the next poll does not stop the transport again.
    store(s.recordSpace, std::uint8_t{1});
  }

  if (load(s.maxLengthReached)) {
    hooks.stopTransport();
    messageBox("You have reached max bar length!", BoxIcon::Exclamation, BoxButtons::Ok);
    store(s.maxLengthReached, std::uint8_t{0});
  }

  externalTempo(hooks);

  if (load(s.songStopReached)) {
    hooks.stopEngineBookkeeping();
    hooks.showTransportStopped();
    store(s.songStopReached, std::uint8_t{0});
  }

  // Zero means no tempo change. Coming after externalTempo, a tempo from the track is the one left
  // showing when both arrive in one poll.
  if (const std::int16_t tempo = takeNotification(&s.trackTempo)) hooks.showTempo(tempo);

  hooks.drawThruMeter(load(s.thruActivity), load(s.thruLevel));
  hooks.drawTrackMeters();
}

// Only the latest request counts: a second move before the next poll replaces the first.
void requestPositionChange(Tick position) {
  positionChangePending = true;
  pendingPosition = position;
}

void noteCycleChanged() { cycleChanged = true; }

void handleEngineMessage(const PostedMessage& message) {
  switch (message.message) {
    case MSG_REQUEUE_INPUT:
      requeueInputBuffer(static_cast<int>(message.wParam));
      break;
    case MSG_LOCATE:
      locate(message.lParam);
      break;
    case MSG_ERROR: {
      char text[32];
      std::snprintf(text, sizeof text, "Error %d!", static_cast<int>(message.wParam));
      messageBox(text, BoxIcon::Exclamation, BoxButtons::Ok);
      break;
    }
    default:
      break;
  }
}

void requeueInputBuffer(int index) {
  if (index < 0 || index >= 16) return;
  EngineState& s = engineState();
  const auto bit = static_cast<std::int16_t>(1 << index);
  std::atomic_ref<std::int16_t> returned(s.inHdrReturned);
  // Clearing the bit and reading its old value is one atomic step, so a returned buffer is queued
  // once even if asked for twice. Index 3 uses mask 8; index 15 uses -32768, and the test still
  // holds because both sides are sign-extended alike.
  if ((returned.fetch_and(static_cast<std::int16_t>(~bit)) & bit) == 0) return;
  // After the input was closed the mark is only cleared: there is no device to take the buffer.
  const MidiHandle input = load(s.hMidiIn);
  if (input != 0 && s.inHdr[index] != 0)
    addInputBuffer(input, reinterpret_cast<MidiHeader*>(farToHost(s.inHdr[index])));
}

void requeueReturnedInputBuffers() {
  for (int i = 0; i < 16; ++i) requeueInputBuffer(i);
}

void reportMissingDevices() {
  if (load(engineState().deviceMissing))
    messageBox("Choose MIDI Setup from the Options menu to set up your MIDI interface!",
               BoxIcon::Exclamation, BoxButtons::Ok);
}
