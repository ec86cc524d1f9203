// The list mode of the editor view (also the tempo and signature track editors): sixteen rows,
// one event each, under the column header, the current event's row inverted. A click on another
// row makes its event current; a click on the current row edits the cell under the pointer.
#pragma once

#include "editors/editor_frame.h"
#include "views/draw_context.h"

inline constexpr int LIST_ROWS = 16;

// Where the rows lie: the first row's top, the row height, and the left edge of the 52
// characters (each unitW wide, right-aligned at field 1002's right edge).
struct ListGeometry {
  int top;
  int rowHeight;
  int textLeft;
  int textRight;
};
ListGeometry listGeometry();
// A click (or, entry true, a double click) at x on the cells of the row at rowTop that shows the
// current event: the list's current row, or the grid's single row.
void editRowCell(int x, int rowTop, int code, bool entry);
// The row under y (0..15), or -1.
int listRowAt(int y);

// The list mode as the frame drives it (installed by installEventList).
EditorModeView& eventListView();
void installEventList();
// Back to the state of a fresh start (tests).
void resetEventList();
