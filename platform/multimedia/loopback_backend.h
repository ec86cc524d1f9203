// The loopback backend, for tests: chosen with setMultimediaBackend(MultimediaBackend::loopback)
// before the engine initialises; users never see its devices.
//
// Everything runs on the test's thread: outputs record what they are sent, with the clock's time;
// inputs deliver what the test feeds, to the input callback, before the feed returns; the clock
// stands still until the test moves it; timers run only when the test ticks them. Long messages
// are done (MIDI_OUTPUT_DONE) before sendLongMessage returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/multimedia/multimedia.h"

struct LoopbackSetup {
  int outputs = 2;  // "Loopback Out 1" ..
  int inputs = 1;   // "Loopback In 1" ..
  bool outputMapper = false;  // device -1, "Loopback Mapper"
  bool inputMapper = false;
};
// Takes effect at the next count query. Choosing the backend restores the defaults above.
void setLoopbackSetup(const LoopbackSetup& setup);

// Failure switches, all off after choosing the backend.
// Opening device `device` (-1 = mapper) of one direction fails with MM_OPEN_FAILED.
void setLoopbackOpenFailure(bool output, int device, bool fail);
// Every header preparation fails with MM_PREPARE_FAILED.
void setLoopbackPrepareFailure(bool fail);
// Every output refuses every message with MM_QUEUE_FULL, as a device whose queue is full does.
void setLoopbackQueueFull(bool full);
// getTimerCaps reports failure.
void setLoopbackTimerCapsFailure(bool fail);
// startPeriodicTimer returns 0.
void setLoopbackTimerStartFailure(bool fail);

// The manual clock (what systemMilliseconds returns); 0 after choosing the backend.
std::uint32_t loopbackClock();
void setLoopbackClock(std::uint32_t ms);

// Runs every running timer's callback once, in id order, without moving the clock. Returns how
// many ran.
int tickLoopbackTimers();
// Moves the clock forward one millisecond at a time; whenever a running timer's next deadline
// (its start time plus a whole number of intervals) is reached, runs its callback.
void advanceLoopbackClock(std::uint32_t ms);
// Timer periods begun and not yet ended.
int loopbackTimerPeriods();

// How a message was sent: at once, at once behind the stamped ones before it, or stamped.
enum class LoopbackTiming { atOnce, behindStamped, stamped };
// A message an output was sent: a short message (longData empty) or a long one (shortMessage 0),
// with the clock's time when it was sent and, when stamped, the time it is due.
struct LoopbackMessage {
  std::uint32_t timeMs;
  std::uint32_t shortMessage;
  std::vector<std::uint8_t> longData;
  LoopbackTiming timing = LoopbackTiming::atOnce;
  MidiTime due = 0;
  bool operator==(const LoopbackMessage&) const = default;
};
// Everything output device `device` (-1 = mapper) was sent since the backend was chosen or the
// record last cleared, oldest first.
std::vector<LoopbackMessage> loopbackSent(int device);
void clearLoopbackSent();

// Input device `device` receives a short message (status | data1 << 8 | data2 << 16) or raw
// bytes (any piece of a stream: system exclusive data, running status, real-time bytes). False
// when the device is not open; an open device delivers only while started.
bool feedLoopbackShort(int device, std::uint32_t message);
bool feedLoopbackBytes(int device, const std::uint8_t* bytes, std::size_t count);
