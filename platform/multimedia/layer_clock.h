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
  // Time run since the source's origin. Real-time safe.
  virtual MidiTime sinceOrigin() const = 0;
  // The layer clock's reading at the origin, while installed: the clock is base() + sinceOrigin().
  MidiTime base() const { return base_; }

 private:
  friend bool installClockSource(ClockSource* source);
  friend void setClockSourceBase(ClockSource* source, MidiTime base);
  MidiTime base_ = 0;
};

// Program thread (or the source's own shutdown handler). The source is read until it is removed;
// removing waits until no reader is inside it. Removing a source that is not installed does
// nothing. Installing sets the source's base before anyone reads it; false when another source is
// installed (the source is then not the clock).
bool installClockSource(ClockSource* source);
// For a source that is not installed: maps it to the clock as it reads now.
void setClockSourceBase(ClockSource* source, MidiTime base);
void removeClockSource(ClockSource* source);

// The clock now (real-time safe).
MidiTime layerTime();
