/*
 * Exercises the file functions on real files: reading, writing and seeking through integer
 * handles, the error values, and the way a new file replaces an old one. What is written after
 * fileCreate goes to the target path only when fileClose succeeds; a failed write or fileDiscard
 * leaves the old content there. FileAccessTest works on one temporary file, SafeCreateTest in a
 * directory of its own, where anything left behind shows in a listing. The last error code
 * outlives the call that set it, so clearFileError goes before a check that must not see an older
 * one.
 */
#include "platform/windowing/file_access.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

struct FileAccessTest : ::testing::Test {
  void SetUp() override {
    char name[] = "/tmp/vlm_file_XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path = name;
  }
  void TearDown() override { ::unlink(path.c_str()); }

  // The close is asserted too, since the content reaches path only there. A failed ASSERT leaves
  // this helper but not the test that called it.
  void writeWhole(const char* text) {
    int h = fileCreate(path.c_str());
    ASSERT_NE(h, FILE_ERROR);
    ASSERT_EQ(fileWrite(h, text, std::strlen(text)), static_cast<std::int64_t>(std::strlen(text)));
    ASSERT_EQ(fileClose(h), 0);
  }

  std::string path;
};

TEST_F(FileAccessTest, ReadGivesWhatIsThereThenZeroAtTheEnd) {
  writeWhole("0123456789");
  int h = fileOpen(path.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  ASSERT_NE(h, FILE_ERROR);
  char buffer[16];
  // The filler shows any byte stored beyond the ten that the file holds.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(fileRead(h, buffer, 4), 4);
  EXPECT_EQ(fileRead(h, buffer + 4, 12), 6) << "a short count at the end";
  EXPECT_EQ(std::string(buffer, 16), "0123456789######") << "nothing stored past what was read";
  EXPECT_EQ(fileRead(h, buffer, 12), 0);
  EXPECT_EQ(fileRead(h, buffer, 12), 0);
  EXPECT_EQ(fileClose(h), 0);
}

TEST_F(FileAccessTest, SeekFromEachOriginAndRefusesBeforeTheStart) {
  writeWhole("abcdefghij");
  int h = fileOpen(path.c_str(), FILE_READ);
  ASSERT_NE(h, FILE_ERROR);
  struct Case {
    std::int64_t offset;
    int origin;
    std::int64_t position;
    char next;  // the byte read there, 0 at the end
  };
  // The rows share one handle, and each starts where the read before it ended. Reading 'd' at 3
  // leaves 4, so 2 from there is 6; the end at 10 minus 10 is 0. The two refused seeks, one before
  // the start and one with an unknown origin, must not move the position: the reads after them go
  // on with 'b' at 1 and 'c' at 2.
  const Case cases[] = {
      {3, FILE_BEGIN, 3, 'd'},   {2, FILE_CURRENT, 6, 'g'},  {-1, FILE_END, 9, 'j'},
      {0, FILE_END, 10, 0},      {-10, FILE_CURRENT, 0, 'a'}, {-1, FILE_BEGIN, FILE_ERROR, 'b'},
      {0, 7, FILE_ERROR, 'c'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileSeek(h, c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
    char byte = 0;
    EXPECT_EQ(fileRead(h, &byte, 1), c.next ? 1 : 0);
    EXPECT_EQ(byte, c.next);
  }
  EXPECT_EQ(fileClose(h), 0);
}

TEST_F(FileAccessTest, CreateTruncatesAnExistingFile) {
  writeWhole("a long first content");
  // Shorter than the first content, so an end at 5 proves that nothing of the earlier 20 bytes is
  // left.
  writeWhole("short");
  int h = fileOpen(path.c_str(), FILE_READ);
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileSeek(h, 0, FILE_END), 5);
  // Zeroed and larger than the five bytes read, so the text is terminated for the string
  // comparison.
  char buffer[8] = {};
  EXPECT_EQ(fileSeek(h, 0, FILE_BEGIN), 0);
  EXPECT_EQ(fileRead(h, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "short");
  EXPECT_EQ(fileClose(h), 0);
}

TEST_F(FileAccessTest, AccessModesAreKept) {
  writeWhole("xy");
  char byte = 0;
  int reader = fileOpen(path.c_str(), FILE_READ);
  EXPECT_EQ(fileWrite(reader, "z", 1), FILE_ERROR);
  fileClose(reader);
  // The single byte goes over the 'x' at the start and the 'y' stays, which gives the "zy" read
  // below.
  int writer = fileOpen(path.c_str(), FILE_WRITE);
  EXPECT_EQ(fileRead(writer, &byte, 1), FILE_ERROR);
  EXPECT_EQ(fileWrite(writer, "z", 1), 1) << "opening for writing does not truncate";
  fileClose(writer);
  int both = fileOpen(path.c_str(), FILE_READ_WRITE);
  char two[2];
  EXPECT_EQ(fileRead(both, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "zy");
  fileClose(both);
}

TEST_F(FileAccessTest, FailuresGiveTheErrorValue) {
  const std::string missing = path + ".gone";
  EXPECT_EQ(fileOpen(missing.c_str(), FILE_READ), FILE_ERROR);
  EXPECT_EQ(fileOpen(path.c_str(), 0x03), FILE_ERROR) << "no such access mode";
  EXPECT_EQ(fileCreate("/nonexistent-dir/x.sng"), FILE_ERROR);
  char byte;
  // The value a failed open returns is itself refused as a handle, so a caller that goes on with
  // it gets an error from each of these calls.
  EXPECT_EQ(fileRead(FILE_ERROR, &byte, 1), FILE_ERROR);
  EXPECT_EQ(fileWrite(FILE_ERROR, &byte, 1), FILE_ERROR);
  EXPECT_EQ(fileSeek(FILE_ERROR, 0, FILE_BEGIN), FILE_ERROR);
  EXPECT_EQ(fileClose(FILE_ERROR), FILE_ERROR);
}

// ---- Creating a file safely ----------------------------------------------------------------------

std::string contentOf(const std::string& path) {
  // Reads through a standard stream and not through the functions under test, so that a fault
  // there cannot hide itself.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The set sorts the names, so the order readdir returns them in does not matter. A directory that
// cannot be opened gives an empty set.
std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Each test gets its own directory with an old file in it, so both the old content and any stray
// file beside it can be checked.
struct SafeCreateTest : ::testing::Test {
  void SetUp() override {
    char name[] = "/tmp/vlm_safe_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
    target = dir + "/SONG.SNG";
    // The temporary stream closes at the end of this statement, so the old content is in the file
    // before a test begins.
    std::ofstream(target, std::ios::binary) << "the old song";
  }
  void TearDown() override {
    // Removes whatever a test left, because rmdir takes only an empty directory.
    for (const std::string& n : namesIn(dir)) ::unlink((dir + "/" + n).c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir, target;
};

TEST_F(SafeCreateTest, TheNewFileTakesThePlaceOfTheOldOnlyWhenClosedWhole) {
  ::chmod(target.c_str(), 0640);
  const int h = fileCreate(target.c_str());
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileWrite(h, "the new", 7), 7);
  EXPECT_EQ(contentOf(target), "the old song") << "while it is written the old file stays";
  // Offset 4 is the 'n' of "the new". Seeking back works in the unfinished file, and the three
  // bytes turn it into "the NEW".
  EXPECT_EQ(fileSeek(h, 4, FILE_BEGIN), 4);
  EXPECT_EQ(fileWrite(h, "NEW", 3), 3);
  EXPECT_EQ(fileClose(h), 0);
  EXPECT_EQ(contentOf(target), "the NEW");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"SONG.SNG"}) << "nothing left beside it";
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits from the mode and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's permissions";
}

TEST_F(SafeCreateTest, AFailedWriteOrADiscardLeavesTheOldFileByteForByte) {
  // A file size limit makes the disk refuse the rest of the file part way, as a full disk does.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write fail with EFBIG instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  int h = fileCreate(target.c_str());
  ASSERT_NE(h, FILE_ERROR);
  // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
  // afterwards.
  struct rlimit small = old;
  small.rlim_cur = 10000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string block(8192, 'x');
  clearFileError();
  EXPECT_EQ(fileWrite(h, block.data(), block.size()), 8192);
  // Of the second block only 10000 - 8192 = 1808 bytes fit. A short count and an error value are
  // both below 8192, so either passes.
  EXPECT_LT(fileWrite(h, block.data(), block.size()), 8192) << "the limit cuts the second block";
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(fileErrorCode(), EFBIG);
  // The limit is lifted by now and this write succeeds, but the close must still remember the
  // earlier failure.
  EXPECT_EQ(fileWrite(h, "more", 4), 4) << "writing on after a failure";
  EXPECT_EQ(fileClose(h), FILE_ERROR) << "a file that was not written whole is not put in place";
  EXPECT_EQ(contentOf(target), "the old song");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"SONG.SNG"});

  h = fileCreate(target.c_str());
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileWrite(h, "abandoned", 9), 9);
  // Giving a file up on purpose counts as success, unlike the close after a failed write.
  EXPECT_EQ(fileDiscard(h), 0);
  EXPECT_EQ(contentOf(target), "the old song");
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"SONG.SNG"});
}

