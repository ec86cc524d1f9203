/*
 * Holds a copy of each list's installed handler table and tells by a tree search which list a
 * field id belongs to.
 */
#include "views/list_panels.h"

#include "views/main_field_table.h"

namespace {

ListPanel arrangement;
ListPanel tracks;

// The ancestor counts as its own member; before the first build the answer is false for every id.
bool under(int id, int ancestor) {
  PanelField* tree = mainTree();
  if (tree == nullptr) return false;
  Rect unused;
  PanelField& top = mainField(ancestor);
  if (top.id == id) return true;
  return findFieldRect(top.firstChild, id, unused);
}

}  // namespace

void setArrangementListPanel(const ListPanel& panel) { arrangement = panel; }
void setTrackListPanel(const ListPanel& panel) { tracks = panel; }
const ListPanel& arrangementListPanel() { return arrangement; }
const ListPanel& trackListPanel() { return tracks; }

bool isArrangementField(int id) { return under(id, FIELD_ARRANGEMENT_PANEL); }
bool isTrackListField(int id) { return under(id, FIELD_TRACK_LIST); }
