#include "shell/transport_link.h"

#include "model/transport.h"
#include "processing/take_over.h"
#include "shell/program_state.h"

namespace {

bool mainViewShown() { return mainViewActive != 0; }

}  // namespace

void TransportEngineHooks::stopTransport() { transportStop(); }

void TransportEngineHooks::stopEngineBookkeeping() { transportStopEngine(false); }

void TransportEngineHooks::finishPunch() { finishRecording(); }

void installTransportHooks() { setTransportHooks({&mainViewShown, &takeOverRecording, nullptr}); }
