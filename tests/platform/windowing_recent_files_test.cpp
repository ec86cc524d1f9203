/*
 * Checks the list of recently used files: a new path goes to the top, a path already present is
 * ignored, and the list holds eight at most. Menu texts and command numbers both follow from an
 * entry's index. Most tests use a list of their own; one goes through the program's shared list
 * and counts what the backend is told.
 */
#include "platform/windowing/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_windowing.h"

namespace {

std::vector<std::string> items(const RecentFileList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.itemText(i));
  return texts;
}

std::string song(int n) { return "/home/user/songs/SONG" + std::to_string(n) + ".SNG"; }

TEST(RecentFileListTest, NewestFirstWithNumberedItems) {
  RecentFileList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.add(song(1)));
  EXPECT_TRUE(list.add("/home/user/midi/TUNE.MID"));
  // Index 0 is numbered 1 and has command 3801, so both numbers are the index plus a fixed base.
  EXPECT_EQ(items(list), (std::vector<std::string>{"&1  /home/user/midi/TUNE.MID", "&2  " + song(1)}));
  EXPECT_EQ(list.path(1), song(1));
  EXPECT_EQ(list.commandNumber(0), 3801);
  EXPECT_EQ(list.commandNumber(1), 3802);
}

TEST(RecentFileListTest, PathAlreadyListedChangesNothing) {
  RecentFileList list;
  list.add(song(1));
  list.add(song(2));
  list.add(song(3));
  const std::vector<std::string> before = items(list);
  EXPECT_FALSE(list.add(song(1))) << "not even moved to the top";
  EXPECT_FALSE(list.add(song(3)));
  EXPECT_EQ(items(list), before);
  EXPECT_TRUE(list.add(song(1) + "X")) << "compared exactly, not as a prefix";
  EXPECT_EQ(list.count(), 4);
}

TEST(RecentFileListTest, NinthFilePushesTheOldestOut) {
  RecentFileList list;
  for (int n = 1; n <= 9; ++n) list.add(song(n));
  std::vector<std::string> expected;
  // Nine additions leave songs 9 down to 2. Song 9 gets the number 10 - 9 = 1, song 2 gets 10 - 2
  // = 8.
  for (int n = 9; n >= 2; --n) {
    std::string item = "&";
    item += std::to_string(10 - n);
    item += "  ";
    item += song(n);
    expected.push_back(item);
  }
  EXPECT_EQ(items(list), expected);
  EXPECT_TRUE(list.add(song(1))) << "the dropped path is new again";
  EXPECT_EQ(list.count(), 8);
  EXPECT_EQ(list.path(0), song(1));
  // Song 1 came back at the top and pushed out song 2, so song 3 is now the last.
  EXPECT_EQ(list.path(7), song(3));
}

TEST(RecentFileListTest, CommandNumbersMapToPresentItemsOnly) {
  RecentFileList list;
  list.add(song(1));
  list.add(song(2));
  // With two entries only 3801 and 3802 have an index. The number below the range, the one for an
  // absent third entry and the one past eight entries all give -1.
  const std::pair<int, int> cases[] = {{3800, -1}, {3801, 0}, {3802, 1}, {3803, -1}, {3809, -1}};
  for (auto [command, index] : cases) EXPECT_EQ(list.indexOfCommand(command), index) << command;
}

TEST(RecentFileListTest, ProgramListNotifiesTheBackendOnlyOnChange) {
  struct CountingWindowing : ScriptedWindowing {
    void recentFilesChanged() override { ++changes; }
    int changes = 0;
  } windowing;
  addRecentFile(song(1));
  // The repeated path changes nothing, so the backend hears of one change, not two.
  addRecentFile(song(1));
  EXPECT_EQ(recentCount(), 1);
  EXPECT_EQ(windowing.changes, 1);
  enableRecentFiles(false);
  EXPECT_FALSE(recentFiles().enabled());
  // Switching off was the second change; switching off again is none, so the count stays at 2.
  enableRecentFiles(false);
  EXPECT_EQ(windowing.changes, 2);
  enableRecentFiles(true);
  EXPECT_TRUE(recentFiles().enabled());
}

}  // namespace

namespace {

// A long path is shortened in the menu only: the list keeps it whole, so the entry loads it.
TEST(RecentFileListTest, ALongPathIsShownShortenedAndKeptWhole) {
  const std::string deep = "/home/user/" + std::string(280, 'd') + "/My Song.SNG";
  RecentFileList list;
  list.add(deep);
  EXPECT_EQ(list.path(0), deep);
  // The first four characters are the "&1  " prefix, which does not count towards the shown
  // length.
  const std::string shown = list.itemText(0).substr(4);
  EXPECT_EQ(shown.size(), RECENT_SHOWN_CHARS);
  EXPECT_EQ(shown.substr(0, 11), "/home/user/");
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 12), "/My Song.SNG") << "the file name stays visible";

  const std::string fits(RECENT_SHOWN_CHARS, 'f');
  // A path of exactly the limit is still shown unchanged.
  EXPECT_EQ(shownPath(fits), fits);
  // Cut between whole characters: "ä" is two bytes.
  std::string wide = "/";
  // The slash makes the string 1 + 100 * 2 = 201 bytes long and puts each character's first byte
  // at an odd offset. Keeping characters whole may cost a byte, hence the check for at most the
  // limit below.
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA4";
  const std::string cut = shownPath(wide);
  EXPECT_LE(cut.size(), RECENT_SHOWN_CHARS);
  const std::size_t gap = cut.find("...");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_EQ(cut[gap - 1], '\xA4') << "the start ends with a whole character";
  EXPECT_EQ(cut[gap + 3], '\xC3') << "the end starts with one";
}

}  // namespace
