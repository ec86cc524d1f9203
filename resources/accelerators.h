// The accelerator table "VELMORA": keys that send a command before any key reaches the keyboard
// commands. An entry without a modifier matches only while Shift, Ctrl and Alt are all up.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct Accelerator {
  std::uint16_t key;  // virtual key (resources/virtual_keys.h)
  bool shift;
  bool ctrl;
  bool alt;
  std::uint16_t command;
};

// The table of that name; empty when there is none.
std::span<const Accelerator> findAccelerators(std::string_view name);

// The command of the entry matching key and modifiers exactly, or 0.
std::uint16_t translateAccelerator(std::span<const Accelerator> table, std::uint16_t key, bool shift,
                                   bool ctrl, bool alt);
