#include "platform/windowing/file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int ACCESS_BITS = 0x03;
}  // namespace

int fileOpen(const char* path, int mode) {
  int flags;
  switch (mode & ACCESS_BITS) {
    case FILE_READ: flags = O_RDONLY; break;
    case FILE_WRITE: flags = O_WRONLY; break;
    case FILE_READ_WRITE: flags = O_RDWR; break;
    default: return FILE_ERROR;
  }
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? FILE_ERROR : fd;
}

int fileCreate(const char* path) {
  int fd;
  do fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? FILE_ERROR : fd;
}

std::int64_t fileRead(int handle, void* buffer, std::size_t n) {
  auto* at = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  // A pipe or a signal may deliver less than asked before the end; only 0 means the end.
  while (done < n) {
    ssize_t got = ::read(handle, at + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : FILE_ERROR;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t fileWrite(int handle, const void* buffer, std::size_t n) {
  const auto* at = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(handle, at + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : FILE_ERROR;
    }
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t fileSeek(int handle, std::int64_t offset, int origin) {
  int whence;
  switch (origin) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return FILE_ERROR;
  }
  off_t at = ::lseek(handle, static_cast<off_t>(offset), whence);
  return at < 0 ? FILE_ERROR : static_cast<std::int64_t>(at);
}

int fileClose(int handle) {
  if (handle < 0) return FILE_ERROR;
  // After EINTR the descriptor is already gone on Linux; closing again could hit another file.
  return ::close(handle) == 0 || errno == EINTR ? 0 : FILE_ERROR;
}
