/*
 * Forwards the engine's transport callbacks to the free functions that work the transport and its
 * panel, and registers the callbacks that the transport itself calls.
 */
#include "shell/transport_link.h"

#include "model/engine_state.h"
#include "model/transport.h"
#include "platform/multimedia/multimedia.h"
#include "processing/take_over.h"
#include "shell/program_state.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"

namespace {

bool mainViewShown() { return mainViewActive != 0; }

}  // namespace

void TransportEngineHooks::stopTransport() { stopButton(); }

void TransportEngineHooks::stopEngineBookkeeping() {
  transportStopEngine(false);
  ::showTransportStopped();
}

// Recording ends before the display is refreshed, so that it shows the state after the punch-out.
void TransportEngineHooks::finishPunch() {
  finishRecording();
  ::showRecordState();
}

void TransportEngineHooks::showPositionDisplays() { showRunningPositionDisplays(); }
// The leading :: is needed here and in the methods below: without it each would find its own name
// first and call itself without end.
void TransportEngineHooks::showRecordState() { ::showRecordState(); }
void TransportEngineHooks::showTransportPlaying() { ::showTransportPlaying(); }
void TransportEngineHooks::showTransportStopped() { ::showTransportStopped(); }
void TransportEngineHooks::showTempo(int beatsPerMinute) { ::showTempo(beatsPerMinute); }
void TransportEngineHooks::drawThruMeter(std::uint8_t activity, std::uint8_t level) {
  ::drawThruMeter(activity, level);
}

void installTransportHooks() {
  setTransportHooks({&mainViewShown, &takeOverRecording, nullptr, &awaitOutputsReady});
  setTransportLinks({&requestPositionChange, &noteCycleChanged});
}
