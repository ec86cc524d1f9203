// Qt key events as virtual keys and key data.
#pragma once

#include <QKeyEvent>

#include <cstdint>

struct VirtualKeyPress {
  std::uint16_t key = 0;      // 0 when the key has no virtual key here
  std::uint32_t keyData = 0;  // KEY_DATA_REPEAT, KEY_DATA_EXTENDED
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

VirtualKeyPress virtualKeyOf(const QKeyEvent& event);
