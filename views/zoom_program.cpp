/*
 * Applies a zoom row in turn to the units, the fonts, the registered layout and the window size,
 * with the row kept in the shared zoomProgram.
 */
#include "views/zoom_program.h"

#include "views/layout_units.h"

namespace {

ViewLayout registered{nullptr, nullptr};

}  // namespace

void setUpUnitsAndFonts(WindowHost& host) {
  if (zoomProgram < 0 || zoomProgram >= ZOOM_PROGRAMS)
    zoomProgram = static_cast<std::int16_t>(chooseZoomProgram(host.screenSize().width));
  computeUnits(host.windowFontMetrics(), zoomProgram);
  host.deleteFonts();
  const std::array<FontSpec, 4> fontTable = fontSpecs();
  host.createFonts(fontTable);
}

void applyDefaultWindowSize(WindowHost& host) {
  const ZoomRow& row = ZOOM_TABLE[zoomProgram >= 0 ? zoomProgram : 0];
  const Size screen = host.screenSize();
  int x = (screen.width - row.screenWidth) / 2;
  int y = (screen.height - row.screenHeight) / 2;
  // On a screen 1024 wide, a row 1030 wide gives -3 and stays there; one 1100 wide gives -38 and
  // is placed at -4.
  if (x < -3) x = -4;
  if (y < -3) y = -4;
  host.moveWindow(x, y, row.screenWidth, row.screenHeight);
}

void setViewLayout(const ViewLayout& layout) { registered = layout; }

bool changeZoomProgram(WindowHost& host, int row) {
  if (row < 0 || row >= ZOOM_PROGRAMS || row == zoomProgram) return false;
  // Set before the steps below, because setUpUnitsAndFonts() and applyDefaultWindowSize() read the
  // row from zoomProgram.
  zoomProgram = static_cast<std::int16_t>(row);
  if (registered.destroyChildWindows != nullptr) registered.destroyChildWindows();
  setUpUnitsAndFonts(host);
  if (registered.build != nullptr) registered.build();
  applyDefaultWindowSize(host);
  host.invalidateAll();
  return true;
}