TEST_F(SafeCreateTest, DevicesAreWrittenInPlaceDirectoriesRefusedLinksFollowed) {
  // /dev/full: written in place, the write fails, and it stays the device it is.
  struct stat st {};
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "/dev/full is no device here";
  int h = fileCreate("/dev/full");
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileWrite(h, "x", 1), FILE_ERROR);
  EXPECT_EQ(fileErrorCode(), ENOSPC);
  // The close succeeds although the write failed: a device is written in place, so there is no new
  // file to hold back.
  EXPECT_EQ(fileClose(h), 0);
  // Looked at again because putting a new file in its place would have left a regular file under
  // this name.
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // Clears the ENOSPC left from the device, so the EISDIR below must come from the directory.
  clearFileError();
  EXPECT_EQ(fileCreate(dir.c_str()), FILE_ERROR);
  EXPECT_EQ(fileErrorCode(), EISDIR);
  EXPECT_EQ(fileOpen(dir.c_str(), FILE_READ), FILE_ERROR) << "a directory is no file to read either";
  EXPECT_EQ(fileErrorCode(), EISDIR);

  const std::string link = dir + "/LINK.SNG";
  // A relative link is resolved from the directory it lies in, so it leads to the old song.
  ASSERT_EQ(::symlink("SONG.SNG", link.c_str()), 0);
  h = fileCreate(link.c_str());
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileWrite(h, "through the link", 16), 16);
  EXPECT_EQ(fileClose(h), 0);
  // lstat examines the link itself, where stat would follow it and report the song file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(contentOf(target), "through the link");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"LINK.SNG", "SONG.SNG"}));
}

}  // namespace
