// The posted-message queue: one bounded lock-free queue shared by every poster.
#include "platform/multimedia/posted_messages.h"

#include "platform/multimedia/bounded_queue.h"

namespace {
// Built when the library loads, so that no poster ever meets a first-use guard.
BoundedQueue<PostedMessage, POSTED_QUEUE_CAPACITY> postedQueue;
}  // namespace

bool postMessage(std::int16_t hwnd, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  return postedQueue.push(PostedMessage{hwnd, message, wParam, lParam});
}

bool takePostedMessage(PostedMessage& out) { return postedQueue.pop(out); }
