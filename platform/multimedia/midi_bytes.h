// What the layer needs to know about MIDI bytes: message lengths and the packed short form.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint8_t SYSEX_START = 0xF0;
constexpr std::uint8_t SYSEX_END = 0xF7;

// Bytes of the short message that begins with `status`, status included; 0 for bytes that do not
// begin one (data bytes, F0, F7 and the undefined F4, F5, F9, FD).
constexpr int shortMessageLength(std::uint8_t status) {
  if (status < 0x80) return 0;
  if (status < 0xC0) return 3;
  if (status < 0xE0) return 2;
  if (status < 0xF0) return 3;
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
      return 1;
    default:
      return 0;
  }
}

// status | data1 << 8 | data2 << 16 as the bytes on the wire; returns their count (0 when the
// low byte is no status that begins a short message). Data bytes keep their low seven bits, so a
// stray high bit cannot pose as a status byte on the wire.
inline int unpackShortMessage(std::uint32_t message, std::uint8_t bytes[3]) {
  const int length = shortMessageLength(static_cast<std::uint8_t>(message));
  if (length > 0) bytes[0] = static_cast<std::uint8_t>(message);
  for (int i = 1; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(message >> (8 * i)) & 0x7F;
  return length;
}

// A message that ends sound: a note-off (or a note-on of velocity 0), the sustain pedal let go,
// all sound off, all notes off. Output queues keep room for these, so that a queue filled
// during a stalled device still takes the messages that keep notes from hanging.
constexpr bool isReleaseMessage(std::uint32_t message) {
  const std::uint8_t kind = message & 0xF0;
  const std::uint8_t data1 = (message >> 8) & 0x7F;
  const std::uint8_t data2 = (message >> 16) & 0x7F;
  if (kind == 0x80) return true;
  if (kind == 0x90) return data2 == 0;
  if (kind == 0xB0) return (data1 == 64 && data2 < 64) || data1 == 120 || data1 == 123;
  return false;
}

// Cells of an output queue that only releases may take.
constexpr std::size_t RELEASE_RESERVE = 256;
