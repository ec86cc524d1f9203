/*
 * Remembers the last shape asked for and hands each request to the active backend; a reset returns
 * the remembered shape to the arrow without telling the backend.
 */
#include "platform/windowing/cursor.h"

#include "platform/windowing/reset_state.h"

namespace {
CursorShape shape = CursorShape::Arrow;

void show(CursorShape s) {
  shape = s;
  windowingBackend().showCursor(s);
}
}  // namespace

void setWaitCursor() { show(CursorShape::Wait); }
void setArrowCursor() { show(CursorShape::Arrow); }
void setMoveCursor() { show(CursorShape::Move); }
void setCursorShape(CursorShape s) { show(s); }
CursorShape currentCursor() { return shape; }

void resetCursorState() { shape = CursorShape::Arrow; }
