// The upper area (field 13) of the main window shows one of three views: the main view (the
// arrangement panel 14 and the track list 28), the track editor, or the mixer. This is the seam
// through which the editor and the mixer plug into the main window.
//
// An editor or the mixer installs its UpperView once at window creation (setEditorView,
// setMixerView). Every entry may stay empty. Until `open` is installed the commands that open
// the view ("Grid" 5201 and "Event" 5202 for the editor, "Mixer" 5209) stay grayed and their
// buttons and keys do nothing.
//
// Who calls what, and when (program thread; the main window's drawing context is current):
//   open(mode)     the command that opens the view: editor mode 1 = grid, 16 = list (also the
//                  tempo and signature track editors, which set their own flags first); the
//                  mixer gets 0. The view builds its field list, then calls showEditorFields() /
//                  showMixerFields() to put it into field 13; the area is then invalidated and
//                  erased. `open` is called with the other views already closed.
//   close()        before another view is shown (or at the close of the window); the view calls
//                  showMainFields() itself when it is done, or leaves it to the caller.
//   fields         the view's own field list (ids from 1000), hung under field 13 while shown:
//                  drawn with the main tree (drawFieldTree, hooks included) and hit-tested by it,
//                  so a click or double click on it arrives with the view's own field.
//   paint(dirty)   after the main tree has been drawn, for what the view draws beyond its fields.
//   click          dispatchClick step 5: every click in the main window while the view is shown,
//                  after the transport's handlers, with the field under the point (its own or a
//                  main window field) and the button code.
//   doubleClick    dispatchDoubleClick step 3, with "Allow &Double Clicks" on, after the
//                  transport, tempo and signature fields had their chance.
//   isDoubleClickField  the view's entry fields: a click on them waits 250 ms for a double
//                  click (views/mouse_input.h).
//   key            a key the command table did not take, while the view is shown; true when
//                  handled.
//   mouseMove      the pointer moved over the main window with no button held (the view's
//                  cursor and what follows the pointer).
//   tick(code)     the view's timer duty every 10 ms while shown and no DoubleClickBox is open.
//   undo()         "Undo" in this view; returns true when the view took it (the editor's own
//                  undo); false lets the track undo run.
//   pushedButton   which of "Grid" / "Event" shows pushed while the view is shown (editor: 5201
//                  in grid mode, 5202 in list mode; 0 for none).
//   command(id)    the view's own commands (its push buttons, its menu commands) while it is
//                  shown, before the command table; returns 1 when it took the command.
//   handlesCommand(id)  whether `id` is one of those (its menu item and button are then built).
//   modeBuilt(mode)     whether the view can open in `mode` (the editor's list mode comes with
//                  the event list); "Grid" / "Event" stay grayed for a mode that is not built.
//   followPosition()    the song position was moved by winding or a position key: the view
//                  follows it as after its "Unlock" (the editor).
#pragma once

#include <cstdint>

#include "views/draw_context.h"
#include "views/panel_field.h"

// Which view the upper area shows; exactly one of the three is set.
extern std::uint8_t mainViewActive;
extern std::uint8_t editorActive;
extern std::uint8_t mixerActive;

struct UpperView {
  void (*open)(int mode) = nullptr;
  void (*close)() = nullptr;
  PanelField* fields = nullptr;
  void (*paint)(const Rect& dirty) = nullptr;
  void (*click)(PanelField& hit, int x, int y, int code) = nullptr;
  void (*doubleClick)(PanelField& hit, int x, int y) = nullptr;
  bool (*isDoubleClickField)(PanelField& hit, int x, int y) = nullptr;
  bool (*key)(std::uint16_t key, std::uint32_t keyData) = nullptr;
  void (*mouseMove)(int x, int y) = nullptr;
  void (*tick)(int code) = nullptr;
  bool (*undo)() = nullptr;
  int (*pushedButton)() = nullptr;
  int (*command)(int id) = nullptr;
  bool (*handlesCommand)(int id) = nullptr;
  bool (*modeBuilt)(int mode) = nullptr;
  void (*followPosition)() = nullptr;
};

void setEditorView(const UpperView& view);
void setMixerView(const UpperView& view);
const UpperView& editorView();
const UpperView& mixerView();

// The view shown now: the editor's or the mixer's, or null in the main view.
const UpperView* shownUpperView();

// Put the main view's fields (14 and 28), the editor's or the mixer's list into field 13, set the
// view flags (mainViewActive, editorActive, mixerActive) and invalidate and erase field 13.
// showEditorFields and showMixerFields take `fields` of the installed view (a null list leaves
// the area empty).
void showMainFields();
void showEditorFields();
void showMixerFields();

// Recorded by buildMainTree: field 13 and the main view's first child (field 14).
void recordUpperArea(PanelField* upperArea, PanelField* mainViewFirst);

// The view commands, routed here by the command table: "Grid" 5201, "Event" 5202 and "Mixer"
// 5209 close what is open and open their view; false when the view is not installed.
bool openEditorView(int mode);
bool openMixerView();
// Closes the editor or the mixer, whichever is shown, and shows the main view.
void closeUpperView();
