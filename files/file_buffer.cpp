#include "files/file_buffer.h"

#include <cstring>

#include "platform/windowing/file_access.h"

std::uint8_t fileBuffer[FILE_BUFFER_BYTES];
int fileHandle = FILE_ERROR;
std::uint32_t filePos = FILE_BLOCK;
std::uint32_t byteCountTotal = 0;
std::uint32_t byteCountChunk = 0;

namespace {

// Bytes of the block that hold file data since the last refill; less than the block once the
// file has ended.
std::uint32_t blockFill = FILE_BLOCK;
bool readShort = false;
bool writeFailed = false;
FileReadProgress readProgress = nullptr;
std::int64_t readTotal = 0;

void refill() {
  std::int64_t got = fileRead(fileHandle, fileBuffer, FILE_BLOCK);
  blockFill = got > 0 ? static_cast<std::uint32_t>(got) : 0;
  filePos = 0;
  if (readProgress) {
    const std::int64_t done = fileSeek(fileHandle, 0, FILE_CURRENT);
    if (done != FILE_ERROR) readProgress(done, readTotal);
  }
}

}  // namespace

void setFileReadProgress(FileReadProgress progress) { readProgress = progress; }

void startReading(int handle) {
  if (readProgress) {
    const std::int64_t here = fileSeek(handle, 0, FILE_CURRENT);
    readTotal = fileSeek(handle, 0, FILE_END);
    fileSeek(handle, here, FILE_BEGIN);
  }
  fileHandle = handle;
  filePos = FILE_BLOCK;
  blockFill = FILE_BLOCK;
  readShort = false;
}

int readBytes(void* dst, std::uint32_t n) {
  auto* to = static_cast<std::uint8_t*>(dst);
  while (n > 0) {
    if (filePos == FILE_BLOCK) refill();
    if (filePos >= blockFill) {
      // The file has ended: what is left of the request reads as zeros.
      if (to) std::memset(to, 0, n);
      readShort = true;
      return 0;
    }
    std::uint32_t take = blockFill - filePos;
    if (take > n) take = n;
    if (to) {
      std::memcpy(to, fileBuffer + filePos, take);
      to += take;
    }
    filePos += take;
    n -= take;
  }
  return 1;
}

int skipBytes(std::uint32_t n) { return readBytes(nullptr, n); }

bool fileReadShort() { return readShort; }

std::int64_t fileBytesLeft() {
  std::int64_t inBlock = filePos < blockFill ? blockFill - filePos : 0;
  // Once the file has ended nothing more follows, whatever the system would say now.
  if (readShort || (filePos != FILE_BLOCK && blockFill < FILE_BLOCK)) return inBlock;
  std::int64_t here = fileSeek(fileHandle, 0, FILE_CURRENT);
  std::int64_t end = fileSeek(fileHandle, 0, FILE_END);
  if (here == FILE_ERROR || end == FILE_ERROR) return inBlock;
  fileSeek(fileHandle, here, FILE_BEGIN);
  return inBlock + (end > here ? end - here : 0);
}

void startWriting(int handle) {
  fileHandle = handle;
  filePos = 0;
  writeFailed = false;
}

std::uint32_t writeBytes(const void* src, std::uint32_t n) {
  const auto* from = static_cast<const std::uint8_t*>(src);
  std::uint32_t left = n;
  while (left > 0) {
    std::uint32_t take = FILE_BLOCK - filePos;
    if (take > left) take = left;
    std::memcpy(fileBuffer + filePos, from, take);
    from += take;
    filePos += take;
    left -= take;
    if (filePos == FILE_BLOCK) {
      if (fileWrite(fileHandle, fileBuffer, FILE_BLOCK) != FILE_BLOCK) writeFailed = true;
      filePos = 0;
    }
  }
  byteCountTotal += n;
  byteCountChunk += n;
  return n;
}

int flushFile() {
  if (filePos > 0 && fileWrite(fileHandle, fileBuffer, filePos) != filePos) writeFailed = true;
  filePos = 0;
  // A file that was not written whole is not put in place of the one that was there.
  if ((writeFailed ? fileDiscard(fileHandle) : fileClose(fileHandle)) != 0) writeFailed = true;
  fileHandle = FILE_ERROR;
  return writeFailed ? 0 : 1;
}
