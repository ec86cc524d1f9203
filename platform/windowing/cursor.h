// The wait and arrow cursor around long operations. The shape is kept here so a test (or the
// mouse poll) can read it; the active backend shows it.
#pragma once

#include "platform/windowing/windowing_backend.h"

void setWaitCursor();
void setArrowCursor();
// "MOVE_CURSOR", while a track is dragged to another row.
void setMoveCursor();
// Any shape, e.g. a tool's cursor while the grid editor's tool acts.
void setCursorShape(CursorShape shape);
CursorShape currentCursor();
