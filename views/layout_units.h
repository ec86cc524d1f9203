// Layout units and zoom programs: every position on the main window and in the panels is a
// multiple of unitW and unitH, measured from the window font and widened by the zoom program.
#pragma once

#include <array>
#include <cstdint>

#include "views/draw_context.h"

struct ZoomRow {
  int extraWidth;
  int extraHeight;
  int screenWidth;   // also the window size "&Default Window Size / Position" applies
  int screenHeight;
};

inline constexpr int ZOOM_PROGRAMS = 6;
inline constexpr std::array<ZoomRow, ZOOM_PROGRAMS> ZOOM_TABLE = {{
    {0, 0, 640, 480},
    {2, 4, 800, 600},
    {5, 10, 1024, 768},
    {6, 13, 1152, 864},
    {8, 18, 1280, 1024},
    {12, 24, 1600, 1200},
}};
// Dialog font point size per zoom program.
inline constexpr std::array<int, ZOOM_PROGRAMS> DIALOG_FONT_SIZES = {10, 12, 15, 16, 19, 24};

// Commands of the Options menu that choose a zoom program: ZOOM_COMMAND_FIRST + row.
inline constexpr int ZOOM_COMMAND_FIRST = 3228;

// The four fonts, by type.
enum FontType { FONT_SMALL = 0, FONT_NORMAL = 1, FONT_COUNTER = 2, FONT_TINY = 3 };

// 0..5; -1 until a row has been chosen (no settings file yet).
extern std::int16_t zoomProgram;
extern int unitW;
extern int unitH;
extern int fontCharWidth;   // average character width + the zoom program's extra width
extern int tinyLineHeight;  // text height + external leading, unwidened

// The row whose screen width equals `screenWidth`, or 0 when none does.
int chooseZoomProgram(int screenWidth);

// The units for a window font's metrics and a zoom program 0..5 (sets the globals above).
void computeUnits(const TextMetrics& windowFont, int zoom);

// The four fonts for the current units, indexed by FontType.
std::array<FontSpec, 4> fontSpecs();

