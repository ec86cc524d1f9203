#include "platform/multimedia/synth_schedule.h"

#include <cmath>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/due_order.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr std::uint32_t ENGINE_STEP_MS = 2;
constexpr std::uint32_t LATENCY_MARGIN_MS = 2;
// A request this far from where the clock expects it is a new start (the driver stalled or
// restarted), not a late wake-up.
constexpr MidiTime RESYNC_DISTANCE = midiTimeOfMs(200);
// A request is never early for its buffer, but often late: the driver's thread wakes late on a
// busy machine. So an early request moves the clock at once by half its distance, a late one by
// only 1/LATE_SHARE of it (which still follows an audio clock that runs slow).
constexpr std::int64_t EARLY_SHARE = 2;
constexpr std::int64_t LATE_SHARE = 256;

std::int64_t signedDistance(MidiTime from, MidiTime to) { return static_cast<std::int64_t>(to - from); }

// The last places of a queue take only releases, so that a stop's note-offs always find room.
std::size_t keepFreeFor(std::uint32_t message, const MidiHeader* header) {
  return header == nullptr && isReleaseMessage(message) ? 0 : RELEASE_RESERVE;
}

}  // namespace

SynthSchedule::SynthSchedule(double sampleRate, std::uint32_t periodFrames)
    : sampleRate_(sampleRate), periodFrames_(periodFrames) {}

MidiTime SynthSchedule::durationOf(std::uint32_t frames) const {
  return static_cast<MidiTime>(std::llround(frames * (4294967296.0 * 1000.0) / sampleRate_));
}

std::int64_t SynthSchedule::framesTo(MidiTime due) const {
  const std::int64_t distance = signedDistance(bufferStart_, due);
  return static_cast<std::int64_t>(std::floor(static_cast<double>(distance) * sampleRate_ / (4294967296.0 * 1000.0)));
}

bool SynthSchedule::pushAtOnce(std::uint32_t message, MidiHeader* header, MidiTime now) {
  return immediate_.push({now + durationOf(periodFrames_.load(std::memory_order_relaxed)), message, header, false},
                         keepFreeFor(message, header));
}

bool SynthSchedule::pushStamped(std::uint32_t message, MidiHeader* header, MidiTime stamp) {
  std::uint32_t latency = latencyUs_.load(std::memory_order_relaxed);
  if (latency == 0) {
    // Fixed by the first stamped message, once the engine's timer runs.
    const std::uint32_t periodUs = static_cast<std::uint32_t>(
        std::ceil(periodFrames_.load(std::memory_order_relaxed) * 1e6 / sampleRate_));
    latency = (longestTimerInterval() + ENGINE_STEP_MS + LATENCY_MARGIN_MS) * 1000 + periodUs;
    latencyUs_.store(latency, std::memory_order_relaxed);
  }
  const MidiTime due = stamp + ((static_cast<MidiTime>(latency) << 32) / 1000);
  if (!hasStamped_.load(std::memory_order_relaxed) || signedDistance(lastStamped_.load(std::memory_order_relaxed), due) > 0)
    lastStamped_.store(due, std::memory_order_relaxed);
  hasStamped_.store(true, std::memory_order_relaxed);
  return ordered_.push({due, message, header, true}, keepFreeFor(message, header));
}

bool SynthSchedule::pushBehindStamped(std::uint32_t message, MidiHeader* header, MidiTime now) {
  MidiTime due = now + durationOf(periodFrames_.load(std::memory_order_relaxed));
  const MidiTime last = lastStamped_.load(std::memory_order_relaxed);
  if (hasStamped_.load(std::memory_order_relaxed) && signedDistance(due, last) > 0) due = last;
  return ordered_.push({due, message, header, false}, keepFreeFor(message, header));
}

void SynthSchedule::followClock(std::uint32_t frames, MidiTime now) {
  if (started_) {
    const MidiTime expected = bufferStart_ + durationOf(lastFrames_);
    const std::int64_t error = signedDistance(expected, now);
    if (static_cast<MidiTime>(error < 0 ? -error : error) > RESYNC_DISTANCE)
      bufferStart_ = now;
    else
      bufferStart_ = expected + static_cast<MidiTime>(error / (error < 0 ? EARLY_SHARE : LATE_SHARE));
  } else {
    bufferStart_ = now;
    started_ = true;
  }
  lastFrames_ = frames;
  periodFrames_.store(frames, std::memory_order_relaxed);
}

void SynthSchedule::fill(std::uint32_t frames, MidiTime now, SynthSink& sink) {
  followClock(frames, now);
  DueOrder due(immediate_, ordered_, frames, [this](const SynthMessage& item) { return framesTo(item.due); });
  std::uint32_t rendered = 0;
  while (const SynthMessage* item = due.next()) {
    if (due.frame() > rendered) {
      sink.render(rendered, due.frame());
      rendered = due.frame();
    } else if (due.late() && item->stamped) {
      late_.fetch_add(1, std::memory_order_relaxed);
    }
    const SynthMessage taken = *item;
    due.take();
    sink.play(taken);
  }
  if (rendered < frames) sink.render(rendered, frames);
}
