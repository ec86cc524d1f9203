#include "platform/windowing/qt/qt_draw_context.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

QRect fillArea(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// A 1-pixel outline drawn by QPainter around QRect(x, y, w, h) covers x..x+w: this puts it on the
// first and last pixel of the area.
QRect outlineArea(const Rect& r) { return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1); }

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The angle of a point seen from the centre of r, in degrees counter-clockwise from 3 o'clock
// (QPainter's convention, y upwards).
double angleOf(const Rect& r, DrawPoint p) {
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  return std::atan2(-(p.y - cy), p.x - cx) * 180.0 / M_PI;
}

// The colour of a solid pen; false for the patterned ones and none.
bool solidPenColour(PenId pen, QColor& colour) {
  static const QColor black(0, 0, 0), grey(128, 128, 128), lightGrey(192, 192, 192), white(255, 255, 255);
  switch (pen) {
    case PEN_BLACK: colour = black; return true;
    case PEN_GREY: colour = grey; return true;
    case PEN_LIGHT_GREY: colour = lightGrey; return true;
    case PEN_WHITE: colour = white; return true;
    default: return false;
  }
}

// Rows of one pixel value: the stores of the panes' fills, in the widest the processor has (the
// fills are most of a pane's time).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void fillRows(QRgb* at, qsizetype stride, int width, int rows, QRgb pixel) {
  for (int y = 0; y < rows; ++y, at += stride)
    for (int x = 0; x < width; ++x) at[x] = pixel;
}

}  // namespace

QColor QtDrawContext::toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void QtDrawContext::begin(QPainter* painter) {
  painter_ = painter;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  pen_ = PEN_BLACK;
  brush_ = BRUSH_WHITE;
  fontType_ = 1;
  textColour_ = 0;
  transparent_ = false;
  align_ = TextAlign::Left;
  painter_->setPen(penOf(pen_));
  painter_->setBrush(brushOf(brush_));
  painter_->setFont(font());
  clipped_ = painter_->hasClipping();
  clip_.clear();
  if (clipped_) {
    const QRegion region = painter_->clipRegion();
    clip_.assign(region.begin(), region.end());
  }
  clipKnown_ = true;
}

QPen QtDrawContext::penOf(PenId pen) const {
  QPen p(Qt::black, 0);  // cosmetic: one pixel wide at any scale
  switch (pen) {
    case PEN_BLACK: break;
    case PEN_GREY: p.setColor(QColor(128, 128, 128)); break;
    case PEN_LIGHT_GREY: p.setColor(QColor(192, 192, 192)); break;
    case PEN_WHITE: p.setColor(Qt::white); break;
    case PEN_DASHED: p.setStyle(Qt::DashLine); break;
    case PEN_DOTTED: p.setStyle(Qt::DotLine); break;
    case PEN_NONE: p.setStyle(Qt::NoPen); break;
  }
  return p;
}

QColor QtDrawContext::brushColour(BrushId brush) const {
  static const QColor white(255, 255, 255), lightGrey(192, 192, 192), grey(128, 128, 128), darkGrey(64, 64, 64),
      black(0, 0, 0), yellow(255, 255, 0), orange(255, 128, 0), red(255, 0, 0), green(0, 128, 64);
  switch (brush) {
    case BRUSH_WHITE: return white;
    case BRUSH_LIGHT_GREY: return lightGrey;
    case BRUSH_GREY: return grey;
    case BRUSH_DARK_GREY: return darkGrey;
    case BRUSH_BLACK: return black;
    case BRUSH_NONE: return {};
    case BRUSH_YELLOW: return yellow;
    case BRUSH_ORANGE: return orange;
    case BRUSH_RED: return red;
    case BRUSH_GREEN: return green;
    case BRUSH_WINDOW: return resources_.windowColour;
  }
  return {};
}

QBrush QtDrawContext::brushOf(BrushId brush) const {
  const QColor c = brushColour(brush);
  return c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush);
}

// Measured for the device drawn on: a font given in points has as many pixels as that device's
// resolution makes of it.
QFontMetrics QtDrawContext::metrics() const {
  if (painter_ != nullptr && painter_->device() != nullptr) return QFontMetrics(font(), painter_->device());
  return QFontMetrics(font());
}

