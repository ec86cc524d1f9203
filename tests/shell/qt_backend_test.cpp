// The Qt backend's pieces on their own: the drawing context's pixel conventions on an image,
// keys as virtual keys and the accelerator table, menus from the resources, and a dialog built
// from its template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <QTextBrowser>
#include <QThread>
#include <QUrl>

#include <functional>

#include "platform/windowing/qt/qt_backend.h"
#include "platform/windowing/qt/qt_dialog.h"
#include "platform/windowing/qt/qt_help_window.h"
#include "platform/windowing/qt/qt_draw_context.h"
#include "platform/windowing/qt/qt_keys.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "platform/windowing/qt/qt_menus.h"
#include "platform/windowing/qt/qt_pictures.h"
#include "resources/accelerators.h"
#include "resources/dialog_templates.h"
#include "resources/virtual_keys.h"
#include "tests/shell/quiet_procedure.h"

// The system's font configuration library keeps a few blocks to the end of the process, which the
// leak checker of the sanitizer build would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// QApplication keeps references to argc and argv and may exist once per process, so all of them
// are static and the object is made on the first call and kept until the process ends. Later calls
// return the same one. The platform has to be chosen before the constructor runs, because Qt loads
// its platform plugin there. A value already set in the environment wins, so the tests can also be
// run on a real display.
QApplication& application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_qt_backend";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Gives a test a white 40 x 40 image with a drawing context on it, and reads pixels back between
// drawing calls. Members are destroyed in reverse order, so the painter ends before the image it
// paints on goes, and the resources exist before the context that is built on them.
class QtDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    // The fixture's members were made before the application object; its font is known only now.
    resources.fallbackFont = QApplication::font();
    // RGB32 has no alpha to blend, so a pixel read back is the colour that was drawn, with the top
    // byte at 0xFF.
    image = QImage(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    painter = std::make_unique<QPainter>(&image);
    // The context draws through the painter it is given here, so the painter must already be
    // active on the image.
    dc.begin(painter.get());
  }
  // Ends the painter so that the image is complete before it is read, then starts it again on the
  // same image and hands it back to the context, so a test can go on drawing. What was drawn
  // stays, but the painter itself starts again from its default state. The mask drops the alpha
  // byte: white reads as 0xFFFFFF, not 0xFFFFFFFF.
  QRgb at(int x, int y) {
    painter->end();
    const QRgb c = image.pixel(x, y) & 0xFFFFFF;
    painter->begin(&image);
    dc.begin(painter.get());
    return c;
  }
  // Pixels of `colour` in the area x0..x1-1, y0..y1-1.
  int count(QRgb colour, int x0, int y0, int x1, int y1) {
    // The same end, read and begin again as in at(), done once for the whole area instead of once
    // per pixel. The colour is compared after masking, so it must be passed without alpha, as
    // 0x808080. An empty area gives 0.
    painter->end();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    painter->begin(&image);
    dc.begin(painter.get());
    return n;
  }
  QImage image;
  std::unique_ptr<QPainter> painter;
  QtDrawingResources resources;
  QtDrawContext dc{resources};
};

TEST_F(QtDrawing, RectanglesCoverLeftToRightMinusOne) {
  dc.selectBrush(BRUSH_LIGHT_GREY);
  // Rectangles are left, top, right, bottom, with the last two just outside: this one covers 10 to
  // 19 both ways, ten pixels each. Hence 19,19 is outline and 20 is still background.
  dc.rectangle({10, 10, 20, 20});
  EXPECT_EQ(at(10, 10), 0x000000u) << "outline on the first pixel";
  EXPECT_EQ(at(19, 19), 0x000000u) << "and on the last";
  EXPECT_EQ(at(15, 15), 0xC0C0C0u) << "filled inside";
  EXPECT_EQ(at(20, 15), 0xFFFFFFu) << "right edge excluded";
  EXPECT_EQ(at(15, 20), 0xFFFFFFu) << "bottom edge excluded";

  dc.fillRect({0, 0, 5, 5}, BRUSH_GREEN);
  EXPECT_EQ(at(4, 4), 0x008040u);
  EXPECT_EQ(at(5, 4), 0xFFFFFFu);
  // Inverting flips every bit of the colour: 0x008040 becomes 0xFFFFFF - 0x008040 = 0xFF7FBF. The
  // square lies inside the green fill just drawn, so the result depends on that fill.
  dc.invertRect({0, 0, 2, 2});
  EXPECT_EQ(at(1, 1), 0xFF7FBFu) << "inverted green";
}

TEST_F(QtDrawing, TheGreyArcIsTheUpperLeftHalf) {
  dc.selectPen(PEN_GREY);
  // The two points are the lower-left and upper-right corners, so the line between them cuts the
  // circle into an upper-left and a lower-right half. The arc's ends lie near (6, 34) and (34, 6),
  // outside both counted areas, so a pixel more or less at an end does not disturb the test.
  dc.arc({0, 0, 40, 40}, {0, 40}, {40, 0});
  EXPECT_GT(count(0x808080, 0, 0, 16, 16), 10) << "the upper-left quarter";
  EXPECT_EQ(count(0x808080, 24, 24, 40, 40), 0) << "nothing in the lower-right quarter";
}

TEST_F(QtDrawing, RightAlignedTextEndsAtX) {
  dc.setTextAlign(TextAlign::Right);
  dc.setTransparent(true);
  dc.textOut(30, 5, "88");
  // Counts what is not pure white in columns x0 to x1-1 over the full 40 rows, so the soft edges
  // of antialiased letters count as ink too. For ink(25, 30) that is 5 * 40 = 200 pixels less the
  // white ones.
  const auto ink = [&](int x0, int x1) { return (x1 - x0) * 40 - count(0xFFFFFF, x0, 0, x1, 40); };
  EXPECT_GT(ink(0, 30), 0);
  EXPECT_EQ(ink(30, 40), 0) << "nothing right of x";
  // Without this a text placed much too far left would pass as well. Five columns leave room for
  // the small gap a font may have after its last digit.
  EXPECT_GT(ink(25, 30), 0) << "the text ends at x";
}

