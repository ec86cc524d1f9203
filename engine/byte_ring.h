// ByteRing: a byte queue in page-locked song memory between the MIDI input callback (the writer)
// and the input parser (the reader).
//
// The storage is a block the engine allocated at initialisation; the two indexes are the
// engine's own. The ring is empty when the indexes are equal; a byte that would make the write
// index meet the read index is refused, so a ring of n bytes holds n - 1. No call allocates,
// locks or blocks: both sides may run at interrupt time. One writer and one reader at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/far_pointer.h"

class ByteRing {
 public:
  // Takes `size` bytes at `storage` (0: no storage, every put refused) and starts empty.
  // Program thread only, while no callback uses the ring.
  void attach(FarPtr storage, std::uint16_t size) {
    storage_ = storage;
    size_ = storage == 0 ? 0 : size;
    read_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
  }
  void detach() { attach(0, 0); }

  FarPtr storage() const { return storage_; }
  std::uint16_t size() const { return size_; }

  // False when the ring is full (or has no storage): the byte is dropped.
  bool put(std::uint8_t byte) {
    if (size_ == 0) return false;
    const std::uint16_t w = write_.load(std::memory_order_relaxed);
    const std::uint16_t next = static_cast<std::uint16_t>((w + 1) % size_);
    if (next == read_.load(std::memory_order_acquire)) return false;
    farToHost(storage_)[w] = byte;
    write_.store(next, std::memory_order_release);
    return true;
  }

  // Bytes the writer can still put; only grows while the reader takes.
  std::uint16_t freeSpace() const {
    if (size_ == 0) return 0;
    const int w = write_.load(std::memory_order_relaxed);
    const int r = read_.load(std::memory_order_acquire);
    return static_cast<std::uint16_t>((r - w - 1 + size_) % size_);
  }

  // False when the ring is empty.
  bool take(std::uint8_t& byte) {
    const std::uint16_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return false;
    byte = farToHost(storage_)[r];
    read_.store(static_cast<std::uint16_t>((r + 1) % size_), std::memory_order_release);
    return true;
  }

  bool empty() const {
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
  }

 private:
  FarPtr storage_ = 0;
  std::uint16_t size_ = 0;
  std::atomic<std::uint16_t> read_{0};
  std::atomic<std::uint16_t> write_{0};
};

// The engine's two input rings, attached by INIT_FUNC_IN_DLL to the blocks that inRing and
// sysexRing point at.
ByteRing& shortInputRing();   // 512 bytes: short input messages and clock bytes
ByteRing& sysexInputRing();   // 2048 bytes: system exclusive input bytes