const QFont& QtDrawContext::font() const {
  if (resources_.fontsCreated && fontType_ >= 0 && fontType_ < 4) return resources_.fonts[fontType_];
  return resources_.fallbackFont;
}

PenId QtDrawContext::selectPen(PenId pen) {
  const PenId old = pen_;
  pen_ = pen;
  if (painter_) painter_->setPen(penOf(pen));
  return old;
}

BrushId QtDrawContext::selectBrush(BrushId brush) {
  const BrushId old = brush_;
  brush_ = brush;
  if (painter_) painter_->setBrush(brushOf(brush));
  return old;
}

int QtDrawContext::selectFontObject(int type) {
  const int old = fontType_;
  if (type >= 0 && type < 4) fontType_ = type;
  if (painter_) painter_->setFont(font());
  return old;
}

TextMetrics QtDrawContext::textMetrics() {
  const QFontMetrics m = metrics();
  return {m.height(), m.averageCharWidth(), m.leading()};
}

Colour QtDrawContext::setTextColour(Colour colour) {
  const Colour old = textColour_;
  textColour_ = colour & 0xFFFFFF;
  return old;
}

Colour QtDrawContext::windowTextColour() {
  const QColor& c = resources_.windowTextColour;
  return rgb(c.red(), c.green(), c.blue());
}

bool QtDrawContext::setTransparent(bool transparent) {
  const bool old = transparent_;
  transparent_ = transparent;
  return old;
}

TextAlign QtDrawContext::setTextAlign(TextAlign align) {
  const TextAlign old = align_;
  align_ = align;
  return old;
}

namespace {

// A text laid out once: the views draw the same few texts (bar numbers, names, captions, values)
// on every repaint, and shaping them again costs more than drawing them.
struct KeptText {
  QFont font;
  QStaticText laidOut;
  int width = 0;
};

const KeptText& keptText(const QString& text, const QFont& font, const QFontMetrics& m) {
  static QHash<QString, KeptText> kept;
  auto found = kept.find(text);
  if (found != kept.end() && found->font == font) return *found;
  constexpr qsizetype KEPT = 512;
  if (found == kept.end() && kept.size() >= KEPT) kept.clear();
  KeptText k;
  k.font = font;
  k.laidOut = QStaticText(text);
  k.laidOut.setTextFormat(Qt::PlainText);
  k.laidOut.prepare(QTransform(), font);
  k.width = m.horizontalAdvance(text);
  return *kept.insert(text, std::move(k));
}

}  // namespace

int QtDrawContext::textWidth(std::string_view text) { return keptText(toQString(text), font(), metrics()).width; }

void QtDrawContext::textAt(int x, int y, const QString& text) {
  const QFontMetrics m = metrics();
  const KeptText& k = keptText(text, font(), m);
  const int width = k.width;
  int left = x;
  if (align_ == TextAlign::Right) left = x - width;
  if (align_ == TextAlign::Centre) left = x - width / 2;
  touch(QRect(left - 1, y, width + 2, m.height()));
  if (!transparent_) fillSolid(QRect(left, y, width, m.height()), QColor(255, 255, 255));
  const QPen keep = painter_->pen();
  painter_->setPen(toQColor(textColour_));
  painter_->drawStaticText(QPoint(left, y), k.laidOut);
  painter_->setPen(keep);
}

void QtDrawContext::textOut(int x, int y, std::string_view text) {
  if (painter_) textAt(x, y, toQString(text));
}

