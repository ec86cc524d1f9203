#include "platform/windowing/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {
constexpr int ACCESS_BITS = 0x03;
int lastError = 0;

int failed() {
  lastError = errno;
  return FILE_ERROR;
}

// A file being created: the new file written beside its target, renamed over it at the close.
struct Created {
  int handle = FILE_ERROR;
  bool broken = false;  // a write or seek failed: the file is not put in place
  std::string temporary;
  std::string target;
};
std::array<Created, 8> created;  // the program writes one file at a time; a few to spare

Created* createdFile(int handle) {
  if (handle < 0) return nullptr;
  for (Created& c : created)
    if (c.handle == handle) return &c;
  return nullptr;
}

void markFailed(int handle) {
  if (Created* c = createdFile(handle)) c->broken = true;
}

int openInPlace(const char* path) {
  int fd;
  do fd = ::open(path, O_WRONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd < 0 ? failed() : fd;
}

// The permission bits a file created anew gets: everyone's read and write, less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes sure the rename reached the disk too; a failure here loses nothing, the file is in place.
void syncDirectory(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Closes a created file: puts it in place when `keep` and all went well, else removes it.
int finishCreated(Created& c, bool keep) {
  bool ok = keep && !c.broken;
  auto fail = [&ok] {
    failed();
    ok = false;
  };
  // A full disk may show only now, when the last blocks are written out.
  if (ok && ::fsync(c.handle) != 0) fail();
  if (::close(c.handle) != 0 && errno != EINTR && ok) fail();
  if (ok && ::rename(c.temporary.c_str(), c.target.c_str()) != 0) fail();
  if (ok) syncDirectory(c.target);
  else ::unlink(c.temporary.c_str());
  c = Created{};
  // A discard asked for has done its job; a file that was to be put in place and is not has failed.
  return ok || !keep ? 0 : FILE_ERROR;
}
}  // namespace

int fileErrorCode() { return lastError; }
void clearFileError() { lastError = 0; }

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
  if (fd < 0) return failed();
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return failed();
  }
  return fd;
}

int fileCreate(const char* path) {
  std::string target = path;
  struct stat st {};
  const bool exists = ::stat(path, &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return failed();
    }
    if (!S_ISREG(st.st_mode)) return openInPlace(path);
    // Opening the file for writing would refuse it; replacing it must not get round that.
    if (::access(path, W_OK) != 0) return failed();
    if (char* real = ::realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  } else if (errno != ENOENT) {
    return failed();
  }
  Created* slot = nullptr;
  for (Created& c : created)
    if (c.handle == FILE_ERROR && !slot) slot = &c;
  if (!slot) {
    errno = EMFILE;
    return failed();
  }
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // Hidden, and named after the file it will become, for whoever finds it after a crash.
  std::string temporary = directory + "." + name + ".XXXXXX";
  int fd;
  do fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed();
  // The replacement keeps the old file's permissions (and owner, where that may be given).
  if (exists) {
    ::fchmod(fd, st.st_mode & 07777);
    if (::geteuid() == 0) (void)::fchown(fd, st.st_uid, st.st_gid);
  } else {
    ::fchmod(fd, newFileMode());
  }
  *slot = {fd, false, std::move(temporary), std::move(target)};
  return fd;
}

int fileDiscard(int handle) {
  if (Created* c = createdFile(handle)) return finishCreated(*c, false);
  return fileClose(handle);
}

std::int64_t fileRead(int handle, void* buffer, std::size_t n) {
  auto* at = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  // A pipe or a signal may deliver less than asked before the end; only 0 means the end.
  while (done < n) {
    ssize_t got = ::read(handle, at + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      failed();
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
      failed();
      markFailed(handle);
      return done > 0 ? static_cast<std::int64_t>(done) : FILE_ERROR;
    }
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  if (done < n) markFailed(handle);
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
  if (at < 0) markFailed(handle);
  return at < 0 ? failed() : static_cast<std::int64_t>(at);
}

int fileClose(int handle) {
  if (handle < 0) return FILE_ERROR;
  if (Created* c = createdFile(handle)) return finishCreated(*c, true);
  // After EINTR the descriptor is already gone on Linux; closing again could hit another file.
  return ::close(handle) == 0 || errno == EINTR ? 0 : failed();
}
