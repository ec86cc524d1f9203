/*
 * Turns a click or a typed entry into a value limited to lo..hi, reaching the entry box only
 * through the installed runner.
 */
#include "views/value_fields.h"

#include <cstring>

#include "views/mouse_input.h"
#include "views/panel_field.h"

namespace {

EntryBoxRunner entryBox = nullptr;

}  // namespace

void setEntryBoxRunner(EntryBoxRunner runner) { entryBox = runner; }
bool entryBoxAvailable() { return entryBox != nullptr; }

bool valueFieldInput(int old, int code, bool entry, const Rect& over, const char* shown, int lo,
                     int hi, ValueParser parse, int& out) {
  if (!entry) {
    out = clampValue(stepValue(old, code), lo, hi);
    return true;
  }
  if (entryBox == nullptr || parse == nullptr) return false;
  char text[64] = {};
  // At most 63 characters are copied, so the zeroed last byte still ends the text.
  if (shown != nullptr) std::strncpy(text, shown, sizeof text - 1);
  if (!entryBox(over, text, sizeof text)) return false;
  int parsed = 0;
  // On failure out keeps what the caller had in it.
  if (!parse(text, parsed)) return false;
  out = clampValue(parsed, lo, hi);
  return true;
}
