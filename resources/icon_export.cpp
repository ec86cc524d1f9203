// Writes the program icon as the files a desktop shows it from: a PNG of its pixels and the SVG
// of the shapes it is drawn from. Run by the build; the install puts both in the icon theme.
//
// Usage: vlm_icon_export OUT.png OUT.svg
#include <QImage>

#include <cstdio>
#include <fstream>

#include "resources/pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: vlm_icon_export OUT.png OUT.svg\n", stderr);
    return 2;
  }
  Picture icon;
  if (!loadIconPicture("VELMORA", icon)) return 1;
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x)
      image.setPixel(x, y, icon.pixels[static_cast<std::size_t>(y) * icon.width + x]);
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vlm_icon_export: %s was not written\n", argv[1]);
    return 1;
  }
  std::ofstream svg(argv[2], std::ios::binary | std::ios::trunc);
  svg << iconSvg("VELMORA");
  if (!svg.flush()) {
    std::fprintf(stderr, "vlm_icon_export: %s was not written\n", argv[2]);
    return 1;
  }
  return 0;
}
