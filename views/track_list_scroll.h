// The track list's vertical scrolling: 24 tracks, 16 visible, the first visible one 0..8.
#pragma once

#include "views/window_host.h"

inline constexpr int VISIBLE_TRACKS = 16;
inline constexpr int TRACK_SCROLL_MAX = 8;

extern int firstVisibleTrack;

// The first visible track after a scroll bar request: a line moves by 1, a page by 8, top and
// bottom go to 0 and 8, the thumb to where it was dragged (`thumb`; a negative one moves
// nothing); clamped to 0..8.
int scrolledFirstTrack(int first, ScrollRequest request, int thumb = -1);
