// Drawing fields, captions and value boxes, seen through a recording drawing context.
#include <gtest/gtest.h>

#include "tests/support/scripted_windowing.h"
#include "tests/views/fake_window.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"

namespace {

using Log = std::vector<std::string>;

// Gives each test fixed units (8 wide, 16 high) and a fresh recording context. The context must be
// made current because drawField and its relatives take no context argument, and it is withdrawn
// in TearDown so the global pointer does not outlive the member.
class FieldDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    computeUnits({16, 7, 0}, 0);
    setCurrentDc(&dc);
  }
  void TearDown() override { setCurrentDc(nullptr); }

  // Kind and rectangle are set after initField, so the arguments win over whatever it writes
  // there.
  PanelField field(int kind, Rect r) {
    PanelField f;
    f.state = 0;
    initField(f, 9);
    f.kind = static_cast<std::int16_t>(kind);
    f.rect = r;
    return f;
  }

  RecordingDc dc;
};

// The first polyline runs from bottom left over top left to top right, the second from top right
// over bottom right to bottom left. A sunken frame takes grey then white; a flat one keeps the
// same points with black for both. The pen ends as black each time.
TEST_F(FieldDrawing, FramesDrawTheirBevelSunkenOrFlat) {
  PanelField sunken = field(FIELD_FRAME, {10, 20, 30, 40});
  sunken.framed = 1;
  sunken.style = 1;
  drawField(sunken);
  EXPECT_EQ(dc.log, (Log{"pen grey", "polyline 10,40 10,20 30,20", "pen white",
                         "polyline 30,20 30,40 10,40", "pen black"}));

  dc.log.clear();
  sunken.style = 0;
  drawField(sunken);
  EXPECT_EQ(dc.log, (Log{"pen black", "polyline 10,40 10,20 30,20", "pen black",
                         "polyline 30,20 30,40 10,40", "pen black"}));

  dc.log.clear();
  sunken.framed = 0;
  drawField(sunken);
  EXPECT_TRUE(dc.log.empty()) << "an unframed frame draws nothing itself";
}

TEST_F(FieldDrawing, ButtonsDrawATwoPixelBevelThatFlipsWhenPressed) {
  PanelField button = field(FIELD_BUTTON, {0, 0, 32, 32});
  drawField(button);
  // The bevel is two nested outlines, one and two pixels inside the 32 pixel square: 1 to 31 and 2
  // to 30. The grey lines are drawn after the white ones and the inner one starts at 3, clear of
  // the white corner.
  const Log raised{"brush 1", "rectangle 0,0,32,32 brush 1 pen black", "brush 0",
                   "pen white", "polyline 1,31 1,1 31,1", "polyline 2,30 2,2 30,2",
                   "pen grey", "polyline 29,3 29,29 3,29", "polyline 30,2 30,30 2,30",
                   "pen black"};
  EXPECT_EQ(dc.log, raised);

  dc.log.clear();
  button.state = 1;
  drawField(button);
  // Entries 3 and 6 are the pens of the upper left and lower right edges; a pressed button swaps
  // them.
  EXPECT_EQ(dc.log[3], "pen grey");
  EXPECT_EQ(dc.log[6], "pen white");
}

// The rim uses the lamp's rectangle grown by one pixel, -1,-1,11,11. Both arcs join the same two
// corners in opposite order, which gives a grey half and a white half.
TEST_F(FieldDrawing, ALitLampIsGreenWithAShadedRim) {
  PanelField lamp = field(FIELD_LAMP, {0, 0, 10, 10});
  lamp.style = 1;
  drawField(lamp);
  EXPECT_EQ(dc.log, (Log{"pen none", "brush 103", "ellipse 0,0,10,10 brush 103 pen none", "brush 0",
                         "pen grey", "arc -1,-1,11,11 -1,11 11,-1", "pen white",
                         "arc -1,-1,11,11 11,-1 -1,11", "pen black"}));
  dc.log.clear();
  lamp.style = 0;
  drawField(lamp);
  // An unlit lamp selects no brush, so the ellipse moves up to entry 1, directly behind "pen
  // none".
  EXPECT_EQ(dc.log[1], "ellipse 0,0,10,10 brush 0 pen none") << "an unlit lamp keeps the brush";
}

int hookCalls = 0;
// Writes the field's id as the x position, which makes the drawing order readable in the log.
void countingHook(PanelField& f) {
  ++hookCalls;
  currentDc()->textOut(f.id, 0, "hook");
}

