// The input side every backend shares: turns the bytes a port delivers into short-message
// callbacks and fills the queued buffers with system exclusive data.
//
// Backends hand over bytes as they come, whole messages or pieces of them (running status and
// real-time bytes inside other messages included); the result does not depend on the cut. A
// system exclusive message goes into the oldest queued buffer; the buffer comes back when it is
// full (the message goes on in the next one) or when the message ends. When no buffer is queued,
// the rest of that message is dropped, so that no later buffer holds a message without its start.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/multimedia.h"

class MidiInputAssembler {
 public:
  // Program thread, while no backend feeds this assembler: who receives the callbacks. Leaves it
  // stopped, empty and with no buffer queued.
  void attach(std::uint32_t handle, MultimediaCallback callback, std::uintptr_t instance);

  // Program thread. The header is prepared and not queued (the caller checks both).
  int addBuffer(MidiHeader* header);
  void start();
  // Returns when no feed is in progress; a system exclusive message in progress is abandoned.
  void stop();
  // stop(), then hands back every buffer, each with 0 bytes, in the order queued.
  void reset();

  // The backend's thread (one thread at a time). Real-time safe: no allocation, no lock.
  void feed(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeMs);

 private:
  void take(std::uint8_t byte, std::uint32_t timeMs);
  void storeSysex(std::uint8_t byte, std::uint32_t timeMs);
  void endSysex(std::uint32_t timeMs);
  void deliverShort(std::uint32_t message, std::uint32_t timeMs);
  void handBack(MidiHeader* header, std::uint32_t timeMs);
  void abandon();

  // More than the engine ever queues (16).
  static constexpr std::size_t QUEUE_CAPACITY = 64;

  std::uint32_t handle_ = 0;
  MultimediaCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;

  BoundedQueue<MidiHeader*, QUEUE_CAPACITY> queued_;
  MidiHeader* filling_ = nullptr;  // the buffer system exclusive data goes into now

  // The parser: a channel or system common status and the data bytes seen after it.
  std::uint8_t status_ = 0;
  std::uint8_t data_[2] = {0, 0};
  int dataSeen_ = 0;
  int dataNeeded_ = 0;
  bool inSysex_ = false;
  bool droppingSysex_ = false;

  // started_ gates delivery; feeding_ is set while a feed runs. Each side writes its own flag and
  // then reads the other's (both sequentially consistent), so stop() never misses a feed.
  std::atomic<bool> started_{false};
  std::atomic<bool> feeding_{false};
};