// The glyphs of a long row cost more than all the fills of a pane, and a list shows the same row
// on every repaint while its event stays: its picture is kept and copied back, pixel for pixel
// what drawing it gives, since every input of those pixels is part of the key. Kept and shown
// only where the context writes pixels itself and the clip leaves the whole row to it.
void QtDrawContext::textOnFill(const Rect& r, BrushId brush, int x, int y, std::string_view text) {
  if (!painter_) return;
  const QRect area = fillArea(r);
  const QColor fill = brushColour(brush);
  Pixels p;
  if (area.isEmpty() || !fill.isValid() || fill.alpha() != 255 || !directPixels(p) || !QRect(0, 0, p.width, p.height).contains(area)) {
    DrawContext::textOnFill(r, brush, x, y, text);
    return;
  }
  const auto* image = static_cast<const QImage*>(painter_->device());
  const QPoint at(x, y);
  const auto same = [&](const KeptTextRow& k) {
    return k.area == area && k.at == at && k.fill == fill.rgba() && k.textColour == textColour_ && k.align == align_ &&
           k.format == image->format() && k.dotsPerMeterX == image->dotsPerMeterX() && k.dotsPerMeterY == image->dotsPerMeterY() &&
           k.hints == painter_->renderHints() && k.text == text && k.font == font();
  };
  // A clip that cuts the row leaves the text over what lies outside the fill there.
  const bool whole = !clipped_ || std::any_of(clip_.begin(), clip_.end(), [&](const QRect& c) { return c.contains(area); });
  std::vector<KeptTextRow>& kept = resources_.keptRows;
  const auto found = whole ? std::find_if(kept.begin(), kept.end(), same) : kept.end();
  if (found != kept.end()) {
    touch(area);
    fillPixels(p, area.left(), area.top(), area.right() + 1, area.bottom() + 1, found->fill);
    for (const KeptTextRow::Ink& run : found->ink)
      std::copy_n(found->inkPixels.data() + run.first, run.length, p.bits + (area.top() + run.y) * p.stride + area.left() + run.x);
    clearClip();
    return;
  }
  const Colour colour = textColour_;
  const TextAlign align = align_;
  DrawContext::textOnFill(r, brush, x, y, text);
  if (!whole) return;
  KeptTextRow k{std::string(text), area, at, fill.rgba(), colour, align, font(), image->format(), image->dotsPerMeterX(),
                image->dotsPerMeterY(), painter_->renderHints(), {}, {}};
  // What the text left of the fill, as runs along the rows.
  for (int row = 0; row < area.height(); ++row) {
    const QRgb* line = p.bits + (area.top() + row) * p.stride + area.left();
    for (int col = 0; col < area.width(); ++col) {
      if (line[col] == k.fill) continue;
      if (!k.ink.empty() && k.ink.back().y == row && k.ink.back().x + k.ink.back().length == col) ++k.ink.back().length;
      else k.ink.push_back({col, row, 1, static_cast<int>(k.inkPixels.size())});
      k.inkPixels.push_back(line[col]);
    }
  }
  constexpr std::size_t KEPT = 8;
  if (kept.size() < KEPT) {
    kept.push_back(std::move(k));
  } else {
    kept[resources_.nextKeptRow] = std::move(k);
    resources_.nextKeptRow = (resources_.nextKeptRow + 1) % KEPT;
  }
}

void QtDrawContext::tabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabStops,
                                  int tabOrigin) {
  if (!painter_) return;
  const TextAlign keep = align_;
  align_ = TextAlign::Left;
  const QFontMetrics m = metrics();
  int pen = x;
  std::size_t stop = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t tab = text.find('\t', start);
    const std::string_view piece = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    const QString q = toQString(piece);
    textAt(pen, y, q);
    pen += m.horizontalAdvance(q);
    if (tab == std::string_view::npos) break;
    // The next stop right of the pen; past the last stop, one more of the last spacing.
    while (stop < tabStops.size() && tabOrigin + tabStops[stop] <= pen) ++stop;
    if (stop < tabStops.size()) {
      pen = tabOrigin + tabStops[stop];
    } else {
      pen += m.averageCharWidth() * 8;
    }
    start = tab + 1;
  }
  align_ = keep;
}

