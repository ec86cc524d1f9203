/*
 * Builds and searches trees of rectangular fields and supplies the rectangle arithmetic used to
 * place them. Searches walk the sibling list in order and recurse into children, so list order
 * settles which of several matches wins. fieldById and the hide and show calls scan an array by
 * index instead and ignore the links.
 */
#include "views/panel_field.h"

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

}  // namespace

void initField(PanelField& field, int id) {
  field.next = nullptr;
  field.firstChild = nullptr;
  field.kind = FIELD_FRAME;
  field.hidden = 0;
  field.id = s16(id);
  field.rect = {0, 0, 0, 0};
  field.framed = 0;
  field.style = 0;
  field.drawHook = nullptr;
}

void setFieldRect(PanelField& field, const Rect& r) { field.rect = r; }

// The field must not already be in this list: the walk would then end at the field itself and link
// it to itself, making a loop.
void appendField(PanelField*& listHead, PanelField& field) {
  field.next = nullptr;
  if (listHead == nullptr) {
    listHead = &field;
    return;
  }
  PanelField* last = listHead;
  while (last->next != nullptr) last = last->next;
  last->next = &field;
}

// The first sibling containing the point wins, even if a later one overlaps it. Children are
// searched only inside their parent, so a part of a child beyond its parent's rectangle is never
// hit.
PanelField* hitTestField(PanelField* list, int x, int y) {
  for (PanelField* f = list; f != nullptr; f = f->next) {
    if (!pointInRect(f->rect, x, y)) continue;
    if (f->firstChild != nullptr)
      if (PanelField* child = hitTestField(f->firstChild, x, y)) return child;
    return f;
  }
  return nullptr;
}

// `out` is written only on a match, so a caller can preset a default.
bool findFieldRect(const PanelField* list, int id, Rect& out) {
  for (const PanelField* f = list; f != nullptr; f = f->next) {
    if (f->id == id) {
      out = f->rect;
      return true;
    }
    if (findFieldRect(f->firstChild, id, out)) return true;
  }
  return false;
}

PanelField& fieldById(PanelField* array, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (array[i].id == id) return array[i];
  // A missing id is a fault of the table that names it; the first record keeps the caller safe.
  return array[0];
}

void hideField(PanelField* array, int count, int id) { fieldById(array, count, id).hidden = 1; }
void showField(PanelField* array, int count, int id) { fieldById(array, count, id).hidden = 0; }

void setStateAll(PanelField* list, int value) {
  for (PanelField* f = list; f != nullptr; f = f->next) {
    f->state = s16(value);
    setStateAll(f->firstChild, value);
  }
}

bool pointInRect(const Rect& r, int x, int y) {
  // A field ending at 20 and a neighbour starting at 20 do not both claim x = 20.
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

Rect shrinkRect(const Rect& r, int d) {
  return {s16(r.left + d), s16(r.top + d), s16(r.right - d), s16(r.bottom - d)};
}

Rect offsetRect(const Rect& r, int dx, int dy) {
  return {s16(r.left + dx), s16(r.top + dy), s16(r.right + dx), s16(r.bottom + dy)};
}

// For edges 0 and 21 with w = 10, dx is 11 / 2 = 5, giving 5 and 16: an odd remainder stays in the
// result.
Rect centreRect(const Rect& r, int w, int h) {
  const int dx = (r.right - r.left - w) / 2;
  const int dy = (r.bottom - r.top - h) / 2;
  return {s16(r.left + dx), s16(r.top + dy), s16(r.right - dx), s16(r.bottom - dy)};
}

// Edges count as inclusive here, unlike in pointInRect: 10 to 19 gives width 10, and extentToRect
// turns that back into 19.
RectExtent rectToExtent(const Rect& r) {
  return {r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
}

Rect extentToRect(const RectExtent& e) {
  return {s16(e.left), s16(e.top), s16(e.left + e.width - 1), s16(e.top + e.height - 1)};
}

int clampValue(int v, int lo, int hi) {
  if (v > hi) return hi;
  if (v < lo) return lo;
  return v;
}
