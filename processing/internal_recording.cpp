/*
 * Switches the engine's internal recording port on, moves it or switches it off, and keeps the
 * three settings it overrides so that they can be put back. A port of 0 means off, and that value
 * alone decides whether there is something to save or restore.
 */
#include "processing/internal_recording.h"

#include <cstdint>

#include "model/engine_state.h"
#include "model/song_settings.h"

int internalRecChoice = 1;
int internalRecEnabled = 0;

namespace {

std::uint8_t savedMidiThru = 0;
bool savedResetOnStop = false;
std::uint8_t savedClickOn = 0;

}  // namespace

void setInternalRecording(bool enable) {
  EngineState& s = engineState();
  const std::uint8_t port = sharedLoad(&s.internalRecPort);
  if (enable && port == 0) {
    savedMidiThru = sharedLoad(&s.midiThru);
    sharedStore(&s.midiThru, std::uint8_t{0});
    savedResetOnStop = preferences().resetOnStop;
    preferences().resetOnStop = false;
    savedClickOn = sharedLoad(&s.clickOn);
    sharedStore(&s.clickOn, std::uint8_t{0});
    sharedStore(&s.internalRecPort, static_cast<std::uint8_t>(internalRecChoice));
  } else if (enable) {
    // Already on: only the port moves. Saving again here would overwrite the kept values with the
    // switched-off ones.
    sharedStore(&s.internalRecPort, static_cast<std::uint8_t>(internalRecChoice));
  } else if (port != 0) {
    preferences().resetOnStop = savedResetOnStop;
    sharedStore(&s.midiThru, savedMidiThru);
    sharedStore(&s.clickOn, savedClickOn);
    sharedStore(&s.internalRecPort, std::uint8_t{0});
    internalRecEnabled = 0;
  }
}

void resetInternalRecording() {
  internalRecChoice = 1;
  internalRecEnabled = 0;
  savedMidiThru = 0;
  savedResetOnStop = false;
  savedClickOn = 0;
}
