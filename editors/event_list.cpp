#include "editors/event_list.h"

#include <algorithm>

#include "editors/audition.h"
#include "editors/event_cells.h"
#include "editors/event_row.h"
#include "editors/grid_editor.h"
#include "editors/list_commands.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/transport_panel.h"

namespace {

constexpr const char* HEADER = "\tPosition\tEvent\tCha\t-1-\t-2-\tLength / Info";
constexpr int HEADER_TABS[] = {3, 15, 22, 28, 32, 37};

bool rowPending = false;

Rect rectOf(int l, int t, int r, int b) {
  return {static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
          static_cast<std::int16_t>(b)};
}

Rect rowRect(const ListGeometry& g, int row) {
  const Rect area = editorField(1002).rect;
  const int top = g.top + row * g.rowHeight;
  return rectOf(area.left, top, area.right, top + g.rowHeight);
}

void drawRow(int row, FarPtr event, bool current) {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const ListGeometry g = listGeometry();
  const Rect r = rowRect(g, row);
  dc->fillRect(r, BRUSH_WHITE);
  if (event != 0) {
    const int oldFont = selectFont(*dc, FONT_COUNTER);
    const Colour oldColour = dc->setTextColour(eventRowColour(event));
    const TextAlign oldAlign = dc->setTextAlign(TextAlign::Right);
    const bool oldTransparent = dc->setTransparent(true);
    dc->textOut(g.textRight, r.top, eventRowText(event));
    dc->setTransparent(oldTransparent);
    dc->setTextAlign(oldAlign);
    dc->setTextColour(oldColour);
    selectFont(*dc, oldFont);
  }
  // The current row is inverted one pixel taller than the line.
  if (current) dc->invertRect(rectOf(r.left, r.top, r.right, r.bottom + 1));
}

void drawHeader() {
  DrawContext* dc = currentDc();
  if (dc == nullptr) return;
  const Rect area = editorField(1002).rect;
  const int top = area.top - unitH;
  dc->fillRect(rectOf(area.left, top, area.right, area.top), BRUSH_LIGHT_GREY);
  const int oldFont = selectFont(*dc, FONT_NORMAL);
  const bool oldTransparent = dc->setTransparent(true);
  int tabs[6];
  for (int i = 0; i < 6; ++i) tabs[i] = HEADER_TABS[i] * unitW;
  const int origin = area.left + 2 * unitW;
  dc->tabbedTextOut(origin, top, HEADER, tabs, origin);
  dc->setTransparent(oldTransparent);
  selectFont(*dc, oldFont);
}

void drawAllRows() {
  for (int r = 0; r < LIST_ROWS; ++r) drawRow(r, rowEvent(r), r == currentRow && rowEvent(r) != 0);
}

void clickRow(int x, int y, int code, bool entry) {
  const int row = listRowAt(y);
  if (row < 0) return;
  const FarPtr event = rowEvent(row);
  if (event == 0 || !isEventKind(getKind(event))) return;
  followPlayback = 0;
  WindowHost* host = windowHost();
  if (row != currentRow || event != currentEvent) {
    currentEvent = event;
    currentRow = static_cast<std::int16_t>(row);
    drawAllRows();
    if (isNoteOn(event)) auditionEvent(event);
    if (host != nullptr) waitButtonRelease(*host);
    return;
  }
  editRowCell(x, rowRect(listGeometry(), row).top, code, entry);
  // The row shows the new value at once, even while the button is held.
  drawRow(currentRow, currentEvent, true);
  rowPending = true;
}

class EventListView final : public EditorModeView {
 public:
  int listRows() const override { return LIST_ROWS; }

  void drawArea() override {
    drawHeader();
    if (listRedrawPending()) {
      // The tick fills and draws the rows in a moment; now only the empty area.
      for (int r = 0; r < LIST_ROWS; ++r) drawRow(r, 0, false);
    } else {
      drawAllRows();
    }
    gridStepPositionChanged();
  }

  void click(int x, int y, int code, bool entry) override {
    PanelField* f = hitTestField(editorFieldList(), x, y);
    if (f == nullptr || f->id == 1010 || f->id == 1011) return;
    if (f->id == 1014) {
      if (!editsMidiTrack()) return;
      EngineState& s = engineState();
      const Tick shown = sharedLoad(&s.stepPos) + positionOffset;
      const Tick set = editPositionField(x, 1014, shown, displayOffset, positionOffset + 0xFEC18, positionOffset, entry ? 1 : 0);
      sharedStore(&s.stepPos, set - positionOffset);
      return;
    }
    if (f->id < 1002 || f->id > 1008) return;
    clickRow(x, y, code, entry);
  }

  bool isDoubleClickField(int id) override { return (id >= 1002 && id <= 1008) || (id == 1014 && editsMidiTrack()); }
  void stepped(bool) override {}
  void repositioned(bool) override {}
  void tick() override {
    if (rowPending) {
      rowPending = false;
      requestFullListRedraw();
    }
  }
  void drawRows() override { drawAllRows(); }
  void drawCurrentRowInversion() override { drawAllRows(); }

  int command(int id) override {
    if (!editorShown || editorMode != EDITOR_MODE_LIST) return 0;
    switch (id) {
      case CMD_INSERT_NOTE: insertNote(); return 1;
      case CMD_INSERT_OTHER: insertOther(); return 1;
      case CMD_CHANGE_EVENT: changeEvent(); return 1;
      case CMD_EDITOR_QUA: quantizeCurrentNote(true); return 1;
      case CMD_EDITOR_DEQ: quantizeCurrentNote(false); return 1;
      case CMD_EDITOR_DELETE:
        deleteListEvent();
        if (WindowHost* host = windowHost()) waitButtonRelease(*host);
        return 1;
      default: return 0;
    }
  }
};

EventListView view;

}  // namespace

ListGeometry listGeometry() {
  const Rect area = editorField(1002).rect;
  // The area is 52 units wide: the characters fill it exactly.
  return {area.top, unitH, area.right - EVENT_ROW_CHARS * unitW, area.right};
}

void editRowCell(int x, int rowTop, int code, bool entry) {
  const ListGeometry g = listGeometry();
  const ListColumn column = columnAt(x < g.textLeft ? -1 : (x - g.textLeft) / std::max(unitW, 1));
  if (column == COLUMN_NONE) return;
  int first = 0, last = 0;
  columnChars(column, first, last);
  const Rect cell = rectOf(g.textLeft + first * unitW, rowTop, g.textLeft + (last + 1) * unitW, rowTop + g.rowHeight);
  // The digits of a position end at character 13, those of a length at 49.
  const int textEnd = column == COLUMN_POSITION ? 13 : 49;
  editCell(column, x, code, entry, cell, g.textLeft + textEnd * unitW);
}

int listRowAt(int y) {
  const ListGeometry g = listGeometry();
  if (y < g.top || g.rowHeight <= 0) return -1;
  const int row = (y - g.top) / g.rowHeight;
  return row < LIST_ROWS ? row : -1;
}

EditorModeView& eventListView() { return view; }
void installEventList() { setEditorModeView(EDITOR_MODE_LIST, &view); }
void resetEventList() {
  rowPending = false;
  resetListCommands();
}
