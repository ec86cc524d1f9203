// Virtual key numbers: the key codes the keyboard commands and the accelerator table are written
// in. Backends translate their toolkit's keys into these; letters and digits are their capital
// ASCII codes.
#pragma once

#include <cstdint>

enum VirtualKey : std::uint16_t {
  KEY_LBUTTON = 0x01,
  KEY_RBUTTON = 0x02,
  KEY_BACK = 0x08,
  KEY_TAB = 0x09,
  KEY_RETURN = 0x0D,
  KEY_SHIFT = 0x10,
  KEY_CONTROL = 0x11,
  KEY_ALT = 0x12,
  KEY_ESCAPE = 0x1B,
  KEY_SPACE = 0x20,
  KEY_PRIOR = 0x21,
  KEY_NEXT = 0x22,
  KEY_END = 0x23,
  KEY_HOME = 0x24,
  KEY_LEFT = 0x25,
  KEY_UP = 0x26,
  KEY_RIGHT = 0x27,
  KEY_DOWN = 0x28,
  KEY_INSERT = 0x2D,
  KEY_DELETE = 0x2E,
  KEY_0 = 0x30,  // '0' .. '9' follow
  KEY_A = 0x41,  // 'A' .. 'Z' follow
  KEY_NUMPAD0 = 0x60,  // numeric 0 .. 9 follow
  KEY_MULTIPLY = 0x6A,
  KEY_ADD = 0x6B,
  KEY_SEPARATOR = 0x6C,
  KEY_SUBTRACT = 0x6D,
  KEY_DECIMAL = 0x6E,
  KEY_DIVIDE = 0x6F,
  KEY_F1 = 0x70,  // F1 .. F12 follow
  KEY_F12 = 0x7B,
};

// Key data of a key-down: bit 30 is set for an auto-repeated press; bit 24 marks an extended
// key, which tells Enter on the numeric keypad (KEY_RETURN with the bit) from the main Enter.
constexpr std::uint32_t KEY_DATA_REPEAT = 1u << 30;
constexpr std::uint32_t KEY_DATA_EXTENDED = 1u << 24;
