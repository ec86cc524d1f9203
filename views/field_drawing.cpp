/*
 * Draws fields, captions and value boxes into one current drawing context, which a handler sets
 * before drawing and replaces when done. Beside it are kept the selected font type and a vertical
 * text offset, which selectFont updates and drawValueBox uses. drawFieldTree walks a field list
 * and hands each field to drawField, which paints by kind and then calls the field's own hook.
 * Without a current context these routines draw nothing.
 */
#include "views/field_drawing.h"

#include <cstdio>

#include "platform/windowing/message_box.h"
#include "views/layout_units.h"

namespace {

DrawContext* current = nullptr;
int selectedFont = FONT_NORMAL;
int textOffset = 0;

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// A polyline leaves out its end point, so this one omits the top right corner and rightBottomEdges
// begins there. Together the two draw each corner once.
void leftTopEdges(DrawContext& dc, const Rect& r) {
  const DrawPoint points[] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
  dc.polyline(points);
}

void rightBottomEdges(DrawContext& dc, const Rect& r) {
  const DrawPoint points[] = {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  dc.polyline(points);
}

}  // namespace

DrawContext* currentDc() { return current; }

// Resets the records without selecting a font in the context, so the context is expected to arrive
// with the normal font selected.
void setCurrentDc(DrawContext* dc) {
  current = dc;
  selectedFont = FONT_NORMAL;
  textOffset = 0;
}

int selectFont(DrawContext& dc, int type) {
  if (type < FONT_SMALL || type > FONT_TINY) {
    messageBox("ERROR in font selection!", BoxIcon::Exclamation, BoxButtons::Ok);
    return selectedFont;
  }
  const int previous = selectedFont;
  // The font has to be selected before its metrics are read, since textMetrics reports on the
  // selected font.
  dc.selectFontObject(type);
  selectedFont = type;
  // Keeps the bottom of the counter text where that of a line unitH high would be: with unitH 20
  // and a text height of 28 the offset is -8, which moves the text up.
  textOffset = type == FONT_COUNTER ? unitH - dc.textMetrics().height : 0;
  return previous;
}

int fieldTextOffset() { return textOffset; }

void drawField(PanelField& field) {
  if (field.hidden == 1 || current == nullptr) return;
  DrawContext& dc = *current;
  const Rect& r = field.rect;
  switch (field.kind) {
    case FIELD_FRAME:
      if (field.framed == 1) {
        dc.selectPen(field.style != 0 ? PEN_GREY : PEN_BLACK);
        leftTopEdges(dc, r);
        dc.selectPen(field.style != 0 ? PEN_WHITE : PEN_BLACK);
        rightBottomEdges(dc, r);
        dc.selectPen(PEN_BLACK);
      }
      break;
    case FIELD_BUTTON: {
      const BrushId oldBrush = dc.selectBrush(BRUSH_LIGHT_GREY);
      dc.rectangle(r);
      dc.selectBrush(oldBrush);
      const bool pressed = field.state != 0;
      dc.selectPen(pressed ? PEN_GREY : PEN_WHITE);
      leftTopEdges(dc, shrinkRect(r, 1));
      leftTopEdges(dc, shrinkRect(r, 2));
      dc.selectPen(pressed ? PEN_WHITE : PEN_GREY);
      // Polylines run on the right and bottom coordinates themselves, while the rectangle ends one
      // pixel before them. Insets of 2 and 3 therefore lie just inside the outline, as 1 and 2 do
      // at the left and top.
      rightBottomEdges(dc, shrinkRect(r, 3));
      rightBottomEdges(dc, shrinkRect(r, 2));
      dc.selectPen(PEN_BLACK);
      break;
    }
    case FIELD_LAMP: {
      const PenId oldPen = dc.selectPen(PEN_NONE);
      // For other styles BRUSH_NONE only fills the variable: nothing is selected or restored, and
      // the ellipse takes the brush already in the context.
      const BrushId oldBrush = field.style == 1 ? dc.selectBrush(BRUSH_GREEN) : BRUSH_NONE;
      dc.ellipse(r);
      if (field.style == 1) dc.selectBrush(oldBrush);
      const Rect grown = shrinkRect(r, -1);
      dc.selectPen(PEN_GREY);
      // Grey on the upper left half and white on the lower right make the lamp look sunken.
      dc.arc(grown, {grown.left, grown.bottom}, {grown.right, grown.top});
      dc.selectPen(PEN_WHITE);
      dc.arc(grown, {grown.right, grown.top}, {grown.left, grown.bottom});
      dc.selectPen(oldPen);
      break;
    }
    default:
      break;
  }
  // Runs last, so the hook paints over the field's own drawing. It is also called for kinds that
  // draw nothing here.
  if (field.drawHook != nullptr) field.drawHook(field);
}

void drawFieldTree(PanelField* list) {
  for (PanelField* f = list; f != nullptr; f = f->next) {
    drawField(*f);
    // The children are visited even when the field itself is hidden, as only drawField tests that
    // flag.
    drawFieldTree(f->firstChild);
  }
}

void drawCaption(const PanelField& field, std::string_view text) {
  if (current == nullptr) return;
  DrawContext& dc = *current;
  selectFont(dc, FONT_SMALL);
  // With unitH 16 and a field top of 100 the strip runs from 88 to 100.
  const Rect strip{field.rect.left, s16(field.rect.top - unitH * 3 / 4), field.rect.right, field.rect.top};
  dc.drawTextCentred(strip, text, false);
  selectFont(dc, FONT_NORMAL);
}

void drawValueBox(const Rect& r, std::string_view text, bool selected, int style) {
  if (current == nullptr) return;
  DrawContext& dc = *current;
  BrushId brush;
  bool colourChanged = false;
  Colour oldColour = 0;
  // Tested before the selection, so a window-style box looks the same whether selected or not.
  if (style == STYLE_WINDOW) {
    brush = BRUSH_WINDOW;
    oldColour = dc.setTextColour(dc.windowTextColour());
    colourChanged = true;
  } else if (!selected) {
    brush = static_cast<BrushId>(style);
  } else {
    brush = style == 1 ? BRUSH_GREY : BRUSH_BLACK;
    // Inverts the three colour bytes, so black 0 becomes white 0xFFFFFF; the mask keeps the top
    // byte 0.
    oldColour = dc.setTextColour(~dc.textColour() & 0xFFFFFF);
    colourChanged = true;
  }
  // One pixel is left free on each side, so a frame around the box survives a redraw.
  dc.fillRect(shrinkRect(r, 1), brush);
  const bool oldTransparent = dc.setTransparent(true);
  dc.textOut(r.right - 2, r.top + (r.bottom - r.top - unitH) / 2 + textOffset, text);
  dc.setTransparent(oldTransparent);
  if (colourChanged) dc.setTextColour(oldColour);
}

void drawNumberBox(const Rect& r, std::int32_t value, bool selected, int style) {
  char text[16];
  // The longest text, a space and "-2147483648", takes 13 bytes with its terminating zero.
  std::snprintf(text, sizeof text, " %ld", static_cast<long>(value));
  drawValueBox(r, text, selected, style);
}

void fillFieldRect(const Rect& r, int brush) {
  if (current == nullptr) return;
  current->fillRect(r, brush == STYLE_WINDOW ? BRUSH_WINDOW : static_cast<BrushId>(brush));
}

void drawBitmapAt(DrawContext& dc, BitmapHandle bitmap, int x, int y) { dc.drawBitmap(bitmap, x, y); }
