/*
 * Gives the layer one continuous time, read either from the monotonic clock plus a shift or from
 * an installed source plus a base. Installing chooses the base, and removing chooses the shift, so
 * that the new reading starts where the old one stood. Changes take a lock; readers take none and
 * only count themselves while they read. Removal withdraws the source and then waits for that
 * count to reach zero before it returns.
 */
#include "platform/multimedia/layer_clock.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

std::atomic<ClockSource*> installed{nullptr};
// The clock's reading at the source's origin.
std::atomic<MidiTime> sourceBase{0};
// What the monotonic clock is moved by, so that it goes on from a source that was removed.
std::atomic<std::int64_t> monotonicShift{0};
// Readers inside the installed source; removal waits for them.
std::atomic<int> readers{0};
std::mutex changeLock;

MidiTime timeFromSource(ClockSource* source) {
  return sourceBase.load(std::memory_order_acquire) + source->sinceOrigin();
}

MidiTime shiftedMonotonic() {
  return monotonicTime() + static_cast<MidiTime>(monotonicShift.load(std::memory_order_acquire));
}

}  // namespace

// The result is in milliseconds with 32 fraction bits: 1500000 ns give 1 in the upper half and
// (500000 << 32) / 1000000 = 2^31, one half, in the lower.
MidiTime monotonicTime() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  const std::uint64_t ns = static_cast<std::uint64_t>(now.tv_nsec) % 1000000u;
  return (ms << 32) + (ns << 32) / 1000000u;
}

MidiTime layerTime() {
  readers.fetch_add(1, std::memory_order_acq_rel);
  MidiTime now;
  if (ClockSource* source = installed.load(std::memory_order_acquire)) {
    now = timeFromSource(source);
  } else {
    now = shiftedMonotonic();
  }
  readers.fetch_sub(1, std::memory_order_release);
  return now;
}

bool installClockSource(ClockSource* source) {
  std::lock_guard<std::mutex> hold(changeLock);
  if (installed.load() != nullptr || source == nullptr) return false;
  // If the clock reads 5000 ms and the source has run 200 ms, the base is 4800 ms. It is stored
  // before the pointer, so a reader that sees the source also sees its base.
  const MidiTime at = shiftedMonotonic() - source->sinceOrigin();
  source->base_ = at;
  sourceBase.store(at, std::memory_order_release);
  installed.store(source, std::memory_order_release);
  return true;
}

void setClockSourceBase(ClockSource* source, MidiTime base) { source->base_ = base; }

void removeClockSource(ClockSource* source) {
  std::lock_guard<std::mutex> hold(changeLock);
  if (installed.load() != source || source == nullptr) return;
  const MidiTime last = timeFromSource(source);
  // Measured against the unshifted clock, so this replaces an earlier shift rather than adding to
  // it.
  monotonicShift.store(static_cast<std::int64_t>(last - monotonicTime()), std::memory_order_release);
  installed.store(nullptr, std::memory_order_release);
  while (readers.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}
