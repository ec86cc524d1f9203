// How a click or a double click at a point of the main window reaches the handler of the field
// under it: the two lists (views/list_panels.h), the transport panel, the tempo and signature
// fields, then the editor or the mixer shown in the upper area (views/upper_area.h). Called by
// the mouse poll (views/mouse_input.h) with the main window's drawing context current.
#pragma once

// The field under the point is one whose click waits 250 ms for a possible double click: 3, 4,
// 5, 9, 10, 11, 12 in every view; in the main view 7, 17, 18, 19, 20, 30, 33, 34, 37..41; with
// the editor or the mixer shown, the entry fields that view names.
bool isDoubleClickField(int x, int y);
// A click with button code 1 (left), 2 (right) or 3 (both).
void dispatchClick(int x, int y, int code);
void dispatchDoubleClick(int x, int y);
// A left press in the main view that opens a pop-up menu at once (the quantize column).
bool leftDownOpensMenu(int x, int y);