// Lines through the context against the same lines stroked by QPainter with the context's pens
// (cosmetic, one pixel): every pixel alike, on a background of every colour the pens have, with a
// clip that cuts both ends and without. Horizontal and vertical lines take quicker ways there.
TEST(QtLines, LinesDrawTheStrokersPixels) {
  application();
  struct Pen {
    PenId id;
    QPen pen;
  };
  // A pen of width 0 is Qt's cosmetic pen, one pixel wide whatever the transformation. Each entry
  // must name the pen that the context uses for the same id. With PEN_NONE both images have to
  // stay as the background was.
  const Pen pens[] = {{PEN_BLACK, QPen(Qt::black, 0)},
                      {PEN_GREY, QPen(QColor(128, 128, 128), 0)},
                      {PEN_LIGHT_GREY, QPen(QColor(192, 192, 192), 0)},
                      {PEN_WHITE, QPen(Qt::white, 0)},
                      {PEN_DASHED, QPen(Qt::black, 0, Qt::DashLine)},
                      {PEN_DOTTED, QPen(Qt::black, 0, Qt::DotLine)},
                      {PEN_NONE, QPen(Qt::NoPen)}};
  // The first entries are two, three and four pixels long, where an error of one at an end shows
  // most. Both directions are there because a dash pattern starts at the first point, so 3 to 100
  // and 100 to 3 differ. Then come a line of no length, corners, slanted lines and points given
  // twice in a row.
  const std::vector<std::vector<DrawPoint>> lines = {
      {{5, 10}, {6, 10}},    {{5, 11}, {7, 11}},    {{5, 12}, {8, 12}},    {{3, 13}, {100, 13}},
      {{100, 14}, {3, 14}},  {{20, 3}, {20, 70}},   {{21, 70}, {21, 3}},   {{22, 5}, {22, 6}},
      {{30, 30}, {30, 30}},  {{4, 60}, {4, 40}, {60, 40}},  {{60, 41}, {60, 61}, {4, 61}},
      {{40, 20}, {50, 20}, {50, 30}, {70, 30}, {70, 20}},  {{10, 75}, {90, 5}},  {{7, 50}, {8, 52}, {90, 52}},
      {{30, 33}, {30, 33}, {40, 33}, {40, 33}, {40, 36}}};
  // The empty QRect is not valid and stands for no clip. The other leaves columns 6 to 85 and rows
  // 4 to 63, so the long horizontal line from 3 to 100 and the vertical ones from 3 to 70 lose
  // both ends.
  const QRect clips[] = {QRect(), QRect(6, 4, 80, 60)};
  for (const Pen& pen : pens)
    for (const QRect& clip : clips)
      for (std::size_t n = 0; n < lines.size(); ++n)
        for (int shift : {0, 1, 2}) {
          // A copy, as the shift moves it. Shifting changes how a line meets the clip: the one
          // from 5 to 6 loses its first pixel at column 6 unshifted, and starts exactly on the
          // clip's edge when shifted by 1.
          std::vector<DrawPoint> points = lines[n];
          for (DrawPoint& p : points) p.x += shift;
          QImage background(110, 80, QImage::Format_ARGB32_Premultiplied);
          // Each pixel's colour depends on its place, for example (111, 106, 145) at x 3, y 2. A
          // pixel missed, drawn too much or blended wrongly then stands out, where a plain
          // background in the pen's own colour would hide it.
          for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
              background.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 29) % 256));
          QImage drawn = background, stroked = background;
          {
            QtDrawingResources resources;
            QtDrawContext dc(resources);
            // Declared in an inner block so that the painter has ended before the image is
            // compared below.
            QPainter painter(&drawn);
            dc.begin(&painter);
            // QRect::right() and bottom() are the last pixels inside, while the context's
            // rectangle ends one past them, hence the + 1: the clip from 6 with width 80 becomes 6
            // to 86. The casts are needed because braces do not allow int to narrow to int16_t.
            if (clip.isValid()) dc.setClipRect({static_cast<std::int16_t>(clip.left()), static_cast<std::int16_t>(clip.top()),
                                                static_cast<std::int16_t>(clip.right() + 1), static_cast<std::int16_t>(clip.bottom() + 1)});
            dc.selectPen(pen.id);
            dc.polyline(points);
          }
          {
            QPainter painter(&stroked);
            painter.setRenderHint(QPainter::Antialiasing, false);
            if (clip.isValid()) painter.setClipRect(clip);
            painter.setPen(pen.pen);
            std::vector<QPoint> q;
            for (const DrawPoint& p : points) q.emplace_back(p.x, p.y);
            // One call for the whole chain of points, not one per segment, so that dashes run on
            // around the corners as they must in the context's polyline.
            painter.drawPolyline(q.data(), static_cast<int>(q.size()));
          }
          int differing = 0;
          for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) differing += drawn.pixel(x, y) != stroked.pixel(x, y);
          EXPECT_EQ(differing, 0) << "pen " << int(pen.id) << ", line " << n << ", shifted " << shift
                                  << (clip.isValid() ? ", clipped" : "");
        }
}

// Rectangles through the context against the painter's fill and outline of the same rectangle,
// for every pen, with and without a fill, down to the smallest sizes.
TEST(QtLines, RectangleOutlinesDrawTheStrokersPixels) {
  application();
  const std::pair<PenId, QPen> pens[] = {{PEN_BLACK, QPen(Qt::black, 0)},
                                         {PEN_GREY, QPen(QColor(128, 128, 128), 0)},
                                         {PEN_WHITE, QPen(Qt::white, 0)},
                                         {PEN_DOTTED, QPen(Qt::black, 0, Qt::DotLine)},
                                         {PEN_NONE, QPen(Qt::NoPen)}};
  // From one pixel (5 to 6 both ways) through 2 x 2, where the outline leaves no inside, to single
  // columns and rows and a large one. The last runs from right to left, 50 to 40, so its width is
  // -10.
  const Rect rects[] = {{5, 5, 6, 6}, {5, 5, 7, 7}, {5, 5, 8, 12}, {5, 5, 6, 20}, {5, 5, 30, 6}, {3, 4, 60, 45}, {50, 40, 40, 50}};
  for (const auto& [id, pen] : pens)
    for (const Rect& r : rects)
      for (bool filled : {false, true}) {
        QImage drawn(70, 60, QImage::Format_ARGB32_Premultiplied);
        // A colour that none of the pens or the brush has, so each pixel drawn or left out changes
        // the comparison.
        drawn.fill(QColor(20, 90, 160));
        QImage painted = drawn;
        {
          QtDrawingResources resources;
          QtDrawContext dc(resources);
          QPainter painter(&drawn);
          dc.begin(&painter);
          dc.selectPen(id);
          dc.selectBrush(filled ? BRUSH_LIGHT_GREY : BRUSH_NONE);
          dc.rectangle(r);
        }
        {
          QPainter painter(&painted);
          painter.setRenderHint(QPainter::Antialiasing, false);
          if (filled) painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QColor(192, 192, 192));
          painter.setPen(pen);
          painter.setBrush(Qt::NoBrush);
          // An outline by a one-pixel pen covers one pixel more than the width and height given to
          // drawRect, hence the - 1. The row from 5 to 30 is passed as width 24, height 0, and
          // covers columns 5 to 29 of row 5.
          painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
        }
        // QImage compares size and pixels as a whole, so a failure tells which case it was but not
        // how many pixels differ.
        EXPECT_EQ(drawn, painted) << "pen " << int(id) << ", rectangle " << r.left << " " << r.top << " " << r.right << " "
                                  << r.bottom << (filled ? ", filled" : "");
      }
}

