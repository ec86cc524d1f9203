// For the user-level tests: what the program's main window measures on a display, so that a
// test can compute where its fields are. Prints the window font's height, average character
// width and external leading, and the client area's offset inside the top-level window (the
// menu bar above it): "height width leading x y".
#include <QApplication>

#include <cstdio>

#include "platform/windowing/qt/qt_main_window.h"
#include "tests/shell/quiet_procedure.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QuietProcedure procedure;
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
