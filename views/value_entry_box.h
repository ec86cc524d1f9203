// The DoubleClickBox: a small borderless entry box placed exactly over a value field, in which
// the user types a new value; the entry_parsers read what was typed.
//
// One box at a time, modal, on the program's thread. It has no cancel: it closes only with Enter
// (or when it is moved or re-activated after a click into it), so the text at that moment always
// goes to the parser; an unchanged text re-enters the old value. While it is open the view tick
// is skipped (entryBoxOpen).
//
// A caller: openEntryBox (or openEntryBoxWithText) over the field's rectangle, setReferenceTick
// for a position, runEntryBox, a parser on entryText, closeEntryBox. runEntryBox invalidates the
// field's rectangle in the owner afterwards.
#pragma once

#include <cstdint>

#include "views/draw_context.h"
#include "views/window_host.h"

inline constexpr int ENTRY_TEXT_CHARS = 256;

struct ValueEntryBox {
  WindowHost* owner = nullptr;
  Rect rect{};             // the field, in the owner's client coordinates
  char delimiters[5] = {};  // ",. /"
  int maxChars = 0;
  char* text = nullptr;     // the shared entryText
};

// The one text buffer of the box, its reference tick for parsePosition, and whether it is open.
extern char entryText[ENTRY_TEXT_CHARS];
extern std::int32_t referenceTick;
extern std::int16_t entryBoxOpen;

void openEntryBox(ValueEntryBox& box, WindowHost& owner, const Rect& rect, int maxChars);
void openEntryBoxWithText(ValueEntryBox& box, WindowHost& owner, const Rect& rect, int maxChars,
                          const char* text);
void setReferenceTick(ValueEntryBox& box, std::int32_t tick);
// Shows the box modally over the field until it is committed; entryText then holds the text.
void runEntryBox(ValueEntryBox& box);
// Clears entryBoxOpen, empties entryText and resets referenceTick to 0.
void closeEntryBox(ValueEntryBox& box);

// The box as the common value-field input (value_fields.h) runs it: installed at window creation.
void installEntryBoxRunner();