// Solid fills through the context against the painter's fills of the same rectangles, on every
// kind of image and in every state of the painter: the context writes the pixels itself where it
// can, and must then write exactly the painter's. Rectangles reach past the image's edges, are
// empty or given right to left (the painter takes their corners either way round).
TEST(QtFills, SolidFillsWriteThePaintersPixels) {
  application();
  // On the 70 x 50 image the second reaches past the top left and the third past the right edge.
  // The next two are one pixel wide and one high, the sixth has no width, and the seventh runs
  // from 44 back to 36 and from 33 back to 26.
  const Rect rects[] = {{3, 4, 25, 16}, {-5, -3, 6, 9}, {60, 30, 90, 50}, {20, 20, 21, 45}, {10, 40, 70, 41},
                        {30, 10, 30, 30}, {44, 33, 36, 26}, {0, 0, 70, 50}};
  struct State {
    const char* name;
    std::function<void(QPainter&)> set;  // on the painter
    bool afterBegin;                     // set after the context began, else before
    QRect contextClip;                   // set through the context when valid
  };
  // Two separate pieces: columns 2 to 31 of rows 2 to 21, and columns 25 to 64 of rows 28 to 42. A
  // fill of the whole image has to be split over them, and a pixel between, such as (10, 25), must
  // keep its background.
  const QRegion window = QRegion(2, 2, 30, 20) + QRegion(25, 28, 40, 15);
  // The clip set after the context began shows whether the context looks at the painter's state
  // when it fills, and not just at what it saw in begin(). The lambdas that use the region hold it
  // by reference, so it must outlive this table.
  const State states[] = {
      {"plain", [](QPainter&) {}, false, QRect()},
      {"clipped by the context", [](QPainter&) {}, false, QRect(8, 6, 40, 30)},
      {"a clip region of the window", [&](QPainter& p) { p.setClipRegion(window); }, false, QRect()},
      {"the window's region, then the context's clip", [&](QPainter& p) { p.setClipRegion(window); }, false, QRect(8, 6, 40, 30)},
      {"a clip region set behind the context's back", [&](QPainter& p) { p.setClipRegion(window); }, true, QRect()},
      {"translated", [](QPainter& p) { p.translate(7, -3); }, false, QRect()},
      {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }, false, QRect()},
      {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, true, QRect()},
      {"composed by xor", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }, false, QRect()}};
  // The three 32-bit layouts treat the top byte differently, and RGB16 has two bytes a pixel and
  // rounds the colours, so pixels written directly have to be converted for the format at hand.
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                    QImage::Format_RGB16};
  const QColor grey(128, 128, 128), lightGrey(192, 192, 192), orange(255, 128, 0);
  const auto qRectOf = [](const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); };
  for (QImage::Format format : formats)
    for (const State& state : states)
      for (int operation = 0; operation < 3; ++operation) {
        QImage background(70, 50, format);
        for (int y = 0; y < background.height(); ++y)
          for (int x = 0; x < background.width(); ++x)
            background.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 29) % 256));
        QImage drawn = background, painted = background;
        {
          QtDrawingResources resources;
          QtDrawContext dc(resources);
          QPainter painter(&drawn);
          // The state goes on the painter either before or after begin(), never both. The
          // context's own clip comes after that, as it does when a paint handler narrows an area
          // the window has already clipped.
          if (!state.afterBegin) state.set(painter);
          dc.begin(&painter);
          if (state.afterBegin) state.set(painter);
          const QRect& c = state.contextClip;
          if (c.isValid())
            dc.setClipRect({static_cast<std::int16_t>(c.left()), static_cast<std::int16_t>(c.top()), static_cast<std::int16_t>(c.right() + 1),
                            static_cast<std::int16_t>(c.bottom() + 1)});
          if (operation == 0)
            for (const Rect& r : rects) dc.fillRect(r, BRUSH_ORANGE);
          if (operation == 1) dc.fillRects(rects, BRUSH_GREY);
          if (operation == 2) {
            dc.selectBrush(BRUSH_LIGHT_GREY);
            for (const Rect& r : rects) dc.rectangle(r);
          }
        }
        {
          QPainter painter(&painted);
          // Switched off before the state is applied, so that the antialiased state can switch it
          // on again. The other way round that case would compare against a painter without it.
          painter.setRenderHint(QPainter::Antialiasing, false);
          state.set(painter);
          // setClipRect without an operation replaces the clip the painter had. For the state with
          // both a region and a context clip, the expected picture is therefore limited by the
          // rectangle alone.
          if (state.contextClip.isValid()) painter.setClipRect(state.contextClip);
          for (const Rect& r : rects) {
            if (operation == 0) painter.fillRect(qRectOf(r), orange);
            // A list leaves out what is empty.
            if (operation == 1 && r.right > r.left && r.bottom > r.top) painter.fillRect(qRectOf(r), grey);
            if (operation == 2) {
              // The fill reaches under the outline, so an edge pixel is painted twice. At half
              // opacity or with xor this shows in the result, and the context has to do the same,
              // not just fill the inside.
              painter.fillRect(qRectOf(r), lightGrey);
              painter.setPen(QPen(Qt::black, 0));
              painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
            }
          }
        }
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
          for (int x = 0; x < drawn.width(); ++x) differing += drawn.pixel(x, y) != painted.pixel(x, y);
        EXPECT_EQ(differing, 0) << "format " << int(format) << ", " << state.name << ", "
                                << (operation == 0 ? "fillRect" : operation == 1 ? "fillRects" : "rectangle");
      }
}

