#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windowing/cursor.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/window_title.h"
#include "tests/support/scripted_windowing.h"

namespace {

std::vector<std::string> filterLines(std::span<const FileFilter> filters) {
  std::vector<std::string> lines;
  for (const FileFilter& f : filters)
    lines.push_back(std::string(f.description) + " | " + std::string(f.pattern));
  return lines;
}

TEST(FileDialogTest, EachTypeShowsItsFiltersInTheDialog) {
  const std::vector<std::vector<std::string>> expected = {
      {"Song Files (*.SNG) | *.sng", "All Files (*.*) | *.*"},
      {"MIDI Files (*.MID) | *.mid", "KARAOKE Files (*.KAR) | *.kar", "All Files (*.*) | *.*"},
      {"MIDI Files (*.MID) | *.mid", "All Files (*.*) | *.*"},
      {"Pattern Files (*.PAT) | *.pat", "All Files (*.*) | *.*"},
      {"Track Files (*.TRK) | *.trk", "All Files (*.*) | *.*"},
  };
  const char* extensions[] = {"SNG", "MID", "MID", "PAT", "TRK"};
  ScriptedWindowing windowing;
  char path[80] = "";
  char title[14] = "";
  for (int type = 0; type < FILE_DIALOG_TYPES; ++type) {
    EXPECT_TRUE(setFileDialogExtension(type, extensions[type]));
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
  setFileDialogExtension(3, "PAT");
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
  char path[80] = "UNTITLED.SNG";
  char title[14] = "";
  windowing.expectSaveDialog(std::nullopt);
  chooseSaveFile("/home/user/songs/", path, title);
  setRememberPaths(false);
  windowing.expectSaveDialog(std::nullopt);
  chooseSaveFile("/home/user/songs/", path, title);
  ASSERT_EQ(windowing.dialogsShown().size(), 2u);
  EXPECT_EQ(windowing.dialogsShown()[0].initialDirectory, "/home/user/songs/");
  EXPECT_EQ(windowing.dialogsShown()[1].initialDirectory, "") << "the current directory";
  EXPECT_EQ(windowing.dialogsShown()[1].proposedName, "UNTITLED.SNG");
}

TEST(FileDialogTest, ChosenPathMustFitItsBufferWhileTheTitleIsCut) {
  ScriptedWindowing windowing;
  char path[24] = "";
  char title[14] = "";
  const std::string fits = "/a/b/LONGER_NAME.SNG";  // 20 characters
  windowing.expectOpenDialog(fits);
  EXPECT_TRUE(chooseOpenFile("", path, title));
  EXPECT_EQ(std::string(path), fits);
  EXPECT_EQ(std::string(title), "LONGER_NAME.S");

  windowing.expectOpenDialog("/a/b/c/d/e/f/g/h/SONG.SNG");  // 24 characters: no room for the zero
  windowing.expectBox("File path too long!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_FALSE(chooseOpenFile("", path, title));
  EXPECT_EQ(std::string(path), fits) << "nothing cut into the buffer";
  EXPECT_EQ(std::string(title), "LONGER_NAME.S");

  windowing.expectOpenDialog("SONG.SNG");
  EXPECT_TRUE(chooseOpenFile("", path, title));
  EXPECT_STREQ(title, "SONG.SNG") << "a bare name is its own title";
}

TEST(FileDialogTest, RememberDirKeepsTheDirectoryWithItsSlash) {
  struct Case {
    const char* path;
    const char* directory;
  };
  const Case cases[] = {
      {"/home/user/songs/SONG.SNG", "/home/user/songs/"},
      {"/SONG.SNG", "/"},
      {"SONG.SNG", ""},
      {"/home/user/songs/", "/home/user/songs/"},
  };
  for (const Case& c : cases) {
    char directory[160] = "/old/";
    rememberDir(directory, c.path);
    EXPECT_STREQ(directory, c.directory) << c.path;
  }
  char small[8] = "/old/";
  rememberDir(small, "/home/user/SONG.SNG");
  EXPECT_STREQ(small, "/old/") << "a directory that does not fit changes nothing";
}

TEST(WindowTitleTest, ProgramTitleAndNameCutTo49Characters) {
  ScriptedWindowing windowing;
  EXPECT_EQ(windowTitle(), "Velmora");
  struct Case {
    std::string name;
    std::string title;
  };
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
  EXPECT_EQ(windowing.cursorsShown(), (std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}));
}

}  // namespace
