// Typing a system exclusive message or a text event: the message as text (each byte as two
// hexadecimal digits, the bytes separated by commas) and the checks of what was typed, and the
// two entry dialogs (SYSEDITBOX) opened by a right click on the event's kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/far_pointer.h"

inline constexpr int SYSEX_MOST_BYTES = 1000;
inline constexpr int TEXT_MOST_CHARS = 200;

// "F0,41,10,42,12,F7" for those six bytes.
std::string sysexText(const std::vector<std::uint8_t>& bytes);

// What the check of a typed message found: the bytes (F0 .. F7), or the message to show and the
// position of the character it points at.
struct SysexCheck {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  const char* message = nullptr;
  int position = 0;
};
SysexCheck checkSysexText(const std::string& typed);

// The bytes a typed text is stored as: at most 200 characters, a character with bit 7 set as 0,
// and the terminating 0.
std::vector<std::uint8_t> storedText(const std::string& typed);

// The two editors on the current event of the list (a text or a system exclusive event): they
// take the editor's undo snapshot and rewrite the event in place. False when nothing changed.
bool editTextEvent(FarPtr event);
bool editSysexEvent(FarPtr event);