TEST_F(FieldDrawing, TreesDrawParentsBeforeChildrenAndSkipHiddenFields) {
  PanelField f[4];
  PanelField* root = nullptr;
  for (int i = 0; i < 4; ++i) {
    f[i] = field(FIELD_PLAIN, {0, 0, 1, 1});
    f[i].id = static_cast<std::int16_t>(i + 1);
    f[i].drawHook = countingHook;
  }
  // Builds field 1 with children 2 and 3, followed by its sibling 4. With 3 hidden, a walk that
  // goes into children before siblings draws 1, 2, 4.
  appendField(root, f[0]);
  appendField(f[0].firstChild, f[1]);
  appendField(f[0].firstChild, f[2]);
  appendField(root, f[3]);
  f[2].hidden = 1;
  hookCalls = 0;
  drawFieldTree(root);
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(dc.log, (Log{"text 1,0 'hook'", "text 2,0 'hook'", "text 4,0 'hook'"}));
}

TEST_F(FieldDrawing, CaptionsSitInTheStripAboveTheField) {
  // The strip is as wide as the field, 12 pixels high, and ends at the field's top, 200. Font 1 is
  // selected again after the caption.
  PanelField f = field(FIELD_FRAME, {100, 200, 180, 216});
  drawCaption(f, "Tempo");
  EXPECT_EQ(dc.log, (Log{"font 0", "centred 100,188,180,200 'Tempo'", "font 1"}));
}

TEST_F(FieldDrawing, ValueBoxesChooseTheirBackgroundByStyleAndSelection) {
  // Fills are the box 10,20,90,36 shrunk by one pixel on each side. Selection inverts the text
  // colour, 0x123456 to 0xEDCBA9, except for the window style, which takes the window's text
  // colour whether selected or not.
  struct Case {
    int style;
    bool selected;
    std::string fill;
    bool colourChanges;
    Colour colourWhileDrawing;
  };
  const Case cases[] = {
      {0, false, "fill 11,21,89,35 brush 0", false, 0x123456},
      {1, false, "fill 11,21,89,35 brush 1", false, 0x123456},
      {1, true, "fill 11,21,89,35 brush 2", true, 0xEDCBA9},
      {0, true, "fill 11,21,89,35 brush 4", true, 0xEDCBA9},
      {STYLE_WINDOW, false, "fill 11,21,89,35 brush 1000", true, 0x000001},
      {STYLE_WINDOW, true, "fill 11,21,89,35 brush 1000", true, 0x000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill + (c.selected ? " selected" : ""));
    dc.log.clear();
    dc.colour = 0x123456;
    drawValueBox({10, 20, 90, 36}, " 42", c.selected, c.style);
    ASSERT_GE(dc.log.size(), 2u);
    // A colour change is logged ahead of the fill and pushes it from entry 0 to entry 1.
    const std::size_t fillAt = c.colourChanges ? 1 : 0;
    EXPECT_EQ(dc.log[fillAt], c.fill);
    if (c.colourChanges) {
      EXPECT_EQ(dc.log[0], "colour " + std::to_string(c.colourWhileDrawing));
    }
    // x = right - 2; y = top + (height - unitH) / 2
    EXPECT_EQ(dc.log[fillAt + 1], "text 88,20 ' 42' transparent");
    EXPECT_EQ(dc.colour, 0x123456u) << "the text colour is restored";
    EXPECT_FALSE(dc.transparent) << "the background mode is restored";
  }
}

TEST_F(FieldDrawing, CounterFontTextIsMovedDownByTheUnitsSpare) {
  dc.fontHeights[FONT_COUNTER] = 13;
  EXPECT_EQ(selectFont(dc, FONT_COUNTER), FONT_NORMAL);
  EXPECT_EQ(fieldTextOffset(), 16 - 13);
  drawNumberBox({0, 0, 50, 20}, -1234, false, 0);
  EXPECT_EQ(dc.log.back(), "text 48,5 ' -1234' transparent");  // (20 - 16) / 2 + 3
  EXPECT_EQ(selectFont(dc, FONT_SMALL), FONT_COUNTER);
  // Selecting another font sets the shift back to 0.
  EXPECT_EQ(fieldTextOffset(), 0);
}

TEST_F(FieldDrawing, AnUnknownFontTypeIsReportedAndChangesNothing) {
  ScriptedWindowing windowing;
  // The box has to be announced before the call that raises it.
  windowing.expectBox("ERROR in font selection!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  selectFont(dc, FONT_SMALL);
  dc.log.clear();
  // Font types run from 0 to 3, so 4 is the first invalid one. Were it passed on to the context,
  // textMetrics would index past the four heights. The call returns the font that stays selected.
  EXPECT_EQ(selectFont(dc, 4), FONT_SMALL);
  EXPECT_TRUE(dc.log.empty());
  EXPECT_EQ(dc.fontType, FONT_SMALL);
}

// Other styles serve directly as the brush number, as style 1 does here.
TEST_F(FieldDrawing, FillUsesTheWindowBrushForTheWindowStyle) {
  fillFieldRect({0, 0, 4, 4}, STYLE_WINDOW);
  fillFieldRect({0, 0, 4, 4}, 1);
  EXPECT_EQ(dc.log, (Log{"fill 0,0,4,4 brush 1000", "fill 0,0,4,4 brush 1"}));
}

}  // namespace
