// The first idle moment after a main window's first paint, for the start-up benchmarks: a zero
// timer set at the first paint of the window (or of a widget inside it) runs once the message
// loop has nothing left to do, the paint done and the window events that came with it handled.
// That moment's time (CLOCK_MONOTONIC, ms) is printed on stdout and the loop ends.
#pragma once

#include <time.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

class FirstPaint : public QObject {
 public:
  // Watches every object's events from now on, until destroyed.
  explicit FirstPaint(QWidget& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint && object->isWidgetType() &&
        static_cast<QWidget*>(object)->window() == &window_) {
      armed_ = true;
      QTimer::singleShot(0, &reportIdle);
    }
    return false;
  }

 private:
  static void reportIdle() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("%.3f\n", t.tv_sec * 1e3 + t.tv_nsec / 1e6);
    std::fflush(stdout);
    QCoreApplication::exit(0);  // quit() would ask a main window to close first
  }

  QWidget& window_;
  bool armed_ = false;
};
