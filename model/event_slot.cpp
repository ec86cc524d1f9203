/*
 * Reads and writes the fields packed into six-byte event slots, translating the far pointer on
 * each call and working on the arena bytes in place. Bytes 0 and 1 each pair seven data bits with
 * a flag, and byte 4 shares the top of the time with ext, so the narrow setters merge with the old
 * byte, while setByte0, setByte1 and writeSlot replace the flags too. In a link slot bytes 0-3
 * hold a far pointer instead, so the data and time accessors have no meaning there.
 */
#include "model/event_slot.h"

#include <cstring>

namespace {

inline std::uint8_t* at(FarPtr slot) { return farToHost(slot); }

constexpr std::uint8_t FLAG = 0x80;  // flagA in byte 0, flagB in byte 1
constexpr std::uint8_t EXT_MASK = 0xF0;

}  // namespace

std::uint8_t getKind(FarPtr slot) { return at(slot)[5]; }
void setKind(FarPtr slot, std::uint8_t kind) { at(slot)[5] = kind; }

std::uint8_t getData1(FarPtr slot) { return at(slot)[0] & 0x7F; }
void setData1(FarPtr slot, std::uint8_t v) {
  std::uint8_t* s = at(slot);
  s[0] = static_cast<std::uint8_t>((s[0] & FLAG) | (v & 0x7F));
}
std::uint8_t getByte0(FarPtr slot) { return at(slot)[0]; }
void setByte0(FarPtr slot, std::uint8_t v) { at(slot)[0] = v; }

std::uint8_t getData2(FarPtr slot) { return at(slot)[1] & 0x7F; }
void setData2(FarPtr slot, std::uint8_t v) {
  std::uint8_t* s = at(slot);
  s[1] = static_cast<std::uint8_t>((s[1] & FLAG) | (v & 0x7F));
}
std::uint8_t getByte1(FarPtr slot) { return at(slot)[1]; }
void setByte1(FarPtr slot, std::uint8_t v) { at(slot)[1] = v; }

std::uint32_t getTime(FarPtr slot) {
  const std::uint8_t* s = at(slot);
  return static_cast<std::uint32_t>(s[2]) | static_cast<std::uint32_t>(s[3]) << 8 |
         static_cast<std::uint32_t>(s[4] & 0x0F) << 16;
}
// Time 0x12345 is stored as 0x45, 0x23 and 0x1 in the low half of byte 4; bits above 19 are
// dropped silently.
void setTime(FarPtr slot, std::uint32_t t) {
  std::uint8_t* s = at(slot);
  s[2] = static_cast<std::uint8_t>(t);
  s[3] = static_cast<std::uint8_t>(t >> 8);
  s[4] = static_cast<std::uint8_t>((s[4] & EXT_MASK) | ((t >> 16) & 0x0F));
}

EventSlot makeEventSlot(std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time, std::uint8_t kind) {
  return EventSlot{{byte0, byte1, static_cast<std::uint8_t>(time), static_cast<std::uint8_t>(time >> 8),
                    static_cast<std::uint8_t>((time >> 16) & 0x0F), kind}};
}

void writeSlot(FarPtr slot, std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time, std::uint8_t kind) {
  const EventSlot value = makeEventSlot(byte0, byte1, time, kind);
  std::memcpy(at(slot), value.bytes, SLOT_SIZE);
}

// The offset a quantize moved a note pair by: bits 7-4 in ext, 3 in flagA and 2 in flagB of the
// note-on; bits 1 and 0 in flagA and flagB of the note-off.
void setNoteOnOffset(FarPtr slot, std::uint8_t q) {
  std::uint8_t* s = at(slot);
  // Bits 1 and 0 of q are not kept here: 0xAE stores ext 0xA0 and sets both flags, which reads
  // back as 0xAC. The remaining 0x02 goes into the note-off.
  s[4] = static_cast<std::uint8_t>((s[4] & 0x0F) | (q & EXT_MASK));
  s[0] = static_cast<std::uint8_t>((s[0] & 0x7F) | ((q & 0x08) ? FLAG : 0));
  s[1] = static_cast<std::uint8_t>((s[1] & 0x7F) | ((q & 0x04) ? FLAG : 0));
}
std::uint8_t getNoteOnOffset(FarPtr slot) {
  const std::uint8_t* s = at(slot);
  return static_cast<std::uint8_t>((s[4] & EXT_MASK) | ((s[0] & FLAG) ? 0x08 : 0) |
                                   ((s[1] & FLAG) ? 0x04 : 0));
}
void setNoteOffOffset(FarPtr slot, std::uint8_t q) {
  std::uint8_t* s = at(slot);
  // Byte 4 is left alone because the note-off carries just two bits of the offset, both in flags.
  s[0] = static_cast<std::uint8_t>((s[0] & 0x7F) | ((q & 0x02) ? FLAG : 0));
  s[1] = static_cast<std::uint8_t>((s[1] & 0x7F) | ((q & 0x01) ? FLAG : 0));
}
std::uint8_t getNoteOffOffset(FarPtr slot) {
  const std::uint8_t* s = at(slot);
  return static_cast<std::uint8_t>(((s[0] & FLAG) ? 0x02 : 0) | ((s[1] & FLAG) ? 0x01 : 0));
}
void clearNoteOnOffset(FarPtr slot) {
  std::uint8_t* s = at(slot);
  s[0] &= 0x7F;
  s[1] &= 0x7F;
  s[4] &= 0x0F;
}
void clearNoteOffOffset(FarPtr slot) {
  std::uint8_t* s = at(slot);
  s[0] &= 0x7F;
  s[1] &= 0x7F;
}

FarPtr getLink(FarPtr slot) { return loadFar(at(slot)); }
// Bytes 4 and 5 stay untouched, so relinking keeps the kind that marks the slot as a link.
void setLink(FarPtr slot, FarPtr target) { storeFar(at(slot), target); }
