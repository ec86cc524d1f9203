// Messages the engine's callbacks post to the program's main window (WM_USER+2 .. +4).
//
// A bounded lock-free queue from any callback thread to the program's thread: posting never
// allocates, locks or blocks, and a full queue refuses the message.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t WM_USER_BASE = 0x400;
constexpr std::uint32_t MSG_REQUEUE_INPUT = WM_USER_BASE + 2;  // wParam = input buffer index
constexpr std::uint32_t MSG_LOCATE = WM_USER_BASE + 3;         // lParam = tick position
constexpr std::uint32_t MSG_ERROR = WM_USER_BASE + 4;          // wParam = error number

struct PostedMessage {
  std::int16_t hwnd;
  std::uint32_t message;
  std::uint32_t wParam;
  std::int32_t lParam;
};

// Messages waiting beyond this many are refused: far more than the program lets pile up between
// two turns of its loop (it drains 256 at a time), so only a flood meets the limit.
constexpr std::size_t POSTED_QUEUE_CAPACITY = 1024;

// Callable from the timer and MIDI callbacks. Returns false when the queue is full.
bool postMessage(std::int16_t hwnd, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
// Program thread: takes the oldest message; false when there is none.
bool takePostedMessage(PostedMessage& out);