void QtDrawContext::drawTextCentred(const Rect& r, std::string_view text, bool vertically) {
  if (!painter_) return;
  const QPen keep = painter_->pen();
  painter_->setPen(toQColor(textColour_));
  touch(fillArea(r));
  // A text with room to spare across is placed as the painter places its one line (centred in
  // the rectangle by its advance and its line height), from the kept layout, and clipped to the
  // rectangle as the painter clips it: only when that box does not fit. Nearly as wide as the
  // rectangle, it takes the painter's own way.
  const QString q = toQString(text);
  const KeptText& k = keptText(q, font(), metrics());
  const qreal width = k.laidOut.size().width();
  const qreal height = QFontMetricsF(font(), painter_->device()).height();
  const qreal x = r.left + (r.right - r.left - width) / 2;
  const qreal y = vertically ? r.top + (r.bottom - r.top - height) / 2 : r.top;
  constexpr int SPARE = 3;  // more than a glyph reaches past its advance
  if (x >= r.left + SPARE && x + width <= r.right - SPARE) {
    const bool inside = y >= r.top && y + height <= r.bottom;
    if (!inside) {
      painter_->save();
      painter_->setClipRect(fillArea(r), Qt::IntersectClip);
    }
    painter_->drawStaticText(QPointF(x, y), k.laidOut);
    if (!inside) painter_->restore();
  } else {
    const int flags = Qt::AlignHCenter | Qt::TextSingleLine | (vertically ? Qt::AlignVCenter : Qt::AlignTop);
    painter_->drawText(fillArea(r), flags, q);
  }
  painter_->setPen(keep);
}

void QtDrawContext::rectangle(const Rect& r) {
  if (!painter_) return;
  touch(outlineArea(r).adjusted(-1, -1, 1, 1));
  // A solid colour takes the painter's fast fill (no brush is built per call).
  if (brush_ != BRUSH_NONE) fillSolid(fillArea(r), brushColour(brush_));
  if (pen_ == PEN_NONE) return;
  QColor colour;
  if (r.right - r.left >= 2 && r.bottom - r.top >= 2 && solidPenColour(pen_, colour) && plainPainter()) {
    // The outline's four sides as fills: the same pixels as the stroker's.
    fillSolid(QRect(r.left, r.top, r.right - r.left, 1), colour);
    fillSolid(QRect(r.left, r.bottom - 1, r.right - r.left, 1), colour);
    fillSolid(QRect(r.left, r.top, 1, r.bottom - r.top), colour);
    fillSolid(QRect(r.right - 1, r.top, 1, r.bottom - r.top), colour);
    return;
  }
  painter_->save();
  painter_->setBrush(Qt::NoBrush);
  painter_->drawRect(outlineArea(r));
  painter_->restore();
}

void QtDrawContext::fillRect(const Rect& r, BrushId brush) {
  if (!painter_ || brush == BRUSH_NONE) return;
  touch(fillArea(r));
  fillSolid(fillArea(r), brushColour(brush));
}

void QtDrawContext::fillRects(std::span<const Rect> rects, BrushId brush) {
  if (!painter_ || brush == BRUSH_NONE || rects.empty()) return;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const Rect& r : rects) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    left = std::min<int>(left, r.left);
    top = std::min<int>(top, r.top);
    right = std::max<int>(right, r.right);
    bottom = std::max<int>(bottom, r.bottom);
  }
  if (left > right) return;
  touch(QRect(left, top, right - left, bottom - top));
  const QColor colour = brushColour(brush);
  if (Pixels p; colour.alpha() == 255 && directPixels(p)) {
    const QRgb pixel = colour.rgba();
    for (const Rect& r : rects)
      if (r.right > r.left && r.bottom > r.top) fillPixels(p, r.left, r.top, r.right, r.bottom, pixel);
    return;
  }
  rects_.clear();
  for (const Rect& r : rects)
    if (r.right > r.left && r.bottom > r.top) rects_.push_back(fillArea(r));
  // The painter's rectangle list with no pen fills each as fillRect does, with the brush's
  // colour set up once.
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(brushColour(brush));
  painter_->drawRects(rects_.data(), static_cast<int>(rects_.size()));
  painter_->setPen(penOf(pen_));
  painter_->setBrush(brushOf(brush_));
}

void QtDrawContext::invertRect(const Rect& r) {
  if (!painter_) return;
  touch(fillArea(r));
  const QPainter::CompositionMode mode = painter_->compositionMode();
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->fillRect(fillArea(r), Qt::white);
  painter_->setCompositionMode(mode);
}