// Text through the context against the painter's own text at the same place (the baseline the
// font's ascent below the top): both families, sizes from 6 to 40 pixels, narrowed and widened
// faces, every alignment.
TEST(QtText, TextDrawsThePaintersPixels) {
  application();
  // Leading and doubled spaces check that blanks keep their width, and the last text has strokes
  // reaching well above and below the middle of the line.
  const char* texts[] = {"1  3 12 Note  D#6 90", "Volume", "  12", "Ij|gy"};
  for (const char* family : {"Sans Serif", "Monospace"})
    for (int pixels : {6, 9, 13, 16, 21, 23, 31, 40})
      for (int stretch : {87, 100, 120})
        for (const char* text : texts)
          for (TextAlign align : {TextAlign::Left, TextAlign::Right, TextAlign::Centre}) {
            // New for each case, so that nothing the resources keep from one font or text can
            // serve another.
            QtDrawingResources resources;
            resources.fallbackFont = QFont(family);
            // The hint makes Qt choose a face of the right kind where no font of that name is
            // installed, so the test does not depend on the fonts of the machine.
            resources.fallbackFont.setStyleHint(QString(family) == "Monospace" ? QFont::Monospace : QFont::SansSerif);
            resources.fallbackFont.setPixelSize(pixels);
            resources.fallbackFont.setStretch(stretch);
            QImage drawn(420, 60, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(QColor(230, 220, 100));
            QImage painted = drawn;
            {
              QtDrawContext dc(resources);
              QPainter painter(&drawn);
              dc.begin(&painter);
              dc.setTextColour(rgb(0, 0, 128));
              dc.setTextAlign(align);
              dc.setTransparent(true);
              dc.textOut(210, 5, text);
            }
            {
              QPainter painter(&painted);
              painter.setFont(resources.fallbackFont);
              painter.setPen(QColor(0, 0, 128));
              // Measured for the image the text goes on, since metrics can depend on the device's
              // resolution.
              const QFontMetrics m(resources.fallbackFont, &painted);
              const int width = m.horizontalAdvance(QString::fromUtf8(text));
              // The x given to textOut is the left end, the right end or the middle of the text.
              // For a text 51 pixels wide that gives a left edge of 210, 159 or 185; the half is
              // rounded down, and the context must round the same way.
              const int left = align == TextAlign::Left ? 210 : (align == TextAlign::Right ? 210 - width : 210 - width / 2);
              painter.drawText(QPoint(left, 5 + m.ascent()), QString::fromUtf8(text));
            }
            EXPECT_EQ(drawn, painted) << family << " " << pixels << " px, stretch " << stretch << ": " << text;
          }
}

// A line of text on its own fill is kept by the window's resources and shown again. Shown under
// any clip, first drawn under any clip, with anything that makes its pixels changed, it gives the
// pixels a window that keeps nothing draws.
TEST(QtText, AKeptTextRowShowsWhatDrawingItGives) {
  application();
  QtDrawingResources window;
  window.fallbackFont = QApplication::font();
  window.fallbackFont.setPixelSize(21);
  // Cuts the row's fill, columns 10 to 399 and rows 8 to 39, unevenly: columns 70 to 89 are
  // hidden, and right of them only rows 10 to 21 show.
  const QRegion cut = QRegion(0, 0, 70, 60) + QRegion(90, 10, 300, 12);
  struct Draw {
    const char* name;
    QRegion clip;  // the window's region when not empty
    const char* text;
    Colour colour;
    BrushId fill;
    int x;
  };
  // The order matters, as each row finds what the ones before it left behind. The third is first
  // drawn under the cut and then asked for whole, which would show holes if just the visible part
  // had been kept. Then colour, fill and place are changed one at a time from the first row, so
  // that each must count when a kept row is looked up.
  const Draw draws[] = {
      {"drawn whole", QRegion(), "  1  3  1 Note   D#6  90", rgb(255, 255, 255), BRUSH_BLACK, 380},
      {"shown again under the window's region", cut, "  1  3  1 Note   D#6  90", rgb(255, 255, 255), BRUSH_BLACK, 380},
      {"another text, first drawn under the region", cut, "  2  1  1 Note   E6  64", rgb(255, 255, 255), BRUSH_BLACK, 380},
      {"that text shown whole", QRegion(), "  2  1  1 Note   E6  64", rgb(255, 255, 255), BRUSH_BLACK, 380},
      {"another colour", QRegion(), "  1  3  1 Note   D#6  90", rgb(0, 255, 255), BRUSH_BLACK, 380},
      {"another fill", QRegion(), "  1  3  1 Note   D#6  90", rgb(255, 255, 255), BRUSH_GREY, 380},
      {"another place in the row", QRegion(), "  1  3  1 Note   D#6  90", rgb(255, 255, 255), BRUSH_BLACK, 300},
      {"the first again", cut, "  1  3  1 Note   D#6  90", rgb(255, 255, 255), BRUSH_BLACK, 380},
  };
  for (const Draw& draw : draws) {
    // Image, context and painter are new in each call, so the resources passed in are the one
    // thing that can carry a row from one call to the next.
    const auto drawn = [&](const QtDrawingResources& resources) {
      QImage image(420, 60, QImage::Format_RGB32);
      image.fill(QColor(230, 220, 100));
      QtDrawContext dc(resources);
      QPainter painter(&image);
      if (!draw.clip.isEmpty()) painter.setClipRegion(draw.clip);
      dc.begin(&painter);
      dc.setTextColour(draw.colour);
      dc.setTextAlign(TextAlign::Right);
      dc.textOnFill({10, 8, 400, 40}, draw.fill, draw.x, 8, draw.text);
      return image;
    };
    QtDrawingResources fresh;
    fresh.fallbackFont = window.fallbackFont;
    const QImage expected = drawn(fresh);
    EXPECT_EQ(drawn(window), expected) << draw.name;
  }
  // The font is changed in the same resources, with the 21-pixel row possibly still kept. The same
  // text, colour, fill and place as the first row must now come out in 23 pixels.
  window.fallbackFont.setPixelSize(23);
  QtDrawingResources fresh;
  fresh.fallbackFont = window.fallbackFont;
  const auto drawn = [](const QtDrawingResources& resources) {
    QImage image(420, 60, QImage::Format_RGB32);
    image.fill(QColor(230, 220, 100));
    QtDrawContext dc(resources);
    QPainter painter(&image);
    dc.begin(&painter);
    dc.setTextColour(rgb(255, 255, 255));
    dc.setTextAlign(TextAlign::Right);
    dc.textOnFill({10, 8, 400, 40}, BRUSH_BLACK, 380, 8, "  1  3  1 Note   D#6  90");
    return image;
  };
  EXPECT_EQ(drawn(window), drawn(fresh)) << "another font";
}

// Centred text through the context against the painter's own centred text in the same rectangle:
// odd and even widths and heights, texts that fit and texts that do not, every font's size.
TEST(QtText, CentredTextDrawsThePaintersPixels) {
  application();
  const char* texts[] = {"Volume", "Zoom", "Control 012", "Ij", "W", "1", "Pitch Bend Sensitivity"};
  // Neighbours such as 60 and 61 make the space left over odd in one case and even in the other,
  // so a different rounding of its half shows. At 20 the longer texts do not fit.
  const int widths[] = {20, 60, 61, 100, 101};
  const int heights[] = {9, 16, 17, 25, 30, 41};
  for (int pixels : {9, 11, 13, 16, 18, 21, 23, 31})
    for (const char* text : texts)
      for (int w : widths)
        for (int h : heights)
          for (bool vertically : {false, true}) {
            QtDrawingResources resources;
            resources.fallbackFont = QApplication::font();
            resources.fallbackFont.setPixelSize(pixels);
            const QRect area(7, 5, w, h);
            // The largest rectangle ends at row 5 + 41 = 46, one past the image's 45 rows, so the
            // edge of the image cuts there as well.
            QImage drawn(120, 45, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(QColor(230, 220, 100));
            QImage painted = drawn;
            {
              QtDrawContext dc(resources);
              QPainter painter(&drawn);
              dc.begin(&painter);
              dc.setTextColour(rgb(0, 0, 128));
              dc.drawTextCentred({7, 5, static_cast<std::int16_t>(7 + w), static_cast<std::int16_t>(5 + h)}, text, vertically);
            }
            {
              QPainter painter(&painted);
              painter.setFont(resources.fallbackFont);
              painter.setPen(QColor(0, 0, 128));
              // Without Qt::TextDontClip the painter cuts a text that does not fit at the
              // rectangle's edges, and the context has to do the same. TextSingleLine keeps it
              // from breaking into lines.
              painter.drawText(area, Qt::AlignHCenter | Qt::TextSingleLine | (vertically ? Qt::AlignVCenter : Qt::AlignTop),
                               QString::fromUtf8(text));
            }
            EXPECT_EQ(drawn, painted) << text << " in " << w << " x " << h << " at " << pixels << " pixels"
                                      << (vertically ? ", centred vertically" : "");
          }
}

// Builds a key press as the platform would deliver it. A scan code of 0 means that the physical
// key is not known; the native key and modifiers are 0 as well and the text is empty, so a
// translation can rely just on what is passed here.
QKeyEvent keyEvent(int key, Qt::KeyboardModifiers mods, bool repeat = false, quint32 scanCode = 0) {
  return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, QString(), repeat);
}

TEST(QtKeys, QtKeysBecomeVirtualKeysWithTheirKeyData) {
  application();
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scanCode;
    std::uint16_t vk;
    std::uint32_t data;
  };
  // With Shift held Qt reports the symbol, not the digit key, so '#' and '(' have to be led back
  // to '3' and '9'. The keypad modifier decides between keys that Qt gives one code: 0 becomes
  // KEY_NUMPAD0 instead of '0', and the keypad's Enter differs from Return by the extended bit
  // alone.
  const Case cases[] = {
      {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, 0, 'O', 0},
      {Qt::Key_NumberSign, Qt::ShiftModifier, 12, '3', 0},   // Shift+3 by its key code
      {Qt::Key_ParenLeft, Qt::ShiftModifier, 0, '9', 0},     // and by its US symbol
      {Qt::Key_Enter, Qt::KeypadModifier, 0, KEY_RETURN, KEY_DATA_EXTENDED},
      {Qt::Key_Return, Qt::NoModifier, 0, KEY_RETURN, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, 0, KEY_ADD, 0},
      {Qt::Key_0, Qt::KeypadModifier, 0, KEY_NUMPAD0, 0},
      {Qt::Key_Asterisk, Qt::KeypadModifier, 0, KEY_MULTIPLY, 0},
      {Qt::Key_F12, Qt::NoModifier, 0, KEY_F12, 0},
      {Qt::Key_Backspace, Qt::AltModifier, 0, KEY_BACK, 0},
  };
  for (const Case& c : cases) {
    const QKeyEvent e = keyEvent(c.key, c.mods, false, c.scanCode);
    const VirtualKeyPress p = virtualKeyOf(e);
    EXPECT_EQ(p.key, c.vk) << c.key;
    EXPECT_EQ(p.keyData, c.data) << c.key;
  }
  // The same keypad key as in the table, now repeating: the repeat bit is the one bit set, so Plus
  // on the keypad does not count as extended.
  const VirtualKeyPress held = virtualKeyOf(keyEvent(Qt::Key_Plus, Qt::KeypadModifier, true));
  EXPECT_EQ(held.keyData, KEY_DATA_REPEAT);
}

