// Inside the layer: where in the built-in synthesizer's audio each message goes.
//
// The audio driver asks for one buffer after another at the audio interface's pace. The layer time
// of each request, followed along the earliest requests (a request is never early, but its thread
// may wake late), says which layer time the buffer's first frame stands for; a stamped message then plays at the frame of its time plus the port's constant
// latency (the longest timer interval, one engine step, a margin and one buffer: what it takes for
// every message to be queued before its buffer is asked for). A message sent at once goes one
// buffer after it was sent, so the synthesizer adds a fixed delay and no jitter; one sent behind
// the stamped ones never goes before them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/multimedia.h"

struct SynthMessage {
  MidiTime due;        // the layer time to play it at
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
  bool stamped;        // its due time is its stamp's: playing it later is lateness
};

// What the schedule drives while it fills one buffer.
class SynthSink {
 public:
  virtual ~SynthSink() = default;
  virtual void play(const SynthMessage& message) = 0;
  // Renders frames [from, to) of the buffer.
  virtual void render(std::uint32_t from, std::uint32_t to) = 0;
};

class SynthSchedule {
 public:
  // `sampleRate` of the driver's buffers; `periodFrames` the buffer size expected until the first
  // buffer tells the real one.
  SynthSchedule(double sampleRate, std::uint32_t periodFrames);

  // Senders, any thread, real-time safe. False when the queue is full (the message is not taken).
  bool pushAtOnce(std::uint32_t message, MidiHeader* header, MidiTime now);
  bool pushStamped(std::uint32_t message, MidiHeader* header, MidiTime stamp);
  bool pushBehindStamped(std::uint32_t message, MidiHeader* header, MidiTime now);

  // Audio thread: one buffer of `frames` frames, asked for at layer time `now`. Plays every message
  // due in it at its frame, in the order of its queue (the two queues meet in the order of their
  // times), rendering the spans between; messages due later stay queued. Late ones go at the
  // earliest frame that keeps the order.
  void fill(std::uint32_t frames, MidiTime now, SynthSink& sink);

  // Whoever holds the consumer role of the queues (the audio thread, or the owner once the audio
  // has stopped) takes the rest: each message is passed to `drop`.
  template <typename Drop>
  void dropAll(Drop drop) {
    for (Queue* queue : {&immediate_, &ordered_}) {
      while (const SynthMessage* item = queue->peek()) {
        const SynthMessage taken = *item;
        queue->dropFront();
        drop(taken);
      }
    }
  }
  bool drained() const { return immediate_.drained() && ordered_.drained(); }

  std::uint32_t latencyUs() const { return latencyUs_.load(std::memory_order_relaxed); }
  std::uint32_t lateCount() const { return late_.load(std::memory_order_relaxed); }
  // The layer time the current buffer's first frame stands for (audio thread; for tests).
  MidiTime bufferStart() const { return bufferStart_; }

  static constexpr std::size_t CAPACITY = 1024;

 private:
  using Queue = BoundedQueue<SynthMessage, CAPACITY>;

  MidiTime durationOf(std::uint32_t frames) const;
  // Frames from the buffer's first frame to `due` (negative when earlier).
  std::int64_t framesTo(MidiTime due) const;
  void followClock(std::uint32_t frames, MidiTime now);

  const double sampleRate_;
  std::atomic<std::uint32_t> periodFrames_;
  Queue immediate_;
  Queue ordered_;  // stamped, and sent behind the stamped
  std::atomic<std::uint32_t> latencyUs_{0};
  std::atomic<MidiTime> lastStamped_{0};
  std::atomic<bool> hasStamped_{false};
  std::atomic<std::uint32_t> late_{0};
  // The audio thread's own.
  bool started_ = false;
  MidiTime bufferStart_ = 0;
  std::uint32_t lastFrames_ = 0;
};
