// The header's flags word, changed by the layer's threads and read by the caller's.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/multimedia/multimedia.h"

// Sets the bits of `set` and clears those of `clear` in one step; release, so that the buffer's
// contents are visible to whoever sees the new flags.
inline void changeHeaderFlags(MidiHeader& header, std::uint32_t set, std::uint32_t clear) {
  std::atomic_ref<std::uint32_t> flags(header.flags);
  std::uint32_t old = flags.load(std::memory_order_relaxed);
  while (!flags.compare_exchange_weak(old, (old | set) & ~clear, std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
  }
}

inline std::uint32_t loadHeaderFlags(const MidiHeader& header) {
  return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(header.flags))
      .load(std::memory_order_acquire);
}