TEST(Accelerators, AKeyMatchesOnlyWithExactlyItsModifiers) {
  // A table is found by its resource name, and an unknown name gives an empty one. An empty table
  // here would turn each lookup below into 0, so the test stops if it is.
  const auto table = findAccelerators("VELMORA");
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(findAccelerators("OTHER").empty());
  struct Case {
    std::uint16_t key;
    bool shift, ctrl, alt;
    std::uint16_t command;
  };
  // Command 0 means that no entry matches. D alone gives 2105 and Shift+D 3108, but Ctrl+D gives 0
  // and does not fall back to the plain D. Backspace likewise has an entry with Alt and none
  // without.
  const Case cases[] = {
      {'D', false, false, false, 2105}, {'D', true, false, false, 3108}, {'D', false, true, false, 0},
      {'O', false, false, false, 3103}, {'O', false, true, false, 1101}, {'O', true, true, false, 1105},
      {'S', true, true, false, 1106},   {'S', true, false, false, 3101}, {'S', false, true, false, 1102},
      {KEY_BACK, false, false, true, 2108}, {KEY_BACK, false, false, false, 0},
      {'Q', false, true, false, 1},     {'R', false, false, false, 3110}, {'R', true, false, false, 3111},
      {'P', false, false, false, 0},    {'3', true, false, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translateAccelerator(table, c.key, c.shift, c.ctrl, c.alt), c.command)
        << char(c.key) << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt;
}

TEST(QtMenus, TheMainMenuCarriesEveryCommandAndGraysTheUnbuilt) {
  application();
  std::vector<int> chosen;
  // The first function tells which commands have a handler, here all but 1101; the second receives
  // the command of an item that is clicked. It writes to the list by reference, so the list is
  // declared first and outlives the menus.
  QtMenus menus([](int command) { return command != 1101; }, [&](int command) { chosen.push_back(command); });
  QMenuBar bar;
  ASSERT_TRUE(menus.buildBar(bar, "MAIN_MENU"));
  // An unknown menu name is refused, and the items of the bar built before it can still be found,
  // as the checks below need them.
  EXPECT_FALSE(menus.buildBar(bar, "NO_MENU"));
  // The texts are compared in full, with the & that marks the access key and the tab that Qt uses
  // to set the shortcut's name apart at the right.
  const std::pair<int, const char*> items[] = {
      {1101, "&Load Song...\tCtrl+O"}, {1, "&Quit...\tCtrl+Q"},
      {3211, "&Internal"},             {3233, "&6  1600*1200"},
      {3312, "R&emember File Paths"},  {1111, "&Using Help"},
      {3110, "By &Note Number \tR"},   {2109, "&Mirror Pitches...\tShift+V"},
  };
  for (auto [command, text] : items) {
    ASSERT_NE(menus.item(command), nullptr) << command;
    EXPECT_EQ(menus.item(command)->text().toStdString(), text);
  }
  EXPECT_FALSE(menus.enabled(1101));
  EXPECT_TRUE(menus.enabled(1102));
  EXPECT_TRUE(menus.checked(3211)) << "internal synchronisation is checked at load";
  menus.enable(1101, true);
  EXPECT_FALSE(menus.enabled(1101)) << "stays gray until its handler exists";

  // A click sends the command; the check mark is the program's to change.
  menus.item(3311)->trigger();
  EXPECT_EQ(chosen, std::vector<int>{3311});
  // A checkable QAction flips its own mark when it is triggered. Here the mark must still be as it
  // was, so that the program's own state and the menu cannot drift apart.
  EXPECT_FALSE(menus.checked(3311));
  menus.check(3311, true);
  EXPECT_TRUE(menus.checked(3311));

  ASSERT_TRUE(menus.loadPopup("QUANT_MENU"));
  ASSERT_TRUE(menus.loadPopup("GM_MENU"));
  // Items of a popup are found by command through the same lookup as those of the bar, and once
  // the popups are destroyed the lookup gives null instead of an old pointer.
  EXPECT_EQ(menus.item(4048)->text().toStdString(), " 48");
  ASSERT_NE(menus.item(228), nullptr);
  menus.destroyPopups();
  EXPECT_EQ(menus.item(4048), nullptr);
}

// Notes each command and still passes it to the base class, so that the ordinary handling runs.
// The dialog test relies on this: after a click on OK it expects both the noted command and the
// dialog's result.
class Recorder : public DialogProcedure {
 public:
  std::vector<int> commands;
  void onInit(DialogWindow&) override {}
  void onCommand(DialogWindow& d, int id) override {
    commands.push_back(id);
    DialogProcedure::onCommand(d, id);
  }
};

TEST(QtDialogs, ControlsArePlacedInDialogUnitsOfThePatchedFont) {
  application();
  const DialogTemplate* about = findDialogTemplate("ABOUTBOX");
  ASSERT_NE(about, nullptr);
  QtDrawingResources resources;
  // Two sizes, so that positions computed from a fixed font would fail for at least one of them.
  // The template is copied before its size is changed, because the one found by name is const and
  // shared.
  for (int points : {10, 24}) {
    DialogTemplate t = *about;
    t.pointSize = static_cast<std::int16_t>(points);
    Recorder procedure;
    QtDialog dialog(t, procedure, nullptr, resources);
    const QFontMetrics m(dialog.font());
    EXPECT_EQ(dialog.font().pointSize(), points);
    // A dialog unit is a quarter of the average character width across and an eighth of the
    // character height down. With characters 7 wide and 16 high, the control at 90, 50 lands at 90
    // * 7 / 4 = 157 and 50 * 16 / 8 = 100. Multiplying before dividing keeps the rounding to one
    // place.
    EXPECT_EQ(dialog.width(), t.cx * m.averageCharWidth() / 4);
    EXPECT_EQ(dialog.height(), t.cy * m.height() / 8);
    Rect r;
    ASSERT_TRUE(dialog.itemRect(ABOUT_FREE_EVENTS, r));
    EXPECT_EQ(r.left, 90 * m.averageCharWidth() / 4);
    EXPECT_EQ(r.top, 50 * m.height() / 8);
    EXPECT_FALSE(dialog.itemRect(4242, r));
    dialog.setItemText(ABOUT_FREE_EVENTS, "3200");
    EXPECT_EQ(dialog.itemText(ABOUT_FREE_EVENTS), "3200");
    auto* ok = qobject_cast<QPushButton*>(dialog.control(DIALOG_OK));
    ASSERT_NE(ok, nullptr);
    // click() runs the connected handlers before it returns, so no events need to be processed
    // before the checks.
    ok->click();
    EXPECT_EQ(procedure.commands, std::vector<int>{DIALOG_OK});
    EXPECT_EQ(dialog.result(), DIALOG_OK);
  }
}

// The entry field of "SYSEDITBOX" scrolled to a character: that character is the first shown,
// unless the selection behind it would then leave the field, which keeps it in view.
TEST(QtDialogs, AnEditFieldScrolledToACharacterShowsItFirstAndKeepsTheSelectionInView) {
  application();
  const DialogTemplate* t = findDialogTemplate("SYSEDITBOX");
  ASSERT_NE(t, nullptr);
  QtDrawingResources resources;
  std::string text;
  // 1500 characters, enough for the furthest selection at 1400 and far wider than the field.
  for (int i = 0; i < 500; ++i) text += "41,";
  struct Case {
    int selected, first;
  };
  // The x of character `at`'s left edge as the field shows it now.
  const auto xOf = [](QLineEdit& e, int at) {
    // Moving the cursor drops the selection, so the selection must be checked before the first use
    // of this.
    e.setCursorPosition(at);
    return e.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  };
  // (The cursor rectangle starts a few pixels left of its character; only differences count.)
  int textLeft = 0;
  bool baseline = false;
  // The unscrolled case has to come first, since it measures where the text's left edge lies and
  // the others are compared with that. From the first character to the end of the selected one is
  // 21 characters in the second case and 281 in the third.
  for (const Case c : {Case{0, 0}, Case{100, 80}, Case{1400, 1120}}) {
    Recorder procedure;
    QtDialog dialog(*t, procedure, nullptr, resources);
    dialog.setItemText(SYSEDIT_EDIT_ITEM, text);
    dialog.editItem(SYSEDIT_EDIT_ITEM, 3000);
    dialog.selectItemRange(SYSEDIT_EDIT_ITEM, c.selected, 1);
    dialog.scrollItemTo(SYSEDIT_EDIT_ITEM, c.first);
    dialog.show();
    // Lets the dialog be laid out and painted, so that the field has its final width and scroll
    // position before anything is measured.
    QApplication::processEvents();
    auto* e = qobject_cast<QLineEdit*>(dialog.control(SYSEDIT_EDIT_ITEM));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->selectionStart(), c.selected);
    EXPECT_EQ(e->selectedText().size(), 1);
    // The three places are read in one go, with no events processed between them, so that they
    // belong to the same scroll position although the cursor moves each time.
    const int selectedX = xOf(*e, c.selected), endX = xOf(*e, c.selected + 1), firstX = xOf(*e, c.first);
    if (c.first == 0) {
      textLeft = firstX;
      baseline = true;
      continue;
    }
    ASSERT_TRUE(baseline);
    const int width = e->contentsRect().width();
    // Which branch applies depends on the font and the field's width. At 7 pixels a character, 21
    // characters take 147 pixels and 281 take 1967, so in a field 300 wide the first would fit and
    // the second would not.
    if (endX - firstX < width) {
      EXPECT_NEAR(firstX, textLeft, 1) << "character " << c.first << " is the first shown";
    } else {
      EXPECT_LT(firstX, textLeft) << "scrolled past it, to keep the selection in view";
      EXPECT_GE(selectedX, textLeft);
      EXPECT_LE(endX - textLeft, width) << "the selected character is shown";
    }
  }
}

