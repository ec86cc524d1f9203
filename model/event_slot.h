// The six-byte event slot and the 204-byte chunk: the storage unit of every chain.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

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

// Kinds 0x80-0xF3 are events. Continuation data of a multi-slot event (0xF0, 0xF3) sits in slots
// of kind 0x00-0x7F, or 0xF7 when the closing F7 of a system exclusive message falls on byte 5.
constexpr bool isEventKind(std::uint8_t kind) { return kind >= 0x80 && kind <= 0xF3; }
constexpr bool isContinuationKind(std::uint8_t kind) { return kind < 0x80 || kind == 0xF7; }

// Field accessors on a slot given by its far pointer. They never allocate or call the system;
// the engine's callbacks use them too.
std::uint8_t getKind(FarPtr slot);
void setKind(FarPtr slot, std::uint8_t kind);
std::uint8_t getData1(FarPtr slot);          // byte 0 & 0x7F
void setData1(FarPtr slot, std::uint8_t v);  // keeps flagA
std::uint8_t getByte0(FarPtr slot);
void setByte0(FarPtr slot, std::uint8_t v);
std::uint8_t getData2(FarPtr slot);          // byte 1 & 0x7F
void setData2(FarPtr slot, std::uint8_t v);  // keeps flagB
std::uint8_t getByte1(FarPtr slot);
void setByte1(FarPtr slot, std::uint8_t v);
std::uint32_t getTime(FarPtr slot);          // 20 bits
void setTime(FarPtr slot, std::uint32_t t);  // low 20 bits; keeps ext and kind
void setNoteOnOffset(FarPtr slot, std::uint8_t q);
std::uint8_t getNoteOnOffset(FarPtr slot);
void setNoteOffOffset(FarPtr slot, std::uint8_t q);
std::uint8_t getNoteOffOffset(FarPtr slot);
void clearNoteOnOffset(FarPtr slot);
void clearNoteOffOffset(FarPtr slot);
// All six bytes at once, as a new event is written: two data bytes, the low 20 bits of `time`
// (ext clear) and the kind.
void writeSlot(FarPtr slot, std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time, std::uint8_t kind);
// The same six bytes as a value, for a chain writer's putSlot.
EventSlot makeEventSlot(std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time, std::uint8_t kind);
// The far pointer stored in bytes 0-3 of a link slot.
FarPtr getLink(FarPtr slot);
void setLink(FarPtr slot, FarPtr target);
