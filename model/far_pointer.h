// Far pointers and ticks, the two integer types every shared record is built from.
//
// A far pointer is 32 bits: a 16-bit offset in the low half and a 16-bit selector in the high
// half. Every selector names one 64 KiB frame of the engine library's arena, so translating a far
// pointer is one addition: arenaBase + far pointer. Slot arithmetic (p + 6, chunk + 192) works on
// the far pointer itself. 0 is the null far pointer: frame 0 holds only the engine state record.
#pragma once

#include <cstdint>

using FarPtr = std::uint32_t;  // offset low, selector high; 0 = none
using Tick = std::int32_t;     // absolute position in ticks, 768 per whole note

// Base of the arena in this deliverable's address space. The engine library sets it to its own
// arena; the program sets it from the address GET_POINTER_TO_DLL_DATA returns.
extern std::uint8_t* arenaBase;

inline std::uint8_t* farToHost(FarPtr p) { return arenaBase + p; }
inline FarPtr hostToFar(const void* host) {
  return static_cast<FarPtr>(static_cast<const std::uint8_t*>(host) - arenaBase);
}
constexpr FarPtr makeFar(std::uint16_t selector, std::uint16_t offset) {
  return (static_cast<FarPtr>(selector) << 16) | offset;
}
constexpr std::uint16_t farSelector(FarPtr p) { return static_cast<std::uint16_t>(p >> 16); }
constexpr std::uint16_t farOffset(FarPtr p) { return static_cast<std::uint16_t>(p & 0xFFFF); }

// Fields of the packed shared records are read and written whole; these read and write a 32-bit
// far pointer stored at any byte address (link slots, record fields) without alignment demands.
inline FarPtr loadFar(const std::uint8_t* at) {
  return static_cast<FarPtr>(at[0]) | static_cast<FarPtr>(at[1]) << 8 |
         static_cast<FarPtr>(at[2]) << 16 | static_cast<FarPtr>(at[3]) << 24;
}
inline void storeFar(std::uint8_t* at, FarPtr p) {
  at[0] = static_cast<std::uint8_t>(p);
  at[1] = static_cast<std::uint8_t>(p >> 8);
  at[2] = static_cast<std::uint8_t>(p >> 16);
  at[3] = static_cast<std::uint8_t>(p >> 24);
}