TEST(QtPictures, BitmapsAndCursorsHaveTheirSizes) {
  application();
  for (const char* name : {"RECORD_UP", "PLAY_DN", "STOP_UP", "PAUSE_DN", "REWIND_UP", "FORWARD_DN",
                           "EDIT_ARROW_UP_BM", "EDIT_ARROW_DN_BM"}) {
    const QPixmap p = bitmapPixmap(name);
    EXPECT_EQ(p.width(), 24) << name;
    EXPECT_EQ(p.height(), 24) << name;
  }
  EXPECT_EQ(bitmapPixmap("ARROW_UP_BM").size(), QSize(14, 14));
  EXPECT_EQ(bitmapPixmap("ARROW_DN_BM").size(), QSize(14, 14));
  EXPECT_TRUE(bitmapPixmap("NO_SUCH").isNull());
  // Guards against both names leading to the same picture, which the size checks above would not
  // notice.
  EXPECT_NE(bitmapPixmap("PLAY_UP").toImage(), bitmapPixmap("PLAY_DN").toImage());
  for (const char* name : {"MOVE_CURSOR", "POINT_FING", "MAGNIFY_GLAS", "PENCIL", "ERASER"}) {
    const QCursor c = resourceCursor(name);
    // BitmapCursor is the shape Qt gives a cursor made from a picture, so this shows that the
    // resource was used and not one of the system's shapes.
    EXPECT_EQ(c.shape(), Qt::BitmapCursor) << name;
    EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << name;
  }
  EXPECT_FALSE(resourceIcon("VELMORA").isNull());
}

