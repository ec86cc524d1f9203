// The reference for velmora's start-up in vlm_bench_processes: what Qt itself takes to show a
// main window on the same platform, with a menu bar of one menu and a push button, timed the same
// way to its first idle moment after its first paint (bench/first_paint.h).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include "bench/first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  FirstPaint watch(window);
  window.menuBar()->addMenu("&File")->addAction("&New");
  window.setCentralWidget(new QPushButton("Play"));
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
