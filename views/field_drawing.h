// Drawing fields and value boxes into the current drawing context.
//
// Every message handler that draws (paint, timer tick, command, double click) sets the current
// context first and releases it afterwards; it leaves the context right-aligned with a
// transparent background, and a hook that needs other settings restores them.
#pragma once

#include <cstdint>
#include <string_view>

#include "views/draw_context.h"
#include "views/panel_field.h"

// The current drawing context of the main window, or of a dialog while it draws; null between
// handlers.
DrawContext* currentDc();
void setCurrentDc(DrawContext* dc);

// Selects a font type (FONT_SMALL .. FONT_TINY) and returns the previously selected one. Any
// other type shows "ERROR in font selection!" (exclamation icon) and changes nothing.
int selectFont(DrawContext& dc, int type);
// unitH - the selected font's text height while FONT_COUNTER is selected, else 0.
int fieldTextOffset();

void drawField(PanelField& field);
// Pre-order: each field of the list, then its children.
void drawFieldTree(PanelField* list);

// A caption centred in the strip of height unitH * 3 / 4 directly above the field.
void drawCaption(const PanelField& field, std::string_view text);

// A value box: the background by style (0 white, 1 light grey, STYLE_WINDOW), inverted when
// selected, the text right-aligned 2 pixels from the right edge.
void drawValueBox(const Rect& r, std::string_view text, bool selected, int style);
// The same with the value formatted " %ld".
void drawNumberBox(const Rect& r, std::int32_t value, bool selected, int style);
// Fills with a stock brush, or the window brush for STYLE_WINDOW.
void fillFieldRect(const Rect& r, int brush);
void drawBitmapAt(DrawContext& dc, BitmapHandle bitmap, int x, int y);
