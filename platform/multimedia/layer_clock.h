// Inside the layer: the system backend's clock. It is the monotonic clock until a source takes it
// over (JACK's frame clock while a JACK output is open); at each change the clock goes on from
// where it stood, so the engine sees neither a jump nor a step back.
#pragma once

#include "platform/multimedia/multimedia.h"

// The monotonic clock itself.
MidiTime monotonicTime();

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Time run since the source was installed (its reading then is its origin). Real-time safe.
  virtual MidiTime sinceOrigin() const = 0;
};

// Program thread (or the source's own shutdown handler). The source is read until it is removed;
// removing waits until no reader is inside it. Removing a source that is not installed does
// nothing. Installing returns the clock's reading at the source's origin (the clock is then that
// plus sinceOrigin()); false when another source is installed.
bool installClockSource(ClockSource* source, MidiTime* base);
void removeClockSource(ClockSource* source);

// The clock now (real-time safe).
MidiTime layerTime();
