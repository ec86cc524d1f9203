/*
 * Runs a modal text entry over a rectangle through one shared buffer, so only one box can be in
 * use at a time. Opening fills the box and the buffer, running hands the buffer to the host, and
 * closing clears it. runForValueField() wraps that sequence for the value fields.
 */
#include "views/value_entry_box.h"

#include <algorithm>
#include <cstring>

#include "views/entry_parsers.h"
#include "views/value_fields.h"

char entryText[ENTRY_TEXT_CHARS] = {};
std::int32_t referenceTick = 0;
std::int16_t entryBoxOpen = 0;

void openEntryBox(ValueEntryBox& box, WindowHost& owner, const Rect& rect, int maxChars) {
  box.owner = &owner;
  box.rect = rect;
  std::memcpy(box.delimiters, ENTRY_DELIMITERS, sizeof box.delimiters);
  // 300 becomes 255 and 0 becomes 1, which keeps the terminator that runEntryBox() writes at
  // maxChars inside the buffer.
  box.maxChars = std::clamp(maxChars, 1, ENTRY_TEXT_CHARS - 1);
  box.text = entryText;
  entryBoxOpen = 1;
}

void openEntryBoxWithText(ValueEntryBox& box, WindowHost& owner, const Rect& rect, int maxChars,
                          const char* text) {
  openEntryBox(box, owner, rect, maxChars);
  std::strncpy(entryText, text != nullptr ? text : "", ENTRY_TEXT_CHARS - 1);
  entryText[ENTRY_TEXT_CHARS - 1] = 0;
}

void setReferenceTick(ValueEntryBox&, std::int32_t tick) { referenceTick = tick; }

void runEntryBox(ValueEntryBox& box) {
  if (box.owner == nullptr) return;
  entryText[box.maxChars] = 0;
  box.owner->runEntryBox(box.rect, entryText, ENTRY_TEXT_CHARS, box.maxChars);
  entryText[ENTRY_TEXT_CHARS - 1] = 0;
  box.owner->invalidate(&box.rect, false);
}

void closeEntryBox(ValueEntryBox&) {
  entryBoxOpen = 0;
  entryText[0] = 0;
  referenceTick = 0;
}

namespace {

bool runForValueField(const Rect& over, char* text, std::size_t capacity) {
  WindowHost* host = windowHost();
  if (host == nullptr) return false;
  ValueEntryBox box;
  // A capacity of 64 gives 14 characters and one of 8 gives 7; capacity must be at least 1, or the
  // subtraction wraps.
  openEntryBoxWithText(box, *host, over, static_cast<int>(std::min<std::size_t>(capacity - 1, 14)), text);
  runEntryBox(box);
  // Copied before closeEntryBox(), which empties entryText.
  std::strncpy(text, entryText, capacity - 1);
  text[capacity - 1] = 0;
  closeEntryBox(box);
  return true;
}

}  // namespace

void installEntryBoxRunner() { setEntryBoxRunner(runForValueField); }
