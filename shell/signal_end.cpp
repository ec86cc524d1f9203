#include "shell/signal_end.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
int wakePipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code the signal interrupted.
void onEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (write(wakePipe[1], &byte, 1) < 0) {
    // The pipe is full: a byte is already waiting, which is all the loop needs.
  }
  errno = saved;
}

}  // namespace

SignalEnd::SignalEnd(std::function<void()> end) : end_(std::move(end)) {
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return;  // the signals keep their default: the program still ends, only not in order
  }
  notifier_ = std::make_unique<QSocketNotifier>(wakePipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
    if (ended_) return;
    ended_ = true;
    end_();
  });
  struct sigaction action = {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : END_SIGNALS) sigaction(signal, &action, nullptr);
}

SignalEnd::~SignalEnd() {
  if (wakePipe[0] < 0) return;
  for (int signal : END_SIGNALS) std::signal(signal, SIG_DFL);
  notifier_.reset();
  close(wakePipe[0]);
  close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}
