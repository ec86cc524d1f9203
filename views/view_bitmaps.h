// The bitmaps the main window's fields draw, loaded once at window creation.
#pragma once

#include <string_view>

#include "views/window_host.h"

// "RECORD_UP" .. "FORWARD_DN" (24 x 24), "ARROW_UP_BM", "ARROW_DN_BM" (14 x 14),
// "EDIT_ARROW_UP_BM", "EDIT_ARROW_DN_BM" (24 x 24).
void loadViewBitmaps(WindowHost& host);
// The loaded bitmap of that name, 0 before loading or for another name.
BitmapHandle viewBitmap(std::string_view name);
