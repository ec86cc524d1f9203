#include "tests/platform/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<int> serversMade{0};
void silent(const char*) {}
}  // namespace

JackServer::JackServer(unsigned sampleRate, unsigned period)
    : name_("vlmtest-" + std::to_string(getpid()) + "-" + std::to_string(serversMade.fetch_add(1))) {
  jack_set_error_function(silent);
  jack_set_info_function(silent);
  const std::string rate = std::to_string(sampleRate);
  const std::string frames = std::to_string(period);
  pid_ = fork();
  if (pid_ == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // Synchronous mode: each cycle waits for every client, so a loaded machine makes cycles late
    // instead of dropping a client's output (the long timeout keeps a slow client in the graph).
    execlp("jackd", "jackd", "-n", name_.c_str(), "--no-realtime", "--sync", "--timeout", "10000", "-d", "dummy",
           "-r", rate.c_str(), "-p", frames.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) return;
  // Wait until it answers, or has died, for at most 20 seconds.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (jack_client_t* probe = openClient("vlmtest-probe")) {
      jack_client_close(probe);
      running_ = true;
      return;
    }
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void JackServer::stall(bool stalled) const {
  if (pid_ > 0) kill(pid_, stalled ? SIGSTOP : SIGCONT);
}

JackServer::~JackServer() {
  stall(false);
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int attempt = 0; attempt < 250; ++attempt) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
}

jack_client_t* JackServer::openClient(const char* clientName) const {
  jack_status_t status;
  return jack_client_open(clientName, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                          name_.c_str());
}
