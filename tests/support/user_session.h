// What a user-level test runs its programs with: a child process ended by its id, and an X server
// of the test's own (Xvfb on a display it picks itself).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// A process the test started (in `dir` when given, its standard error into `errorFile` when
// given), ended with SIGTERM and then SIGKILL by its id unless it has ended by itself.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const std::string& dir = {}, const std::string& errorFile = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Waits at most `ms` milliseconds for the process to end; its exit status, or -1 when it is
  // still running or was ended by a signal (`signalled` then holds the signal).
  int waitForExit(int ms, int* signalled = nullptr);

 private:
  pid_t pid_ = -1;
};

// Xvfb on a free display (1024x768, 24 bits), running from construction to destruction.
class XvfbDisplay {
 public:
  XvfbDisplay();
  // ":N", empty when Xvfb did not start.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<Child> server_;
};
