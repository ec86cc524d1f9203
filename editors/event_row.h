// The row format of the editor's list: one event as 52 characters (position, kind, channel, the
// two data bytes, length or information) and the text colour of its kind. The grid shows the
// current event in one such row; the event list shows sixteen.
#pragma once

#include <string>

#include "model/far_pointer.h"
#include "model/name_tables.h"  // noteName
#include "views/draw_context.h"

inline constexpr int EVENT_ROW_CHARS = 52;

// The row text of `event` in the edited track (positions with the editor's song-mode offset);
// 52 blanks for the track's start or END slot.
std::string eventRowText(FarPtr event);
// The text colour of the event's kind.
Colour eventRowColour(FarPtr event);
