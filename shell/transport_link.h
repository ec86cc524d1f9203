// Ties the engine poll's transport steps and the transport's recording step to the program:
// a punch-out finishes the recording, a full pool or the largest position stops the transport,
// a stop entry ends the engine's bookkeeping, and every engine stop takes the recording over.
#pragma once

#include "shell/engine_link.h"

class TransportEngineHooks : public EngineLinkHooks {
 public:
  void stopTransport() override;
  void stopEngineBookkeeping() override;
  void finishPunch() override;
};

// Installs the transport's hooks: the main view's state and the recording take-over.
void installTransportHooks();
