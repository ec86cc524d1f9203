// velmora's start-up to its first idle main window, for vlm_bench_processes: the program's own
// start-up (as shell/main.cpp runs it, the start ahead included), timed to the first idle moment after the main window's
// first paint (bench/first_paint.h).
#include <QApplication>
#include <memory>

#include "bench/first_paint.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "shell/start_ahead.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  const StartAhead ahead;
  QApplication app(argc, argv);
  const FontsAhead fonts;
  std::unique_ptr<FirstPaint> watch;
  StartOptions options;
  options.programFile = argv[0];
  options.beforeCreate = [&watch](QtMainWindow& window) { watch = std::make_unique<FirstPaint>(window); };
  return runVelmora(options);
}
