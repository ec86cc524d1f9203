/*
 * Keeps one handle for each of a fixed list of resource names and finds it again by comparing
 * names.
 */
#include "views/view_bitmaps.h"

#include <array>

namespace {

// Position links the two arrays: EDIT_ARROW_UP_BM is entry 14 here and in handles.
constexpr std::array<const char*, 16> names = {
    "RECORD_UP", "RECORD_DN", "PLAY_UP",    "PLAY_DN",     "STOP_UP",     "STOP_DN",
    "PAUSE_UP",  "PAUSE_DN",  "REWIND_UP",  "REWIND_DN",   "FORWARD_UP",  "FORWARD_DN",
    "ARROW_UP_BM", "ARROW_DN_BM", "EDIT_ARROW_UP_BM", "EDIT_ARROW_DN_BM",
};
std::array<BitmapHandle, names.size()> handles{};

}  // namespace

void loadViewBitmaps(WindowHost& host) {
  for (std::size_t i = 0; i < names.size(); ++i) handles[i] = host.loadBitmap(names[i]);
}

BitmapHandle viewBitmap(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return handles[i];
  return 0;
}
