// PanelField: one rectangular field of a panel, and the tree operations on fields.
//
// Fields live in fixed arrays owned by the window that shows them and are linked into a tree by
// `next` (siblings) and `firstChild`; nothing here allocates. Ids are unique within one tree.
#pragma once

#include <cstdint>

#include "views/draw_context.h"

enum FieldKind : std::int16_t { FIELD_FRAME = 0, FIELD_LAMP = 1, FIELD_BUTTON = 2, FIELD_PLAIN = 3 };

// Value-box background style: the system window colour and window text colour.
inline constexpr std::int16_t STYLE_WINDOW = 1000;

struct PanelField;
using DrawHook = void (*)(PanelField& field);

struct PanelField {
  PanelField* next;        // next sibling, null at the end of a list
  PanelField* firstChild;  // first field of the child list, null when none
  std::int16_t kind;       // FieldKind
  std::int16_t hidden;     // 1 = not drawn (still hit-tested)
  std::int16_t id;
  Rect rect;               // a point is inside when left <= x < right and top <= y < bottom
  std::int16_t framed;     // FIELD_FRAME: 1 = draw the bevel frame
  std::int16_t style;      // FIELD_FRAME: nonzero = sunken; FIELD_LAMP: 1 = lit; value boxes: 0, 1, STYLE_WINDOW
  std::int16_t state;      // FIELD_BUTTON: nonzero = pressed; read by hooks
  DrawHook drawHook;       // called after the field itself is drawn
};

// Clears every member except `state` and sets `id`.
void initField(PanelField& field, int id);
void setFieldRect(PanelField& field, const Rect& r);
// Appends `field` to the list whose head is `listHead` (the head is set when the list is empty).
void appendField(PanelField*& listHead, PanelField& field);
// The deepest field containing the point, or null. Hidden fields take part.
PanelField* hitTestField(PanelField* list, int x, int y);
// Depth first (field, its children, its next sibling): copies the rectangle of the first field
// with `id` and returns true; false when none has it.
bool findFieldRect(const PanelField* list, int id, Rect& out);
// Scan a contiguous field array from its first record until the id is found; the id must exist
// among the `count` records.
PanelField& fieldById(PanelField* array, int count, int id);
void hideField(PanelField* array, int count, int id);
void showField(PanelField* array, int count, int id);
// Sets `state` of every field of the tree.
void setStateAll(PanelField* list, int value);

// Rectangle operations.
bool pointInRect(const Rect& r, int x, int y);  // right and bottom exclusive
Rect shrinkRect(const Rect& r, int d);          // a negative d grows
Rect offsetRect(const Rect& r, int dx, int dy);
// Moves the edges inwards so that a w x h area is centred: (size - w) / 2 on each side,
// truncating toward zero.
Rect centreRect(const Rect& r, int w, int h);
// Left/top/width/height, where width = right - left + 1 and height = bottom - top + 1.
struct RectExtent {
  int left, top, width, height;
};
RectExtent rectToExtent(const Rect& r);
Rect extentToRect(const RectExtent& e);

// hi when v > hi, else lo when v < lo, else v.
int clampValue(int v, int lo, int hi);
