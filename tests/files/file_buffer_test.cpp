/*
 * Checks the block buffer between the program and its files against known byte patterns. The
 * buffer serves one current file: startReading or startWriting hands it a handle, and the calls
 * that follow name none, so each test opens, starts, transfers and then closes or flushes. Reads
 * and skips return 1 when complete and 0 when the file ran out, and a read fills the missing bytes
 * with zeros. Many sizes lie around FILE_BLOCK, where an error at the edge of a block would show.
 */
#include "files/file_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/windowing/file_access.h"
#include "tests/files/song_test_support.h"

namespace {

// Bytes that differ from their neighbours and from zero, so a shifted or zero-filled copy shows.
Bytes patternBytes(std::size_t n) {
  Bytes b(n);
  // The values run from 1 to 251, and that period divides no power of two, so a copy shifted by
  // 8192 bytes shows as well.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(1 + i % 251);
  return b;
}

int openForReading(const std::string& path) {
  int handle = fileOpen(path.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  EXPECT_NE(handle, FILE_ERROR);
  startReading(handle);
  return handle;
}

TEST(FileBuffer, ReadsTheFileWhateverPiecesItIsReadIn) {
  ScratchDir dir;
  const Bytes content = patternBytes(3 * FILE_BLOCK + 17);
  writeFileBytes(dir.path("f"), content);
  for (std::uint32_t piece : {1u, 6u, 4096u, 8191u, 8192u, 8193u, 30000u}) {
    SCOPED_TRACE(piece);
    int handle = openForReading(dir.path("f"));
    Bytes got(content.size());
    for (std::size_t at = 0; at < got.size(); at += piece) {
      auto n = static_cast<std::uint32_t>(std::min<std::size_t>(piece, got.size() - at));
      EXPECT_EQ(readBytes(got.data() + at, n), 1);
      // What is left counts from the caller's place in the file, not from what the buffer has
      // already fetched.
      EXPECT_EQ(fileBytesLeft(), static_cast<std::int64_t>(content.size() - at - n));
    }
    EXPECT_EQ(got, content);
    EXPECT_FALSE(fileReadShort());
    fileClose(handle);
  }
}

TEST(FileBuffer, AReadPastTheEndDeliversZerosAndCountsAsShort) {
  ScratchDir dir;
  // Sizes around the block: the end inside the first block, on its edge and in the next one.
  for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{FILE_BLOCK},
                           std::size_t{FILE_BLOCK + 5}}) {
    SCOPED_TRACE(size);
    const Bytes content = patternBytes(size);
    writeFileBytes(dir.path("f"), content);
    int handle = openForReading(dir.path("f"));
    // 0xEE marks bytes the read never touched; the ten past the end must come back as zeros.
    Bytes got(size + 10, 0xEE);
    EXPECT_EQ(readBytes(got.data(), static_cast<std::uint32_t>(got.size())), 0);
    EXPECT_TRUE(fileReadShort());
    EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(size)), content);
    EXPECT_EQ(Bytes(got.begin() + static_cast<long>(size), got.end()), Bytes(10, 0));
    // Further reads stay at the end.
    std::uint8_t more = 0xEE;
    EXPECT_EQ(readBytes(&more, 1), 0);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(fileBytesLeft(), 0);
    fileClose(handle);
  }
}

TEST(FileBuffer, SkippingCountsLikeReading) {
  ScratchDir dir;
  const Bytes content = patternBytes(FILE_BLOCK + 100);
  writeFileBytes(dir.path("f"), content);
  int handle = openForReading(dir.path("f"));
  EXPECT_EQ(skipBytes(FILE_BLOCK + 10), 1);
  std::uint8_t b = 0;
  EXPECT_EQ(readBytes(&b, 1), 1);
  EXPECT_EQ(b, content[FILE_BLOCK + 10]);
  // Of the 100 bytes behind the first block 10 were skipped and 1 was read, so 89 are left.
  EXPECT_EQ(skipBytes(90), 0);  // one byte too many
  EXPECT_TRUE(fileReadShort());
  fileClose(handle);
}

TEST(FileBuffer, WritesEveryByteInOrderAndCountsThem) {
  ScratchDir dir;
  const Bytes content = patternBytes(2 * FILE_BLOCK + 3);
  int handle = fileCreate(dir.path("f").c_str());
  ASSERT_NE(handle, FILE_ERROR);
  startWriting(handle);
  // writeBytes adds to both global counters; the different starting values show that it neither
  // resets them nor copies one to the other.
  byteCountTotal = 0;
  byteCountChunk = 100;
  // Pieces that end before, on and after the block's edge.
  std::size_t at = 0;
  // The running totals are 5, one block, one block + 1, two blocks + 2 and two blocks + 3, the
  // size of the content.
  for (std::uint32_t piece : {5u, FILE_BLOCK - 5, 1u, FILE_BLOCK + 1, 1u}) {
    EXPECT_EQ(writeBytes(content.data() + at, piece), piece);
    at += piece;
  }
  ASSERT_EQ(at, content.size());
  EXPECT_EQ(byteCountTotal, content.size());
  EXPECT_EQ(byteCountChunk, 100 + content.size());
  EXPECT_EQ(flushFile(), 1);
  EXPECT_EQ(readFileBytes(dir.path("f")), content);
}

TEST(FileBuffer, AWriteTheDiskRefusesMakesTheFlushFail) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  int handle = fileOpen("/dev/full", FILE_WRITE);
  ASSERT_NE(handle, FILE_ERROR);
  startWriting(handle);
  const Bytes content = patternBytes(FILE_BLOCK + 1);
  // The result is not checked here: a refused write has to show in the flush at the latest.
  writeBytes(content.data(), static_cast<std::uint32_t>(content.size()));
  EXPECT_EQ(flushFile(), 0);
}

}  // namespace
