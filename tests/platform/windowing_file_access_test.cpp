#include "platform/windowing/file_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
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
  writeWhole("short");
  int h = fileOpen(path.c_str(), FILE_READ);
  ASSERT_NE(h, FILE_ERROR);
  EXPECT_EQ(fileSeek(h, 0, FILE_END), 5);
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
  EXPECT_EQ(fileRead(FILE_ERROR, &byte, 1), FILE_ERROR);
  EXPECT_EQ(fileWrite(FILE_ERROR, &byte, 1), FILE_ERROR);
  EXPECT_EQ(fileSeek(FILE_ERROR, 0, FILE_BEGIN), FILE_ERROR);
  EXPECT_EQ(fileClose(FILE_ERROR), FILE_ERROR);
}

}  // namespace
