// Prints the metrics the program's main window takes its layout units from (the application's
// default font on this display): average character width, height and leading. The user-level
// test computes from them where the program's fields lie, as the program itself does.
#include <QApplication>
#include <QFontMetrics>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QFontMetrics m(QApplication::font());
  std::printf("%d %d %d\n", m.averageCharWidth(), m.height(), m.leading());
  return 0;
}
