/*
 * Runs programs as child processes that are signalled and reaped by id, among them an X server.
 * pid_ stays positive until a wait reaps the child and is then -1, so no signal goes to an id the
 * system may have reused. running and waitForExit both reap: once running has returned false, the
 * exit status is gone.
 */
#include "tests/support/user_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& dir, const std::string& errorFile) {
  pid_ = fork();
  if (pid_ == 0) {
    // _exit ends the forked copy without running the test program's exit handlers or flushing its
    // stdio buffers.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    if (!errorFile.empty()) {
      const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(126);
      close(fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
}

Child::~Child() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // -1 also stands for an end by signal, but pid_ is then -1 too, so only a child that outlived
  // the three seconds is killed.
  if (waitForExit(3000) == -1 && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
}

bool Child::running() {
  if (pid_ <= 0) return false;
  int status;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;  // ended and reaped: nothing to stop later
  return false;
}

int Child::waitForExit(int ms, int* signalled) {
  if (signalled) *signalled = 0;
  if (pid_ <= 0) return -1;
  for (int waited = 0; waited <= ms; waited += 20) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (signalled && WIFSIGNALED(status)) *signalled = WTERMSIG(status);
      return -1;
    }
    sleepMs(20);
  }
  return -1;
}

XvfbDisplay::XvfbDisplay() {
  // Xvfb picks a free display and writes its number once it is ready.
  int ready[2];
  if (pipe(ready) != 0) return;
  server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                                             "1024x768x24", "-nolisten", "tcp", "-noreset"});
  // While the parent holds this write end, the read loop gets no end of file if Xvfb exits without
  // writing a number.
  close(ready[1]);
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (!number.empty()) name_ = ":" + number;
}
