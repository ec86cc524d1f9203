// velmora's start-up to its first idle main window, for vlm_bench_processes: the program's own
// start-up (as shell/main.cpp runs it) with a zero timer set before the window is created. Qt
// runs such a timer once the message loop has handled every pending window system event, so it
// fires at the first idle moment after the window was shown and painted. It prints the time of
// that moment (CLOCK_MONOTONIC, ms) and quits.
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StartOptions options;
  options.programFile = argv[0];
  options.beforeCreate = [](QtMainWindow&) {
    QTimer::singleShot(0, [] {
      timespec t;
      clock_gettime(CLOCK_MONOTONIC, &t);
      std::printf("%.3f\n", t.tv_sec * 1e3 + t.tv_nsec / 1e6);
      std::fflush(stdout);
      QCoreApplication::exit(0);  // quit() would ask the main window to close first
    });
  };
  return runVelmora(options);
}
