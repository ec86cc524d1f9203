/*
 * Keeps one shared root pointer and searches the tree below it by id. While no root is set,
 * lookups give a zero rectangle or null.
 */
#include "views/panel_tree.h"

namespace {

PanelField* root = nullptr;

}  // namespace

PanelField* panelTreeRoot() { return root; }
void setPanelTreeRoot(PanelField* r) { root = r; }

Rect panelFieldRect(int id) {
  Rect r{0, 0, 0, 0};
  findFieldRect(root, id, r);
  return r;
}

namespace {

PanelField* findIn(PanelField* list, int id) {
  for (PanelField* f = list; f != nullptr; f = f->next) {
    if (f->id == id) return f;
    if (PanelField* c = findIn(f->firstChild, id)) return c;
  }
  return nullptr;
}

}  // namespace

PanelField* panelField(int id) { return findIn(root, id); }
