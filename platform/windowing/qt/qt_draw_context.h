// The drawing context over a QPainter: pens, brushes, the window's four fonts, aligned and tabbed
// text, rectangles, polylines, ellipses, arcs, bitmaps and clipping, with the pixel conventions
// of views/draw_context.h.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <array>
#include <string>
#include <vector>

#include "views/draw_context.h"

// A line of text on its own fill as a context drew it (textOnFill), with all that made its
// pixels, to be shown again.
struct KeptTextRow {
  std::string text;
  QRect area;
  QPoint at;
  QRgb fill = 0;
  Colour textColour = 0;
  TextAlign align = TextAlign::Left;
  QFont font;
  QImage::Format format = QImage::Format_Invalid;
  int dotsPerMeterX = 0, dotsPerMeterY = 0;
  QPainter::RenderHints hints;
  // The pixels the text left of the fill: runs along the rows, and their pixels one after another.
  struct Ink {
    int x, y, length;
    int first;  // in inkPixels
  };
  std::vector<Ink> ink;
  std::vector<QRgb> inkPixels;
};

// What a context draws with, owned by its window: the four fonts and the loaded bitmaps, and the
// text rows its contexts keep.
struct QtDrawingResources {
  std::array<QFont, 4> fonts;
  bool fontsCreated = false;
  QFont fallbackFont;             // before the fonts exist
  std::vector<QPixmap> bitmaps;   // handle k is bitmaps[k - 1]
  QColor windowColour{255, 255, 255};
  QColor windowTextColour{0, 0, 0};
  mutable std::vector<KeptTextRow> keptRows;
  mutable std::size_t nextKeptRow = 0;  // the one a new row replaces when all are taken
};

class QtDrawContext : public DrawContext {
 public:
  explicit QtDrawContext(const QtDrawingResources& resources) : resources_(resources) {}

  // Starts on a painter that is active; the state is that of a fresh context: black pen, white
  // brush, FONT_NORMAL, black text, opaque white background, left-aligned.
  void begin(QPainter* painter);
  void end() { painter_ = nullptr; }
  bool active() const { return painter_ != nullptr; }

  PenId selectPen(PenId pen) override;
  BrushId selectBrush(BrushId brush) override;
  int selectFontObject(int type) override;
  TextMetrics textMetrics() override;
  int textWidth(std::string_view text) override;
  Colour setTextColour(Colour colour) override;
  Colour textColour() override { return textColour_; }
  Colour windowTextColour() override;
  bool setTransparent(bool transparent) override;
  TextAlign setTextAlign(TextAlign align) override;
  void textOut(int x, int y, std::string_view text) override;
  void textOnFill(const Rect& r, BrushId brush, int x, int y, std::string_view text) override;
  void tabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabStops, int tabOrigin) override;
  void drawTextCentred(const Rect& r, std::string_view text, bool vertically) override;
  void rectangle(const Rect& r) override;
  void fillRect(const Rect& r, BrushId brush) override;
  void fillRects(std::span<const Rect> rects, BrushId brush) override;
  void invertRect(const Rect& r) override;
  void polyline(std::span<const DrawPoint> points) override;
  void ellipse(const Rect& r) override;
  void arc(const Rect& r, DrawPoint start, DrawPoint end) override;
  void drawBitmap(BitmapHandle bitmap, int x, int y) override;
  void setClipRect(const Rect& r) override;
  void clearClip() override;

  static QColor toQColor(Colour c);

  // Everything drawn since the last call, so that the window shows only what changed.
  QRegion takeTouched() {
    const QRegion r = touched_;
    touched_ = QRegion();
    return r;
  }

 private:
  QColor brushColour(BrushId brush) const;  // invalid for BRUSH_NONE
  void touch(const QRect& r) {
    touched_ += r;
    // A drawing of many scattered pieces is shown by its outline, which costs less to keep.
    if (touched_.rectCount() > MAX_TOUCHED_PIECES) touched_ = touched_.boundingRect();
  }
  static constexpr int MAX_TOUCHED_PIECES = 128;
  QBrush brushOf(BrushId brush) const;
  QPen penOf(PenId pen) const;
  const QFont& font() const;
  QFontMetrics metrics() const;
  void textAt(int x, int y, const QString& text);
  // No transformation, the ordinary composition, no antialiasing, full opacity: fills may stand in
  // for strokes.
  bool plainPainter() const;
  // A solid fill, its corners taken whichever way round, as the painter takes them.
  void fillSolid(const QRect& r, const QColor& colour);
  // The pixels of the image drawn on, where the context may write them itself: the painter draws
  // on an image of 32-bit pixels through no transformation, at full opacity, with the ordinary
  // composition, no antialiasing and a clip the context knows. There an opaque colour is exactly
  // the pixel the painter would write, and writing it costs a fraction of the painter's way per
  // rectangle (the panes fill hundreds of small ones).
  struct Pixels {
    QRgb* bits = nullptr;
    qsizetype stride = 0;  // in pixels
    int width = 0, height = 0;
  };
  bool directPixels(Pixels& p) const;
  // Fills x1..x2-1, y1..y2-1 (x1 <= x2, y1 <= y2) with an opaque pixel, inside the image and
  // the clip.
  void fillPixels(const Pixels& p, int x1, int y1, int x2, int y2, QRgb pixel) const;
  // A patterned line as Qt's stroker draws it, kept as an image: the panes draw the same dotted
  // lines by the hundred, and blending a kept line costs a fraction of stroking it again. Where
  // its pixels are of one opaque colour, they are kept as runs along the rows as well, which the
  // context writes itself.
  struct KeptLine {
    PenId pen;
    int dx, dy;
    QImage image;  // transparent but for the line's pixels
    QPoint start;  // where the line starts in the image
    struct Run {
      int x, y, length;
    };
    std::vector<Run> runs;
    QRgb pixel;
    bool stampable;
  };
  // The line from (0, 0) to (dx, dy) in the selected pen.
  const KeptLine& keptLine(int dx, int dy) const;
  // The kept line's runs with the image's top left at `at`, inside the image and the clip.
  void stampLine(const Pixels& p, const KeptLine& line, QPoint at) const;

  const QtDrawingResources& resources_;
  QPainter* painter_ = nullptr;
  PenId pen_ = PEN_BLACK;
  BrushId brush_ = BRUSH_WHITE;
  int fontType_ = 1;
  Colour textColour_ = 0;
  bool transparent_ = false;
  TextAlign align_ = TextAlign::Left;
  QRegion touched_;
  // The clip as the context last set it, or as the painter had it at the start, as rectangles.
  bool clipped_ = false;
  bool clipKnown_ = true;
  std::vector<QRect> clip_;
  std::vector<QRect> rects_;  // fillRects' list, kept for the next call
};
