/*
 * Checks what the file dialogs, the window title and the cursor hand to the windowing backend and
 * what they remember themselves. A ScriptedWindowing plays the screen: a test scripts the outcome
 * of each dialog or box before the call that opens it, then reads back the recorded requests,
 * titles or cursors. The dialog type, the title and the cursor are kept behind free functions, and
 * several tests check their defaults right after creating the ScriptedWindowing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windowing/cursor.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/window_title.h"
#include "tests/support/scripted_windowing.h"

namespace {

// Flattens each filter to one "description | pattern" string, so that whole lists compare by value
// and a mismatch prints readably.
std::vector<std::string> filterLines(std::span<const FileFilter> filters) {
  std::vector<std::string> lines;
  for (const FileFilter& f : filters)
    lines.push_back(std::string(f.description) + " | " + std::string(f.pattern));
  return lines;
}

TEST(FileDialogTest, EachTypeShowsItsFiltersInTheDialog) {
  // Indexed by dialog type, like the extensions below. Types 1 and 2 share the extension MID but
  // only type 1 offers KARAOKE files, so the filters must follow the type and not the extension.
  const std::vector<std::vector<std::string>> expected = {
      {"Song Files (*.SNG) | *.sng", "All Files (*.*) | *.*"},
      {"MIDI Files (*.MID) | *.mid", "KARAOKE Files (*.KAR) | *.kar", "All Files (*.*) | *.*"},
      {"MIDI Files (*.MID) | *.mid", "All Files (*.*) | *.*"},
      {"Pattern Files (*.PAT) | *.pat", "All Files (*.*) | *.*"},
      {"Track Files (*.TRK) | *.trk", "All Files (*.*) | *.*"},
  };
  const char* extensions[] = {"SNG", "MID", "MID", "PAT", "TRK"};
  ScriptedWindowing windowing;
  std::string path, title;
  for (int type = 0; type < FILE_DIALOG_TYPES; ++type) {
    EXPECT_TRUE(setFileDialogExtension(type, extensions[type]));
    // An empty optional scripts a cancel; only the request that was shown matters here.
    windowing.expectOpenDialog(std::nullopt);
    chooseOpenFile("", path, title);
    const FileDialogRequest& shown = windowing.dialogsShown().back();
    EXPECT_EQ(shown.fileType, type);
    EXPECT_EQ(shown.defaultExtension, extensions[type]);
    EXPECT_EQ(filterLines(shown.filters), expected[type]) << "type " << type;
  }
}

TEST(FileDialogTest, UnknownTypeIsReportedAndChangesNothing) {
  ScriptedWindowing windowing;
  EXPECT_EQ(fileDialogType(), 0);
  EXPECT_EQ(fileDialogDefaultExtension(), "sng");
  // A type other than the default 0, so that keeping 3 and "PAT" can be told from falling back to
  // 0 and "sng".
  setFileDialogExtension(3, "PAT");
  // Just below the valid range of 0 to 4, just above it, and far outside.
  for (int type : {-1, 5, 1000}) {
    windowing.expectBox("Error in set_file_dialog_extension()!", BoxIcon::Exclamation, BoxButtons::Ok,
                        BoxAnswer::Ok);
    EXPECT_FALSE(setFileDialogExtension(type, "XYZ"));
    EXPECT_EQ(fileDialogType(), 3);
    EXPECT_EQ(fileDialogDefaultExtension(), "PAT");
    EXPECT_TRUE(fileDialogFilters(type).empty());
  }
}

TEST(FileDialogTest, InitialDirectoryOnlyWhilePathsAreRemembered) {
  ScriptedWindowing windowing;
  std::string path = "UNTITLED.SNG", title;
  windowing.expectSaveDialog(std::nullopt);
  // The cancel leaves path as it was, so the second dialog proposes the same name and differs only
  // in its directory.
  chooseSaveFile("/home/user/songs/", path, title);
  setRememberPaths(false);
  windowing.expectSaveDialog(std::nullopt);
  chooseSaveFile("/home/user/songs/", path, title);
  ASSERT_EQ(windowing.dialogsShown().size(), 2u);
  EXPECT_EQ(windowing.dialogsShown()[0].initialDirectory, "/home/user/songs/");
  EXPECT_EQ(windowing.dialogsShown()[1].initialDirectory, "") << "the current directory";
  EXPECT_EQ(windowing.dialogsShown()[1].proposedName, "UNTITLED.SNG");
}

TEST(FileDialogTest, AChosenPathOfAnyLengthIsKeptWholeWithItsTitle) {
  ScriptedWindowing windowing;
  std::string path = "PROPOSED.SNG", title = "before";
  // 9 + 300 + 1 + 204 = 514 characters, with a file name of 204, so a short fixed buffer anywhere
  // on the way would cut it.
  const std::string deep = "/home/me/" + std::string(300, 'd') + "/" + std::string(200, 'n') + ".SNG";
  windowing.expectOpenDialog(deep);
  EXPECT_TRUE(chooseOpenFile("", path, title));
  EXPECT_EQ(path, deep);
  EXPECT_EQ(title, std::string(200, 'n') + ".SNG");

  windowing.expectOpenDialog(std::nullopt);
  EXPECT_FALSE(chooseOpenFile("", path, title));
  EXPECT_EQ(path, deep) << "a cancel leaves both as they were";
  EXPECT_EQ(title, std::string(200, 'n') + ".SNG");

  // The length is given because a string made from the bare literal would end at the first zero
  // and name /a/b.
  windowing.expectOpenDialog(std::string("/a/b\0c.SNG", 11));
  EXPECT_FALSE(chooseOpenFile("", path, title)) << "a zero inside names no file";
  EXPECT_EQ(path, deep);

  windowing.expectOpenDialog("SONG.SNG");
  EXPECT_TRUE(chooseOpenFile("", path, title));
  EXPECT_EQ(title, "SONG.SNG") << "a bare name is its own title";
}

// The directory is everything up to and including the last slash, so a path that ends in a slash
// is kept whole.
TEST(FileDialogTest, RememberDirKeepsTheDirectoryWithItsSlash) {
  const std::string deep = "/home/me/" + std::string(300, 'd') + "/";
  struct Case {
    std::string path;
    std::string directory;
  };
  const Case cases[] = {
      {"/home/user/songs/SONG.SNG", "/home/user/songs/"},
      {"/SONG.SNG", "/"},
      {"SONG.SNG", ""},
      {"/home/user/songs/", "/home/user/songs/"},
      {deep + "SONG.SNG", deep},
  };
  for (const Case& c : cases) {
    // Starts filled, so that a bare file name has to empty it and not merely leave it alone.
    std::string directory = "/old/";
    rememberDir(directory, c.path);
    EXPECT_EQ(directory, c.directory) << c.path;
  }
}

TEST(WindowTitleTest, ProgramTitleAndNameCutTo49Characters) {
  ScriptedWindowing windowing;
  EXPECT_EQ(windowTitle(), "Velmora");
  struct Case {
    std::string name;
    std::string title;
  };
  // "Velmora - " takes 10 of the 49 characters, which leaves 39 for the name. In the last case 38
  // bytes fit but the two-byte character would end at byte 50, so both its bytes are dropped and
  // the title has 48.
  const std::string name39(39, 'n');
  const Case cases[] = {
      {"UNTITLED.SNG", "Velmora - UNTITLED.SNG"},
      {name39, "Velmora - " + name39},
      {name39 + "xyz", "Velmora - " + name39},
      // A two-byte character straddling the limit goes whole.
      {std::string(38, 'n') + "\xC3\xA9", "Velmora - " + std::string(38, 'n')},
  };
  for (const Case& c : cases) {
    setWindowTitle(c.name);
    EXPECT_EQ(windowTitle(), c.title);
    // size() counts bytes, so the limit is one of bytes and not of visible characters.
    EXPECT_LE(windowTitle().size(), WINDOW_TITLE_MAX);
    EXPECT_EQ(windowing.titlesShown().back(), c.title) << "the backend shows the same caption";
  }
}

TEST(CursorTest, WaitAndArrowAreKeptAndShown) {
  ScriptedWindowing windowing;
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
  setWaitCursor();
  EXPECT_EQ(currentCursor(), CursorShape::Wait);
  setArrowCursor();
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
  // The arrow at the start is a default that was never sent to the backend, so just the two
  // changes are recorded.
  EXPECT_EQ(windowing.cursorsShown(), (std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}));
}

}  // namespace
