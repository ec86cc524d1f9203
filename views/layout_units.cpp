/*
 * Turns window font metrics and a zoom row into the shared units, then derives the four fonts from
 * them. computeUnits must run before fontSpecs, which reads only those globals.
 */
#include "views/layout_units.h"

std::int16_t zoomProgram = -1;
int unitW = 0;
int unitH = 0;
int fontCharWidth = 0;
int tinyLineHeight = 0;

int chooseZoomProgram(int screenWidth) {
  for (int row = 0; row < ZOOM_PROGRAMS; ++row)
    if (ZOOM_TABLE[row].screenWidth == screenWidth) return row;
  return 0;
}

void computeUnits(const TextMetrics& windowFont, int zoom) {
  const ZoomRow& row = ZOOM_TABLE[zoom];
  unitW = windowFont.averageWidth + 1 + row.extraWidth;
  unitH = windowFont.height + windowFont.externalLeading + row.extraHeight;
  fontCharWidth = windowFont.averageWidth + row.extraWidth;
  tinyLineHeight = windowFont.height + windowFont.externalLeading;
}

std::array<FontSpec, 4> fontSpecs() {
  std::array<FontSpec, 4> fontTable{};
  // With unitH 20 and fontCharWidth 8 this gives height 15 and width 8 - 2 - 1 = 5.
  fontTable[FONT_SMALL] = {unitH * 3 / 4, fontCharWidth - fontCharWidth / 4 - 1, 400, false};
  fontTable[FONT_NORMAL] = {unitH, fontCharWidth, unitH == 20 ? 400 : 700, false};
  fontTable[FONT_COUNTER] = {unitH, fontCharWidth + 1, 700, true};
  fontTable[FONT_TINY] = {tinyLineHeight * 3 / 4, 5, 400, false};
  return fontTable;
}
