/*
 * Looks a picture up by resource name, copies its pixels into a Qt image and wraps that as a
 * pixmap, cursor or icon.
 */
#include "platform/windowing/qt/qt_pictures.h"

#include <QImage>

#include "resources/pictures.h"

namespace {

QImage imageOf(const Picture& p) {
  QImage image(p.width, p.height, QImage::Format_ARGB32);
  // The pixels lie row by row without padding: at width 16, pixel (3, 2) is element 2 * 16 + 3 =
  // 35.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) image.setPixel(x, y, p.pixels[static_cast<std::size_t>(y) * p.width + x]);
  return image;
}

}  // namespace

QPixmap bitmapPixmap(std::string_view name) {
  Picture p;
  if (!loadBitmapPicture(name, p)) return {};
  return QPixmap::fromImage(imageOf(p));
}

QCursor resourceCursor(std::string_view name) {
  Picture p;
  if (!loadCursorPicture(name, p)) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(imageOf(p)), p.hotX, p.hotY);
}

QIcon resourceIcon(std::string_view name) {
  Picture p;
  if (!loadIconPicture(name, p)) return {};
  return QIcon(QPixmap::fromImage(imageOf(p)));
}
