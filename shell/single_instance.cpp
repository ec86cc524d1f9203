/*
 * Keeps a second program from running beside the first through an exclusive flock, which lasts as
 * long as the descriptor in lockFd stays open.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int lockFd = -1;
std::string overridePath;

std::string lockPath() {
  if (!overridePath.empty()) return overridePath;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != 0)
    return std::string(runtime) + "/velmora.lock";
  return "/tmp/velmora-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

bool acquireInstanceLock() {
  if (lockFd >= 0) return true;
  const int fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file to hold, nothing can tell two programs apart: let this one run.
  if (fd < 0) return true;
  // LOCK_NB returns at once where the lock is taken, instead of waiting for its holder to end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

void releaseInstanceLock() {
  if (lockFd < 0) return;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  lockFd = -1;
}

// Takes effect at the next acquire that opens the file; null or empty restores the default.
void setInstanceLockPath(const char* path) { overridePath = path ? path : ""; }
