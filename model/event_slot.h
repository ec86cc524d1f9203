// The six-byte event slot and the 204-byte chunk: the storage unit of every chain.
#pragma once

#include <cstdint>

struct EventSlot {
  std::uint8_t bytes[6];  // data1+flagA, data2+flagB, time 0-7, time 8-15, time 16-19 | ext, kind
};
static_assert(sizeof(EventSlot) == 6);

constexpr int SLOT_SIZE = 6;
constexpr int CHUNK_SLOTS = 34;
constexpr int CHUNK_SIZE = SLOT_SIZE * CHUNK_SLOTS;  // 204
constexpr int FIRST_EVENT_OFFSET = 6;                // slot 1
constexpr int LAST_DATA_SLOT_OFFSET = 192;           // slot 32
constexpr int LINK_NEXT_OFFSET = 198;                // slot 33

constexpr std::uint8_t LINK_NEXT = 0xFD;
constexpr std::uint8_t LINK_PREV = 0xFE;
constexpr std::uint8_t END = 0xFF;

constexpr std::uint32_t MAX_TICK = 0xFF000;
