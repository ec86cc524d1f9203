// The seam between the main window and its two lists, the arrangement list (arrangement panel,
// field 14 and its children) and the track list (field 28 and its children).
//
// The main window owns the fields (their rectangles, kinds, captions and column headers,
// views/main_field_table.h) and the routing of clicks (views/main_routing.h); a list owns what
// its rows show and what its fields do. A list installs its table once at window creation with
// setArrangementListPanel / setTrackListPanel; every entry may stay empty, and an empty entry
// does nothing (the list then shows only its frame, header and captions).
//
// Who calls what, and when (all on the program's thread, with the main window's drawing context
// current, views/field_drawing.h):
//   drawPanel     from the hook of field 14 / 28 in every paint of the main view, after the
//                 panel's header; draws the rows and values inside the panel. Only draws.
//   valueField    dispatchClick step 2 (entry 0, code = the button code) and, with "Allow
//                 &Double Clicks" on, dispatchDoubleClick (entry 1, buttonState reset to 0) at
//                 every point in the main view; returns true when the point was on one of its
//                 value fields (7, 17, 18, 19, 20, 30, 33, 34, 37, 38, 39, 40, 41 for the two
//                 lists together) and it handled it. The field under the point is `hit`.
//   click         dispatchClick step 3 for the list's own ids (15 excepted, the transport's:
//                 21, 22, 23, 24, 26, 27 of the arrangement panel; 35, 36 of the track list);
//                 36 reacts to the left button only, so `code` is passed as it is.
//   nameEntry     dispatchDoubleClick in the main view on 36 (track name), 29 (pattern name),
//                 25 (arrangement entry name); returns true when handled.
//   tick          the main view's timer duty (meters, pattern changes), every 10 ms while the
//                 main view is shown and no DoubleClickBox is open.
//   leftDownMenu  a left press in the main view, before the poll: true when it opened a pop-up
//                 menu at once (the "Qua" column, 32), so that the press is not polled.
//   currentTrackChanged  the transport's solo moves with the current track: a list that changes
//                 the current track calls applySoloEnables() (views/transport_panel.h).
#pragma once

#include "views/panel_field.h"

struct ListPanel {
  void (*drawPanel)(PanelField& panel) = nullptr;
  bool (*valueField)(PanelField& hit, int x, int y, int code, int entry) = nullptr;
  void (*click)(PanelField& hit, int x, int y, int code) = nullptr;
  bool (*nameEntry)(PanelField& hit, int x, int y) = nullptr;
  void (*tick)(int code) = nullptr;
  bool (*leftDownMenu)(PanelField& hit, int x, int y) = nullptr;
};

void setArrangementListPanel(const ListPanel& panel);
void setTrackListPanel(const ListPanel& panel);
const ListPanel& arrangementListPanel();
const ListPanel& trackListPanel();

// Whether `id` belongs to the arrangement panel (14 and its children) or to the track list
// (28 and its children).
bool isArrangementField(int id);
bool isTrackListField(int id);
