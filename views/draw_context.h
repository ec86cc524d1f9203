// The drawing context: what the field machinery, the panels and the editors draw with.
//
// A backend implements it over its toolkit (the Qt backend over QPainter on the window's backing
// image, so that handlers may draw at once, outside a paint). Coordinates are client pixels.
// Conventions of the drawing these Parts were written for:
//   - rectangles and fills cover left..right-1, top..bottom-1;
//   - a polyline draws every segment without its end point;
//   - text is placed by its top edge; the horizontal alignment says which end x is;
//   - a pen or brush of kind "none" draws nothing.
// Nothing here allocates per call beyond what the toolkit does for text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct Rect {
  std::int16_t left, top, right, bottom;
};

struct DrawPoint {
  int x, y;
};

using Colour = std::uint32_t;  // 0x00BBGGRR, as RGB() composed it
constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>(r) | static_cast<Colour>(g) << 8 | static_cast<Colour>(b) << 16;
}

enum PenId : std::uint8_t { PEN_BLACK, PEN_GREY, PEN_LIGHT_GREY, PEN_WHITE, PEN_DASHED, PEN_DOTTED, PEN_NONE };

// Stock brushes keep the numbers value boxes use as styles (0 white, 1 light grey); the palette's
// colour brushes follow; the window brush is the value-box style STYLE_WINDOW.
enum BrushId : std::uint16_t {
  BRUSH_WHITE = 0,
  BRUSH_LIGHT_GREY = 1,
  BRUSH_GREY = 2,
  BRUSH_DARK_GREY = 3,
  BRUSH_BLACK = 4,
  BRUSH_NONE = 5,
  BRUSH_YELLOW = 100,
  BRUSH_ORANGE,
  BRUSH_RED,
  BRUSH_GREEN,
  BRUSH_WINDOW = 1000,
};

enum class TextAlign : std::uint8_t { Left, Right, Centre };

struct TextMetrics {
  int height = 0;           // ascent + descent
  int averageWidth = 0;     // average character width
  int externalLeading = 0;  // recommended space between lines
};

// A font as the field machinery asks for it (the font mapper picks the face).
struct FontSpec {
  int height;
  int width;        // average character width asked for
  int weight;       // 400 normal, 700 bold
  bool fixedPitch;  // else variable pitch; both of the Swiss family
};

using BitmapHandle = int;  // 0 = none

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual PenId selectPen(PenId pen) = 0;  // returns the previous one
  virtual BrushId selectBrush(BrushId brush) = 0;
  // Selects one of the window's four fonts (FONT_SMALL .. FONT_TINY); returns the previous type.
  virtual int selectFontObject(int type) = 0;
  virtual TextMetrics textMetrics() = 0;  // of the selected font
  virtual int textWidth(std::string_view text) = 0;

  virtual Colour setTextColour(Colour colour) = 0;  // returns the previous colour
  virtual Colour textColour() = 0;
  // The system's window text colour (text on STYLE_WINDOW value boxes).
  virtual Colour windowTextColour() = 0;
  virtual bool setTransparent(bool transparent) = 0;  // background mode; returns the previous
  virtual TextAlign setTextAlign(TextAlign align) = 0;

  virtual void textOut(int x, int y, std::string_view text) = 0;
  // A line of text on a fill of its own, such as a list row: r filled with the brush, the text
  // over it as textOut places it (without a background of its own) and clipped to r; the clip is
  // cleared afterwards. A backend may keep the picture and show it again while the same row is
  // drawn at the same place.
  virtual void textOnFill(const Rect& r, BrushId brush, int x, int y, std::string_view text) {
    fillRect(r, brush);
    setClipRect(r);
    const bool transparent = setTransparent(true);
    textOut(x, y, text);
    setTransparent(transparent);
    clearClip();
  }
  // Text with tab stops, x positions measured from tabOrigin; always left-aligned.
  virtual void tabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabStops,
                             int tabOrigin) = 0;
  // One line, centred horizontally (and vertically when asked) in the rectangle.
  virtual void drawTextCentred(const Rect& r, std::string_view text, bool vertically) = 0;

  virtual void rectangle(const Rect& r) = 0;  // filled with the brush, outlined with the pen
  virtual void fillRect(const Rect& r, BrushId brush) = 0;
  // Many fills of one brush (a backend may set the brush up once for all of them); empty
  // rectangles draw nothing.
  virtual void fillRects(std::span<const Rect> rects, BrushId brush) {
    for (const Rect& r : rects)
      if (r.right > r.left && r.bottom > r.top) fillRect(r, brush);
  }
  virtual void invertRect(const Rect& r) = 0;
  virtual void polyline(std::span<const DrawPoint> points) = 0;
  virtual void ellipse(const Rect& r) = 0;
  // The arc of the ellipse in r, clockwise on the screen from the direction of start (seen from
  // the centre) to that of end: from (left, bottom) to (right, top) is the upper-left half.
  virtual void arc(const Rect& r, DrawPoint start, DrawPoint end) = 0;
  virtual void drawBitmap(BitmapHandle bitmap, int x, int y) = 0;

  virtual void setClipRect(const Rect& r) = 0;
  virtual void clearClip() = 0;
};
