// The common rule of value fields: a click steps the value with stepValue within its limits; a
// double click opens the entry box over the field and takes the parsed text.
#pragma once

#include <cstddef>

#include "views/draw_context.h"

// Runs the entry box over `over` with `text` (capacity bytes, zero-terminated) as its contents;
// false when it was cancelled. Installed by the entry box; without one, entry changes nothing.
using EntryBoxRunner = bool (*)(const Rect& over, char* text, std::size_t capacity);
void setEntryBoxRunner(EntryBoxRunner runner);
bool entryBoxAvailable();

// Parses what the user typed; false when it is no value.
using ValueParser = bool (*)(const char* text, int& value);

// The new value of a field holding `old`, limited to lo..hi. entry false: the click with `code`
// steps it. entry true: the entry box opens over `over` (showing `shown`) and the parsed text is
// taken; a failed parse or a cancelled box gives no value. Returns whether there is a new value
// in `out`.
bool valueFieldInput(int old, int code, bool entry, const Rect& over, const char* shown, int lo,
                     int hi, ValueParser parse, int& out);