const QtDrawContext::KeptLine& QtDrawContext::keptLine(int dx, int dy) const {
  static std::vector<KeptLine> kept;
  static std::size_t replace = 0;
  for (const KeptLine& k : kept)
    if (k.pen == pen_ && k.dx == dx && k.dy == dy) return k;
  // One pixel of margin round the line's box, should the pattern reach past an end.
  KeptLine k{pen_, dx, dy, QImage(std::abs(dx) + 3, std::abs(dy) + 3, QImage::Format_ARGB32_Premultiplied),
             QPoint(1 + std::max(0, -dx), 1 + std::max(0, -dy)), {}, 0, true};
  k.image.fill(Qt::transparent);
  QPainter p(&k.image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(penOf(pen_));
  const QPoint line[2] = {k.start, k.start + QPoint(dx, dy)};
  p.drawPolyline(line, 2);
  p.end();
  // The line's pixels as runs along the rows, when all are of one opaque colour on transparency
  // (blending the image then leaves every other pixel as it was).
  bool first = true;
  for (int y = 0; y < k.image.height() && k.stampable; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(k.image.constScanLine(y));
    for (int x = 0; x < k.image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      if (qAlpha(row[x]) != 255 || (!first && row[x] != k.pixel)) {
        k.stampable = false;
        break;
      }
      if (first) k.pixel = row[x], first = false;
      if (!k.runs.empty() && k.runs.back().y == y && k.runs.back().x + k.runs.back().length == x) ++k.runs.back().length;
      else k.runs.push_back({x, y, 1});
    }
  }
  constexpr std::size_t KEPT = 8;
  if (kept.size() < KEPT) {
    kept.push_back(std::move(k));
    return kept.back();
  }
  KeptLine& slot = kept[replace];
  replace = (replace + 1) % KEPT;
  slot = std::move(k);
  return slot;
}

void QtDrawContext::stampLine(const Pixels& p, const KeptLine& line, QPoint at) const {
  const auto stamp = [&](int l, int t, int r, int b) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, p.width);
    b = std::min(b, p.height);
    // Runs are a few pixels long (dots and dashes): pixel by pixel.
    for (const KeptLine::Run& run : line.runs) {
      const int y = at.y() + run.y;
      if (y < t || y >= b) continue;
      const int x1 = std::max(at.x() + run.x, l), x2 = std::min(at.x() + run.x + run.length, r);
      QRgb* row = p.bits + y * p.stride;
      for (int x = x1; x < x2; ++x) row[x] = line.pixel;
    }
  };
  if (!clipped_) {
    stamp(0, 0, p.width, p.height);
    return;
  }
  for (const QRect& c : clip_) stamp(c.left(), c.top(), c.right() + 1, c.bottom() + 1);
}

bool QtDrawContext::directPixels(Pixels& p) const {
  QPaintDevice* device = painter_->device();
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
    return false;
  const QPainter::CompositionMode mode = painter_->compositionMode();
  if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) return false;
  if (painter_->deviceTransform().type() != QTransform::TxNone || image->devicePixelRatio() != 1.0 ||
      painter_->opacity() != 1.0 || painter_->testRenderHint(QPainter::Antialiasing) || !clipKnown_ ||
      painter_->hasClipping() != clipped_)
    return false;
  // The painter holds the image unshared while it draws, so this writes where the painter does.
  p.bits = reinterpret_cast<QRgb*>(image->bits());
  p.stride = image->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  p.width = image->width();
  p.height = image->height();
  return true;
}

void QtDrawContext::fillPixels(const Pixels& p, int x1, int y1, int x2, int y2, QRgb pixel) const {
  const auto fill = [&](int l, int t, int r, int b) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, p.width);
    b = std::min(b, p.height);
    if (l >= r || t >= b) return;
    QRgb* at = p.bits + t * p.stride + l;
    // A column (the frames' and keys' edges, the velocity lines) a pixel a row.
    if (r - l == 1) {
      for (int y = t; y < b; ++y, at += p.stride) *at = pixel;
      return;
    }
    fillRows(at, p.stride, r - l, b - t, pixel);
  };
  if (!clipped_) {
    fill(x1, y1, x2, y2);
    return;
  }
  for (const QRect& c : clip_)
    fill(std::max(x1, c.left()), std::max(y1, c.top()), std::min(x2, c.right() + 1), std::min(y2, c.bottom() + 1));
}

