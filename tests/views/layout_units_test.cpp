// Units, zoom programs and fonts.
#include <gtest/gtest.h>

#include "tests/views/fake_window.h"
#include "views/layout_units.h"
#include "views/zoom_program.h"

namespace {

// Checks the results through the globals unitW and unitH, which computeUnits overwrites on each
// call. The top edge works out as 20 * 16 + 4 - 1 = 323 and the right edge as 75 * 8 + 1 = 601.
TEST(LayoutUnits, TheDefaultSystemFontAtZoomZeroGivesEightBySixteen) {
  computeUnits({16, 7, 0}, 0);
  EXPECT_EQ(unitW, 8);
  EXPECT_EQ(unitH, 16);
  // The transport panel, 3W..75W by 20H+H/4..27H grown by one pixel, spans x 23..601, y 323..433.
  EXPECT_EQ(3 * unitW - 1, 23);
  EXPECT_EQ(75 * unitW + 1, 601);
  EXPECT_EQ(20 * unitH + unitH / 4 - 1, 323);
  EXPECT_EQ(27 * unitH + 1, 433);
}

TEST(LayoutUnits, EachZoomProgramWidensTheUnitsByItsRow) {
  struct Case {
    int zoom;
    TextMetrics font;
    int unitW, unitH, charWidth, tiny;
  };
  // In each row the unit width is the character width plus one. The last column does not follow
  // the zoom: it is the font's first number plus its third, so 16 and 2 give 18, and 13 and 1 give
  // 14.
  const Case cases[] = {
      {0, {16, 7, 0}, 8, 16, 7, 16},  {1, {16, 7, 0}, 10, 20, 9, 16},  {2, {16, 7, 0}, 13, 26, 12, 16},
      {3, {16, 7, 2}, 14, 31, 13, 18}, {4, {13, 6, 1}, 15, 32, 14, 14}, {5, {16, 7, 0}, 20, 40, 19, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    computeUnits(c.font, c.zoom);
    EXPECT_EQ(unitW, c.unitW);
    EXPECT_EQ(unitH, c.unitH);
    EXPECT_EQ(fontCharWidth, c.charWidth);
    EXPECT_EQ(tinyLineHeight, c.tiny);
  }
}

// The width must match a row exactly. 1023 does not fall back to the 800 row, and 1920 does not
// take the largest; both give 0.
TEST(LayoutUnits, TheZoomProgramIsTheRowOfTheScreenWidthElseZero) {
  const std::pair<int, int> cases[] = {{640, 0}, {800, 1}, {1024, 2}, {1152, 3}, {1280, 4},
                                       {1600, 5}, {1920, 0}, {1023, 0}, {0, 0}};
  for (auto [width, row] : cases) EXPECT_EQ(chooseZoomProgram(width), row) << width;
}

TEST(LayoutUnits, FontSizesFollowTheUnitsWithIntegerDivisions) {
  computeUnits({16, 7, 0}, 0);  // unitH 16, charW + extra 7
  auto fontTable = fontSpecs();
  EXPECT_EQ(fontTable[FONT_SMALL].height, 12);
  // The division truncates before the subtraction: 7 / 4 is 1, leaving 5. At zoom 1 below, 9 / 4
  // is 2, leaving 6.
  EXPECT_EQ(fontTable[FONT_SMALL].width, 7 - 7 / 4 - 1);
  EXPECT_EQ(fontTable[FONT_NORMAL].height, 16);
  EXPECT_EQ(fontTable[FONT_NORMAL].width, 7);
  EXPECT_EQ(fontTable[FONT_NORMAL].weight, 700);
  EXPECT_EQ(fontTable[FONT_COUNTER].width, 8);
  EXPECT_TRUE(fontTable[FONT_COUNTER].fixedPitch);
  EXPECT_FALSE(fontTable[FONT_SMALL].fixedPitch);
  EXPECT_EQ(fontTable[FONT_TINY].height, 12);
  EXPECT_EQ(fontTable[FONT_TINY].width, 5);

  computeUnits({16, 7, 0}, 1);  // unitH 20: the normal font is not bold there
  // The table is fetched again because the first one holds the sizes of the earlier units.
  fontTable = fontSpecs();
  EXPECT_EQ(fontTable[FONT_NORMAL].weight, 400);
  EXPECT_EQ(fontTable[FONT_SMALL].height, 15);
  EXPECT_EQ(fontTable[FONT_SMALL].width, 9 - 9 / 4 - 1);
}

TEST(ZoomProgram, FirstStartOnA1024PixelScreenChoosesProgramTwo) {
  FakeHost host;
  host.screen = {1024, 768};
  // With -1 the setup picks a program from the screen width. It has to be set again before the
  // second run, since the first run stored 2; 1366 then matches no row and gives 0.
  zoomProgram = -1;
  setUpUnitsAndFonts(host);
  EXPECT_EQ(zoomProgram, 2);
  EXPECT_EQ(unitW, 13);
  ASSERT_EQ(host.fonts.size(), 4u);
  EXPECT_EQ(host.fonts[FONT_NORMAL].height, 26);

  host.screen = {1366, 768};
  zoomProgram = -1;
  setUpUnitsAndFonts(host);
  EXPECT_EQ(zoomProgram, 0);
}

namespace order {
// The layout callbacks are plain functions without captures, so they reach the log through this
// pointer. Aimed at the host's own log, it puts their lines in sequence with the host's.
std::vector<std::string>* log = nullptr;
void destroy() { log->push_back("destroy children"); }
// Logging unitW shows that the new units are already in force when the children are rebuilt.
void build() { log->push_back("build unitW " + std::to_string(unitW)); }
}  // namespace order

TEST(ZoomProgram, ChangingRebuildsAroundNewUnitsAndAppliesTheDefaultWindow) {
  FakeHost host;
  host.screen = {1280, 1024};
  zoomProgram = 4;
  order::log = &host.log;
  setViewLayout({order::destroy, order::build});

  EXPECT_FALSE(changeZoomProgram(host, 4));
  EXPECT_TRUE(host.log.empty()) << "the active program changes nothing";

  EXPECT_TRUE(changeZoomProgram(host, 2));
  EXPECT_EQ(zoomProgram, 2);
  // Children go before the fonts are replaced and return after it. The window is centred: (1280 -
  // 1024) / 2 and (1024 - 768) / 2 both give 128.
  const std::vector<std::string> expected = {
      "destroy children", "delete fonts", "create fonts", "build unitW 13",
      "move 128,128 1024x768", "invalidate all erase"};
  EXPECT_EQ(host.log, expected);

  // A window larger than the screen comes out left of and above it: edges below -3 become -4.
  host.log.clear();
  host.screen = {640, 480};
  EXPECT_TRUE(changeZoomProgram(host, 5));
  // Entry 4 is the move line of the same six-line sequence. (640 - 1600) / 2 is -480, which is
  // raised to -4.
  EXPECT_EQ(host.log[4], "move -4,-4 1600x1200");
  host.log.clear();
  host.screen = {1600, 1198};
  EXPECT_TRUE(changeZoomProgram(host, 0));  // 640 x 480 fits
  // Centring gives (1600 - 640) / 2 = 480 and (1198 - 480) / 2 = 359.
  EXPECT_EQ(host.log[4], "move 480,359 640x480");
  // Removes the callbacks, because order::log points into a host that ends with this test.
  setViewLayout({nullptr, nullptr});
}

TEST(ZoomProgram, ADefaultWindowJustOffTheScreenKeepsItsEdge) {
  FakeHost host;
  zoomProgram = 1;  // 800 x 600
  // Screens 6, 8 and 10 pixels short of 800 x 600 centre at -3, -4 and -5, one value on each side
  // of the limit and one on it.
  const std::pair<Size, std::string> cases[] = {
      {{794, 594}, "move -3,-3 800x600"},   // -3 is kept
      {{792, 592}, "move -4,-4 800x600"},   // -4 stays -4
      {{790, 590}, "move -4,-4 800x600"},   // -5 becomes -4
  };
  for (const auto& [screen, move] : cases) {
    host.log.clear();
    host.screen = screen;
    applyDefaultWindowSize(host);
    EXPECT_EQ(host.log.at(0), move);
  }
}

}  // namespace
