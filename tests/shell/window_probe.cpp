// For the user-level tests: what the program's main window measures on a display, so that a
// test can compute where its fields are. Prints the window font's height, average character
// width and external leading, and the client area's offset inside the top-level window (the
// menu bar above it): "height width leading x y".
#include <QApplication>

#include <cstdio>

#include "platform/windowing/qt/qt_main_window.h"

namespace {

class Quiet : public WindowProcedure {
 public:
  void onCreate() override {}
  void onPaint(DrawContext&, const Rect&) override {}
  void onTimer(int) override {}
  void onMouse(MouseMessage, int, int) override {}
  void onKeyDown(std::uint16_t, std::uint32_t) override {}
  void onCommand(int) override {}
  void onVScroll(ScrollRequest, int) override {}
  void onMenuClosed() override {}
  void onSysColourChange() override {}
  void onClose() override {}
  void onDestroy() override {}
  void onPostedMessage(std::uint32_t, std::uint32_t, std::int32_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Quiet procedure;
  QtMainWindow window(procedure, [](int) { return true; });
  window.create("Velmora", "MAIN_MENU", "VELMORA");
  window.moveWindow(0, 0, 640, 480);
  window.show();
  QApplication::processEvents();
  const TextMetrics m = window.windowFontMetrics();
  const QPoint offset = window.clientWidget()->mapTo(&window, QPoint(0, 0));
  std::printf("%d %d %d %d %d\n", m.height, m.averageWidth, m.externalLeading, offset.x(), offset.y());
  window.destroyWindow();
  return 0;
}
