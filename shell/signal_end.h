// SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal, the end of a desktop session) end
// the program in order instead of killing it: the handler only writes a byte into a pipe, and
// the main loop, reading it, runs the given end on the program thread.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

class SignalEnd {
 public:
  // From construction to destruction the three signals run `end` once from the event loop.
  explicit SignalEnd(std::function<void()> end);
  ~SignalEnd();
  SignalEnd(const SignalEnd&) = delete;
  SignalEnd& operator=(const SignalEnd&) = delete;

 private:
  std::function<void()> end_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool ended_ = false;
};