void QtDrawContext::fillSolid(const QRect& r, const QColor& colour) {
  if (Pixels p; colour.alpha() == 255 && directPixels(p)) {
    const int xa = r.left(), xb = r.left() + r.width(), ya = r.top(), yb = r.top() + r.height();
    fillPixels(p, std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), colour.rgba());
    return;
  }
  painter_->fillRect(r, colour);
}

bool QtDrawContext::plainPainter() const {
  return painter_->transform().type() == QTransform::TxNone &&
         painter_->compositionMode() == QPainter::CompositionMode_SourceOver &&
         !painter_->testRenderHint(QPainter::Antialiasing) && painter_->opacity() == 1.0;
}

void QtDrawContext::polyline(std::span<const DrawPoint> points) {
  if (!painter_ || points.size() < 2) return;
  int left = points[0].x, right = left, top = points[0].y, bottom = top;
  bool straight = true;  // every segment horizontal or vertical
  for (std::size_t i = 1; i < points.size(); ++i) {
    const DrawPoint& p = points[i];
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    if (p.x != points[i - 1].x && p.y != points[i - 1].y) straight = false;
  }
  touch(QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)));
  // Horizontal and vertical lines, the frames' and the grids', skip the stroker where the picture
  // is the same: solid ones are fills from end to end, a patterned one a kept image.
  if (straight && pen_ != PEN_NONE && plainPainter()) {
    QColor colour;
    if (solidPenColour(pen_, colour)) {
      for (std::size_t i = 1; i < points.size(); ++i) {
        const DrawPoint& a = points[i - 1];
        const DrawPoint& b = points[i];
        if (a.x == b.x && a.y == b.y) continue;  // the stroker draws nothing for it
        fillSolid(QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y))), colour);
      }
      return;
    }
    if (points.size() == 2) {
      const KeptLine& line = keptLine(points[1].x - points[0].x, points[1].y - points[0].y);
      const QPoint at = QPoint(points[0].x, points[0].y) - line.start;
      if (Pixels p; line.stampable && directPixels(p)) stampLine(p, line, at);
      else painter_->drawImage(at, line.image);
      return;
    }
  }
  std::vector<QPoint> q;
  q.reserve(points.size());
  for (const DrawPoint& p : points) q.emplace_back(p.x, p.y);
  painter_->drawPolyline(q.data(), static_cast<int>(q.size()));
}

void QtDrawContext::ellipse(const Rect& r) {
  if (!painter_) return;
  touch(outlineArea(r).adjusted(-1, -1, 1, 1));
  painter_->drawEllipse(outlineArea(r));
}

void QtDrawContext::arc(const Rect& r, DrawPoint start, DrawPoint end) {
  if (!painter_) return;
  const double from = angleOf(r, start), to = angleOf(r, end);
  touch(outlineArea(r).adjusted(-1, -1, 1, 1));
  double clockwise = std::fmod(from - to + 720.0, 360.0);
  if (clockwise == 0) clockwise = 360.0;
  painter_->drawArc(outlineArea(r), static_cast<int>(std::lround(from * 16)),
                    -static_cast<int>(std::lround(clockwise * 16)));
}

void QtDrawContext::drawBitmap(BitmapHandle bitmap, int x, int y) {
  if (!painter_ || bitmap <= 0 || bitmap > static_cast<int>(resources_.bitmaps.size())) return;
  const QPixmap& p = resources_.bitmaps[bitmap - 1];
  touch(QRect(x, y, p.width(), p.height()));
  painter_->drawPixmap(x, y, p);
}

void QtDrawContext::setClipRect(const Rect& r) {
  if (!painter_) return;
  painter_->setClipRect(fillArea(r));
  clipped_ = true;
  // An empty or inverted rectangle is left to the painter to make of.
  clipKnown_ = r.right > r.left && r.bottom > r.top;
  clip_.assign(1, fillArea(r));
}

void QtDrawContext::clearClip() {
  if (!painter_) return;
  painter_->setClipping(false);
  clipped_ = false;
  clipKnown_ = true;
}
