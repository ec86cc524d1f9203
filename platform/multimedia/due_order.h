// Inside the layer: the messages of an output's two queues (sent at once, and stamped or sent
// behind the stamped) due in one buffer, in the order of their due times.
//
// Each queue keeps its own order; where the fronts meet, the earlier due time goes first (the
// stamped queue on a tie). A message due before the last one taken (a late buffer) goes at that
// one's frame, so that the order holds. The due time is any unsigned clock that wraps (JACK
// frames, the layer's time); `offsetOf` tells how many frames after the buffer's first frame an
// item is due (negative when before it).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

template <typename Queue, typename OffsetOf>
class DueOrder {
 public:
  using Item = std::remove_cvref_t<decltype(*std::declval<Queue&>().peek())>;

  DueOrder(Queue& atOnce, Queue& ordered, std::uint32_t frames, OffsetOf offsetOf)
      : atOnce_(atOnce), ordered_(ordered), frames_(frames), offsetOf_(offsetOf) {}

  // The next message due in this buffer, or nullptr when none is (the rest is due later). It stays
  // queued until take().
  const Item* next() {
    const Item* a = atOnce_.peek();
    const Item* b = ordered_.peek();
    if (a == nullptr && b == nullptr) return nullptr;
    fromAtOnce_ = b == nullptr || (a != nullptr && earlier(*a, *b));
    const Item* item = fromAtOnce_ ? a : b;
    const std::int64_t due = offsetOf_(*item);
    if (due >= static_cast<std::int64_t>(frames_)) return nullptr;
    late_ = due < static_cast<std::int64_t>(floor_);
    frame_ = late_ ? floor_ : static_cast<std::uint32_t>(due);
    return item;
  }
  // Of the message next() gave: the frame it goes at, and whether that is after its due time.
  std::uint32_t frame() const { return frame_; }
  bool late() const { return late_; }
  // Frees the message next() gave; the next one goes no earlier than its frame.
  void take() {
    (fromAtOnce_ ? atOnce_ : ordered_).dropFront();
    floor_ = frame_;
  }

 private:
  static bool earlier(const Item& a, const Item& b) {
    using Time = decltype(a.due);
    return static_cast<std::make_signed_t<Time>>(static_cast<Time>(a.due - b.due)) < 0;
  }

  Queue& atOnce_;
  Queue& ordered_;
  const std::uint32_t frames_;
  OffsetOf offsetOf_;
  bool fromAtOnce_ = false;
  bool late_ = false;
  std::uint32_t frame_ = 0;
  std::uint32_t floor_ = 0;
};
