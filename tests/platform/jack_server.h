// A JACK server of the test's own: jackd with the dummy driver in synchronous mode, under a name
// no other test uses, started at construction and stopped (by its process id) at destruction.
#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <string>

// ThreadSanitizer slows every thread several times over: the tests still play everything through
// JACK there, but judge timing only in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool TIMING_JUDGED = false;
#else
constexpr bool TIMING_JUDGED = true;
#endif

class JackServer {
 public:
  JackServer(unsigned sampleRate, unsigned period);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // True once the server answers clients.
  bool running() const { return running_; }
  const std::string& name() const { return name_; }
  // A client of this server (nullptr on failure); the caller closes it.
  jack_client_t* openClient(const char* clientName) const;
  // Stops the server's process (SIGSTOP) or lets it go on (SIGCONT): a server stalled as a
  // loaded machine stalls it, for as long as the test likes.
  void stall(bool stalled) const;

 private:
  std::string name_;
  pid_t pid_ = -1;
  bool running_ = false;
};
