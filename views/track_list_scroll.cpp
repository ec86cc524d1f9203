/*
 * Works out the first visible track a scroll bar request leads to; firstVisibleTrack itself is
 * left for the caller to set.
 */
#include "views/track_list_scroll.h"

#include "views/panel_field.h"

int firstVisibleTrack = 0;

int scrolledFirstTrack(int first, ScrollRequest request, int thumb) {
  int next = first;
  switch (request) {
    case ScrollRequest::LineUp: next = first - 1; break;
    case ScrollRequest::LineDown: next = first + 1; break;
    case ScrollRequest::PageUp: next = first - 8; break;
    case ScrollRequest::PageDown: next = first + 8; break;
    case ScrollRequest::Top: next = 0; break;
    case ScrollRequest::Bottom: next = TRACK_SCROLL_MAX; break;
    case ScrollRequest::Thumb: next = thumb >= 0 ? thumb : first; break;
  }
  // From 5, a page down gives 13, cut to 8.
  return clampValue(next, 0, TRACK_SCROLL_MAX);
}