// Each shape the windowing layer shows is the resource cursor of its name over the whole
// application, one at a time, and the arrow takes every override away.
TEST(QtPictures, EachCursorShapeShowsItsResourceCursor) {
  application();
  QtWindowingBackend backend;
  struct Row {
    CursorShape shape;
    const char* name;
  };
  const Row rows[] = {{CursorShape::Move, "MOVE_CURSOR"},     {CursorShape::Pencil, "PENCIL"},
                      {CursorShape::Eraser, "ERASER"},        {CursorShape::Magnifier, "MAGNIFY_GLAS"},
                      {CursorShape::PointingFinger, "POINT_FING"}};
  for (const Row& r : rows) {
    backend.showCursor(r.shape);
    // Null while no override is set. The cursor is compared by picture and hot spot, since each
    // call of resourceCursor may build a new one.
    const QCursor* shown = QApplication::overrideCursor();
    ASSERT_NE(shown, nullptr) << r.name;
    EXPECT_EQ(shown->pixmap().toImage(), resourceCursor(r.name).pixmap().toImage()) << r.name;
    EXPECT_EQ(shown->hotSpot(), resourceCursor(r.name).hotSpot()) << r.name;
  }
  // The wait cursor is the system's own and not a resource, so its shape is checked and not a
  // picture.
  backend.showCursor(CursorShape::Wait);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt keeps overrides on a stack. If the six shapes shown above had been pushed on top of each
  // other, taking one away would leave five, and null here shows that each replaced the one
  // before.
  backend.showCursor(CursorShape::Arrow);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one override at a time, all gone";
}

// Return in a message box takes its default button: the first one, but Cancel where the buttons
// say so.
TEST(QtBoxes, ReturnTakesTheDefaultButton) {
  application();
  struct Case {
    BoxButtons buttons;
    BoxAnswer onReturn;
  };
  const Case cases[] = {{BoxButtons::Ok, BoxAnswer::Ok},
                        {BoxButtons::OkCancel, BoxAnswer::Ok},
                        {BoxButtons::OkCancelDefaultCancel, BoxAnswer::Cancel},
                        {BoxButtons::YesNo, BoxAnswer::Yes},
                        {BoxButtons::YesNoCancel, BoxAnswer::Yes},
                        {BoxButtons::RetryCancel, BoxAnswer::Retry}};
  QtWindowingBackend backend;
  for (const Case& c : cases) {
    // showMessageBox does not return until the box is answered, so the key has to come from a
    // timer that runs in the box's own event loop.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&press] {
      QWidget* box = QApplication::activeModalWidget();
      // The timer may fire before the box is up; it then returns and tries again a millisecond
      // later.
      if (box == nullptr || !box->isVisible()) return;
      // Stopped before the key is sent, so that one box gets one key, even if handling it runs
      // further events.
      press.stop();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // Sent to the box itself and not to a button, so that the dialog's own rule for Return picks
      // the default button.
      QApplication::sendEvent(box, &key);
    });
    press.start(1);
    EXPECT_EQ(backend.showMessageBox("Erase all data in VELMORA?", BoxIcon::Question, c.buttons), c.onReturn)
        << boxButtonsName(c.buttons);
  }
}

