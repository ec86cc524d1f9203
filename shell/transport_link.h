// Ties the engine poll's transport steps and displays to the transport panel: a punch-out
// finishes the recording, a full pool or the largest position stops the transport, a stop entry
// ends the engine's bookkeeping, every engine stop takes the recording over, and the buttons,
// counters, tempo and thru meter mirror what the engine did by itself.
#pragma once

#include "shell/engine_link.h"

class TransportEngineHooks : public EngineLinkHooks {
 public:
  void stopTransport() override;
  void stopEngineBookkeeping() override;
  void finishPunch() override;
  void showPositionDisplays() override;
  void showRecordState() override;
  void showTransportPlaying() override;
  void showTransportStopped() override;
  void showTempo(int beatsPerMinute) override;
  void drawThruMeter(std::uint8_t activity, std::uint8_t level) override;
};

// Installs the transport's hooks: the main view's state, the recording take-over, the chase
// table, and the position changes handed to the poll.
void installTransportHooks();
