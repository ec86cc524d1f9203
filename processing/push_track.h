// Push Track: the whole track moved forward or backward in time, the push shortened so that no
// event leaves 0..0xFF000.
//
// Program thread only; the command refuses while recording.
#pragma once

#include "model/far_pointer.h"

struct PushSettings {
  bool backward = false;  // radio "Forward" (0) / "Backward" (1)
  Tick amount = 0;        // ticks, 0..0xFF000
};
PushSettings& pushSettings();

// The undo copy, then every event moves by the amount, with the engine paused for the shift.
// Nothing for a track without events.
void pushTrack(int pattern, int track);
// The dialog's OK: pushTrack and the editor's re-synchronisation.
void pushTrackConfirmed(int pattern, int track);
