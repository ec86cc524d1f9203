// A bounded lock-free queue: many producers, one consumer at a time.
//
// Every cell carries a sequence number that tells producers and the consumer whose turn it is, so
// a push is one compare-and-swap on the write position plus two stores, and a pop touches only its
// own cell. Nothing allocates after construction; a full queue refuses the push. The consumer role
// may pass from one thread to another only when the first has stopped taking (the layer hands it
// over behind a busy flag).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T, std::size_t Capacity>
class BoundedQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");
  static_assert(std::is_trivially_copyable_v<T>, "cells are copied by value");

 public:
  BoundedQueue() {
    for (std::size_t i = 0; i < Capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Any thread. False when the queue is full, or when the push would leave fewer than `keepFree`
  // cells free (room kept for what must get through, such as note-offs).
  bool push(const T& value, std::size_t keepFree = 0) {
    std::size_t pos = writePos_.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
      if (keepFree > 0 && pos + 1 + keepFree > readPos_.load(std::memory_order_acquire) + Capacity) return false;
      cell = &cells_[pos & (Capacity - 1)];
      const std::size_t seq = cell->sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
      if (lead == 0) {
        if (writePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (lead < 0) {
        return false;
      } else {
        pos = writePos_.load(std::memory_order_relaxed);
      }
    }
    cell->value = value;
    cell->sequence.store(pos + 1, std::memory_order_release);
    return true;
  }

  // Consumer. The oldest element without taking it, or nullptr when there is none (a push still
  // being written counts as none).
  const T* peek() {
    const std::size_t pos = readPos_.load(std::memory_order_relaxed);
    Cell& cell = cells_[pos & (Capacity - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != pos + 1) return nullptr;
    return &cell.value;
  }

  // Consumer, after peek() gave an element: frees its cell.
  void dropFront() {
    const std::size_t pos = readPos_.load(std::memory_order_relaxed);
    cells_[pos & (Capacity - 1)].sequence.store(pos + Capacity, std::memory_order_release);
    readPos_.store(pos + 1, std::memory_order_relaxed);
  }

  // Consumer. Takes the oldest element; false when there is none.
  bool pop(T& out) {
    const T* front = peek();
    if (front == nullptr) return false;
    out = *front;
    dropFront();
    return true;
  }

  // Any thread: whether everything pushed so far has been taken (a snapshot, to wait for the
  // consumer to catch up).
  bool drained() const {
    return readPos_.load(std::memory_order_acquire) == writePos_.load(std::memory_order_acquire);
  }

  static constexpr std::size_t capacity() { return Capacity; }

 private:
  struct alignas(64) Cell {
    std::atomic<std::size_t> sequence;
    T value;
  };
  Cell cells_[Capacity];
  alignas(64) std::atomic<std::size_t> writePos_{0};
  // Written by the consumer only; atomic so that a handover between threads is well defined.
  alignas(64) std::atomic<std::size_t> readPos_{0};
};