// The help window on the manual beside the program: the contents, a link followed, Back and
// Forward, and a page that is not there. Screenshots of two pages land in the build folder.
TEST(QtHelp, TheWindowShowsThePagesAndGoesBackAndForth) {
  application();
  QtWindowingBackend backend;
  // The folder is a macro that must be a string literal, because it is joined to the file name by
  // the compiler.
  backend.showHelp(VLM_HELP_DIR "/index.html");
  QtHelpWindow* help = backend.helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->shownTitle().toStdString(), "Velmora Help");
  // The window title is the page's title followed by the program's help title. On the contents
  // page the two happen to be the same.
  EXPECT_EQ(help->windowTitle().toStdString(), "Velmora Help - Velmora Help");
  EXPECT_TRUE(help->browser()->toPlainText().contains("Tutorial: your first track"));
  // save() returns false when the file cannot be written, so the folder for the screenshots must
  // exist or the test fails.
  EXPECT_TRUE(help->grab().save(VLM_SCREENSHOT_DIR "/help_contents.png"));

  // A relative address is resolved against the page shown, so this depends on index.html being
  // open, and it adds the step that backward() and forward() then walk.
  help->browser()->setSource(QUrl("tutorial.html"));  // as a click on the link does
  EXPECT_EQ(help->shownTitle().toStdString(), "Tutorial: your first track");
  EXPECT_TRUE(help->browser()->toPlainText().contains("Built-in GM Synth"));
  EXPECT_TRUE(help->grab().save(VLM_SCREENSHOT_DIR "/help_tutorial.png"));
  help->browser()->backward();
  EXPECT_EQ(help->shownTitle().toStdString(), "Velmora Help");
  help->browser()->forward();
  EXPECT_EQ(help->shownTitle().toStdString(), "Tutorial: your first track");

  backend.showHelp(VLM_HELP_DIR "/cmd-3101.html");
  EXPECT_EQ(backend.helpWindow(), help) << "one help window";
  EXPECT_EQ(help->shownTitle().toStdString(), "MIDI / Memory Setup...");

  // A missing page does not close the window or leave the old text: the browser shows a message
  // with the path that was asked for. After closeHelp() the pointer held here must not be used any
  // more.
  backend.showHelp("/no/such/help/index.html");
  EXPECT_TRUE(help->browser()->toPlainText().contains("/no/such/help/index.html is missing"));
  backend.closeHelp();
  EXPECT_EQ(backend.helpWindow(), nullptr);
}

// A main window whose left-button handler draws two squares and waits, pumping input, for the
// button's release, as a held wind or a dragged fader does.
class HoldingHandler : public QuietProcedure {
 public:
  // Set after construction, since the window takes the handler in its own constructor. It must be
  // set before the first click reaches onMouse.
  QtMainWindow* window = nullptr;
  bool held = false;
  std::function<void()> whileHeld;  // run once the squares are drawn, before the release
  void onPaint(DrawContext& dc, const Rect& dirty) override { dc.fillRect(dirty, BRUSH_WHITE); }
  void onMouse(MouseMessage message, int, int) override {
    if (message != MouseMessage::LeftDown) return;
    // A failed ASSERT returns from this function at once, before the loop below. Drawing begun
    // here stays open through the whole wait and is closed after the release, so what appears
    // meanwhile has to be shown by pumpInput().
    DrawContext* dc = window->beginDrawing();
    ASSERT_NE(dc, nullptr);
    dc->fillRect({10, 10, 30, 30}, BRUSH_BLACK);
    dc->fillRect({200, 150, 220, 170}, BRUSH_BLACK);
    // Fires from inside the loop below while it pumps events. The function it calls has to clear
    // the held flag, as nothing else ends the loop.
    QTimer::singleShot(20, [this] { if (whileHeld) whileHeld(); });
    while (window->keyDown(KEY_LBUTTON)) window->pumpInput();
    window->endDrawing();
  }
};

// What the screen shows of the client area (not what a grab would paint afresh).
QImage onScreen(QtMainWindow& window) {
  // The client area does not start at the window's corner, as the menu bar is above it, so its
  // offset is added before the window is read from the screen.
  const QPoint origin = window.clientWidget()->mapTo(&window, QPoint(0, 0));
  const QSize size = window.clientWidget()->size();
  return window.screen()->grabWindow(window.winId(), origin.x(), origin.y(), size.width(), size.height()).toImage();
}

// Records the regions the client is painted in.
class PaintLog : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// While the button is held the screen shows what the handler drew; the window shows again only
// the squares drawn, not the rectangle around them.
TEST(QtMainWindowUpdates, AHeldClickShowsWhatItsHandlerDrewBeforeTheRelease) {
  application();
  HoldingHandler handler;
  QtMainWindow window(handler, [](int) { return true; });
  handler.window = &window;
  // Answers for the left button from the handler's flag in place of the real mouse, which is not
  // pressed during the test.
  window.setKeyStateOverride([&handler](std::uint16_t key) { return key == KEY_LBUTTON && handler.held; });
  window.create("Velmora", "MAIN_MENU", "VELMORA");
  window.moveWindow(0, 0, 640, 480);
  window.show();
  // Waits up to 50 rounds for the first painting to reach the screen. The pixel lies inside the
  // first square drawn later, so it must be white beforehand for its black to prove anything.
  for (int i = 0; i < 50 && onScreen(window).pixel(20, 20) != qRgb(255, 255, 255); ++i) {
    QApplication::processEvents();
    QThread::msleep(2);
  }
  ASSERT_EQ(onScreen(window).pixel(20, 20), qRgb(255, 255, 255)) << "the client is painted white first";

  // Installed after the first full painting, so the log holds just what the click causes.
  PaintLog log;
  window.clientWidget()->installEventFilter(&log);
  QImage duringHold;
  handler.whileHeld = [&] {
    // The screen is read first and the button released second; the other way round, the picture
    // could come from the drawing's end and not from the hold.
    duringHold = onScreen(window);
    handler.held = false;
  };
  // Set before the press is sent, or the handler's loop would find the button up and end at once.
  handler.held = true;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Does not return until the handler has left its loop, so the picture has been taken by the next
  // line. Processing events afterwards lets the remaining repaints reach the screen and the log.
  QApplication::sendEvent(window.clientWidget(), &press);
  QApplication::processEvents();

  ASSERT_FALSE(duringHold.isNull()) << "the handler saw the button held";
  EXPECT_EQ(duringHold.pixel(20, 20), qRgb(0, 0, 0)) << "the first square is on the screen before the release";
  EXPECT_EQ(duringHold.pixel(210, 160), qRgb(0, 0, 0)) << "and the second";
  EXPECT_EQ(onScreen(window).pixel(210, 160), qRgb(0, 0, 0));
  EXPECT_TRUE(log.painted.contains(QPoint(20, 20)));
  // The rectangle around both squares runs from 10, 10 to 220, 170 and contains (100, 80), so this
  // fails if the two areas are joined into one rectangle before being shown.
  EXPECT_FALSE(log.painted.contains(QPoint(100, 80))) << "nothing between the squares is painted again";
  window.clientWidget()->removeEventFilter(&log);
  window.destroyWindow();
}

}  // namespace
