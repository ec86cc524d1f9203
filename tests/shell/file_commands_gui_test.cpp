// The File menu's load and save commands on the real window: songs through Ctrl+O and Ctrl+S,
// the recent-file entries they fill and load from, MIDI files, patterns and tracks, and the
// recording guard.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "files/pattern_file.h"
#include "model/song_records.h"
#include "tests/shell/shell_gui_fixture.h"
#include "tests/support/chain_builder.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"

namespace {

// The tests here queue their steps first and then call run(), so the code inside a step executes
// later than the lines around it. Answers to boxes and dialogs are scripted before the key or menu
// item that brings them up, and endWithNo() is queued last so that the window closes and run()
// returns.
class FileCommandsGui : public ShellGui {
 protected:
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // The texts of the recent-file entries of the File menu, top first.
  // The scripted backend answers in place of the Qt backend, which would pass the list's changes
  // on to the window's menu: they are passed on here.
  void refreshRecentEntries() { window->recentFilesChanged(); }
  // Entries the menu does not have are skipped, so the result is as long as the list shown and may
  // be empty. Comparing the whole vector therefore checks the number of entries as well as their
  // order.
  std::vector<std::string> recentEntries() {
    refreshRecentEntries();
    std::vector<std::string> texts;
    for (int command = 3801; command <= 3808; ++command)
      if (QAction* a = window->menus().item(command)) texts.push_back(a->text().toStdString());
    return texts;
  }
  // Refreshes first, since a recent-file item may have been added or moved since the menu was last
  // updated. The ASSERT leaves only this helper when the item is missing; the calling step goes
  // on.
  void trigger(int command) {
    refreshRecentEntries();
    QAction* a = window->menus().item(command);
    ASSERT_NE(a, nullptr) << command;
    a->trigger();
  }
  void expectQuestion(const char* text, BoxButtons buttons, BoxAnswer answer) {
    windowing.expectBox(text, BoxIcon::Question, buttons, answer);
  }
  // The box is scripted before close() because the question is asked while close() is running.
  void endWithNo() {
    step([this] {
      windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
      window->close();
      return true;
    });
  }
};

void writeTune(const std::string& file) {
  // The track length of 12 covers exactly the three events of four bytes each, so adding or
  // removing an event means changing it too. The delta 0x60 is 96 ticks, one quarter at the
  // division of 96 given in the header.
  const unsigned char tune[] = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // format 0, one track, 96 per quarter
      'M', 'T', 'r', 'k', 0, 0, 0, 12,                    //
      0x00, 0x90, 60, 100,                                // note on at 0
      0x60, 0x80, 60, 64,                                 // note off a quarter later
      0x00, 0xFF, 0x2F, 0x00,                             // end of track
  };
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(tune, 1, sizeof tune, f);
  std::fclose(f);
}

TEST_F(FileCommandsGui, SavedSongsFillTheRecentEntriesNewestFirstAndTheNinthDropsTheOldest) {
  passAboutBox();
  step([&] {
    // Nine saves for a list of eight: the ninth is the one that pushes SONG1 out.
    for (int n = 1; n <= 9; ++n) {
      windowing.expectSaveDialog(path("SONG" + std::to_string(n) + ".SNG"));
      pressKey(Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(windowTitle(), "Velmora - SONG9.SNG");
    EXPECT_EQ(songFileName, "SONG9.SNG");
    std::vector<std::string> expected;
    // Builds the labels from the top down: n = 9 gives "&1  " and SONG9, n = 2 gives "&8  " and
    // SONG2. The ampersand makes the digit the key that picks the entry in the open menu.
    for (int n = 9; n >= 2; --n) expected.push_back("&" + std::to_string(10 - n) + "  " + path("SONG" + std::to_string(n) + ".SNG"));
    EXPECT_EQ(recentEntries(), expected) << "eight entries; the first song dropped out";
    // Saving under a name the list holds leaves the list as it is.
    windowing.expectSaveDialog(path("SONG5.SNG"));
    pressKey(Qt::Key_S, Qt::ControlModifier);
    // SONG5 stands fifth in the list and stays there; saving it again does not move it to the top.
    EXPECT_EQ(recentEntries(), expected);
    EXPECT_EQ(windowTitle(), "Velmora - SONG5.SNG");
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

TEST_F(FileCommandsGui, CtrlOLoadsASongAndTheRecentEntriesLoadAgainAfterTheirQuestion) {
  writeTune(path("tune.mid"));
  passAboutBox();
  step([&] {
    songSettings().songTempo = 8800;
    windowing.expectSaveDialog(path("first.SNG"));
    pressKey(Qt::Key_S, Qt::ControlModifier);
    // Changes the tempo after saving, so that 8800 can come back only from the file. The same
    // trick is repeated before the recent entry is tried.
    songSettings().songTempo = 12000;

    windowing.expectOpenDialog(path("first.SNG"));
    pressKey(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(songSettings().songTempo, 8800) << "the song was loaded";
    EXPECT_EQ(windowTitle(), "Velmora - first.SNG");
    EXPECT_EQ(sharedLoad(&engineState().tickPos), 3072) << "at the start";

    // A recent song asks first; Cancel does nothing more.
    songSettings().songTempo = 12000;
    expectQuestion("Loading will erase old song!", BoxButtons::OkCancel, BoxAnswer::Cancel);
    trigger(3801);
    // The value still being 12000 shows that Cancel left the song alone; the same entry answered
    // with Ok then brings 8800 back.
    EXPECT_EQ(songSettings().songTempo, 12000);
    expectQuestion("Loading will erase old song!", BoxButtons::OkCancel, BoxAnswer::Ok);
    trigger(3801);
    EXPECT_EQ(songSettings().songTempo, 8800);
    EXPECT_EQ(windowTitle(), "Velmora - first.SNG");
    EXPECT_EQ(songFileName, "first.SNG");
    return true;
  });
  step([&] {
    // A MIDI file entry goes through the three questions: keep the song, load new tempo and
    // signature data, keep the old ones.
    addRecentFile(path("tune.mid"));
    expectQuestion("Erase old song before loading MIDI file?", BoxButtons::YesNo, BoxAnswer::No);
    expectQuestion("Do you want to load new tempo and signature data?", BoxButtons::YesNo, BoxAnswer::Yes);
    expectQuestion("Do you want to keep old tempo and signature info?", BoxButtons::YesNo, BoxAnswer::Yes);
    trigger(3801);
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(windowTitle(), "Velmora - tune.mid");
    // The title shows the MIDI file's own name, but the song's file name gets the ending .SNG, so
    // the two differ after such a load.
    EXPECT_EQ(songFileName, "tune.SNG");
    EXPECT_EQ(songSettings().songTempo, 8800) << "the old song stayed";
    // The unary plus turns the field into a plain value, so EXPECT_EQ refers to a temporary and
    // not to the field inside the record.
    EXPECT_EQ(+trackRecord(engineState().currentPattern, 0).hasData, 1) << "the tune went into a free track";

    // An entry whose file is gone.
    std::remove(path("first.SNG").c_str());
    windowing.expectBox("File not found!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    // The song slid from 3801 to 3802 when the tune was put on top of the list.
    trigger(3802);
    EXPECT_TRUE(windowing.allConsumed());
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

TEST_F(FileCommandsGui, PatternAndTrackCommandsWorkOnTheCurrentPatternAndTrack) {
  passAboutBox();
  step([&] {
    EngineState& s = engineState();
    s.currentPattern = 3;
    s.currentTrack = 2;
    // Pattern 3, track 2 is what both save commands write out, and it is also what makes the two
    // loads below refuse: the current track and the current pattern already hold data.
    installTrack(3, 2, {noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
    windowing.expectSaveDialog(path("t.trk"));
    trigger(1110);
    windowing.expectSaveDialog(path("p.pat"));
    trigger(1108);
    // No open dialog is scripted for these two loads, because the refusal comes before a file is
    // asked for.
    windowing.expectBox(MSG_TRACK_NOT_EMPTY, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    trigger(1109);
    windowing.expectBox(MSG_PATTERN_NOT_EMPTY, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    trigger(1107);

    // Track 7 of the same pattern is still empty, so the load that was just refused now goes
    // ahead, and the copy can be compared with the track it was saved from.
    s.currentTrack = 7;
    windowing.expectOpenDialog(path("t.trk"));
    trigger(1109);
    EXPECT_EQ(+trackRecord(3, 7).hasData, 1);
    EXPECT_EQ(decodeChain(trackRecord(3, 7).firstEvent), decodeChain(trackRecord(3, 2).firstEvent));
    s.currentPattern = 9;
    windowing.expectOpenDialog(path("p.pat"));
    trigger(1107);
    EXPECT_EQ(+trackRecord(9, 2).hasData, 1);
    EXPECT_EQ(+trackRecord(9, 7).hasData, 0) << "the pattern was saved before track 8 was loaded";
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(windowTitle(), "Velmora - UNTITLED.SNG") << "pattern and track files leave the title";
    EXPECT_EQ(recentCount(), 0);
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

TEST_F(FileCommandsGui, WhileRecordingEveryFileCommandIsRefused) {
  // Puts one entry in the list so that item 3801 exists for trigger() to find. The file need not
  // exist, since the command is refused before the path is used.
  addRecentFile("/music/any.SNG");
  passAboutBox();
  step([&] {
    sharedStore(&engineState().recording, std::int16_t{1});
    for (int command : {1101, 1102, 1105, 1106, 1107, 1108, 1109, 1110, 3801}) {
      windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
      trigger(command);
      // Checked inside the loop, so a command that showed no message is named in the failure and
      // its unused box is not put down to the next command.
      EXPECT_TRUE(windowing.allConsumed()) << command;
    }
    sharedStore(&engineState().recording, std::int16_t{0});
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

TEST_F(FileCommandsGui, TheRecentEntriesAreGrayedWhileTheEditorIsShown) {
  passAboutBox();
  step([&] {
    addRecentFile(path("a.SNG"));
    refreshRecentEntries();
    EXPECT_TRUE(window->menuItemEnabled(3801));
    installTrack(engineState().currentPattern, engineState().currentTrack, {noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
    window->pushButton(CMD_GRID)->click();
    EXPECT_EQ(editorActive, 1);
    // The item is grayed or enabled when the entries are refreshed, so the state is read after a
    // refresh both here and after the view is closed.
    refreshRecentEntries();
    EXPECT_FALSE(window->menuItemEnabled(3801));
    closeUpperView();
    EXPECT_EQ(mainViewActive, 1);
    refreshRecentEntries();
    EXPECT_TRUE(window->menuItemEnabled(3801));
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

// A path of more than 300 characters for every file kind the program reads and writes, the
// settings file included (the program starts in that directory): the title and the menu entry
// shorten what they show, the files land where the whole path says.
TEST_F(FileCommandsGui, EveryFileKindLoadsAndSavesAtAPathOfMoreThan300Characters) {
  // Each level adds a slash and 100 letters, 303 characters in all, so the path passes 300 however
  // short the test's own directory is. The levels are made one by one because mkdir creates only
  // the last part of a path.
  std::string deep = dir;
  for (char c : {'a', 'b', 'c'}) {
    deep += "/" + std::string(100, c);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  const auto at = [&](const std::string& name) { return deep + "/" + name; };
  ASSERT_GT(at("x").size(), 300u);
  // The working directory stays changed for the rest of the test, so the second run at the end
  // starts in the same place as the first.
  ASSERT_EQ(chdir(deep.c_str()), 0);
  passAboutBox();
  step([&] {
    EngineState& s = engineState();
    s.currentPattern = 0;
    s.currentTrack = 0;
    installTrack(0, 0, {noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
    songSettings().songTempo = 9100;
    windowing.expectSaveDialog(at("A song with a rather long name, take 2.SNG"));
    pressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(windowTitle(), std::string("Velmora - A song with a rather long name, take 2.SNG").substr(0, WINDOW_TITLE_MAX))
        << "the title shows what fits";
    windowing.expectSaveDialog(at("tune.mid"));
    trigger(1106);
    windowing.expectSaveDialog(at("verse.pat"));
    trigger(1108);
    windowing.expectSaveDialog(at("piano.trk"));
    trigger(1110);
    EXPECT_TRUE(windowing.allConsumed());
    for (const char* name : {"A song with a rather long name, take 2.SNG", "tune.mid", "verse.pat", "piano.trk"})
      EXPECT_EQ(access(at(name).c_str(), R_OK), 0) << name;
    // The tune is on top although the pattern and the track were saved after it: those two kinds
    // do not enter the list.
    EXPECT_EQ(recentFiles().path(0), at("tune.mid")) << "the list keeps the whole path";
    // The 4 stands for the ampersand, the digit and the two spaces in front of the shortened path.
    EXPECT_EQ(recentEntries().front().size(), 4 + RECENT_SHOWN_CHARS) << "the menu shows it shortened";

    // Pattern 4 collects all three loads: the pattern file fills track 0, the track file goes to
    // track 6, and the MIDI file takes track 1, the lowest one still free, although track 6 is
    // current.
    s.currentPattern = 4;
    windowing.expectOpenDialog(at("verse.pat"));
    trigger(1107);
    s.currentTrack = 6;
    windowing.expectOpenDialog(at("piano.trk"));
    trigger(1109);
    windowing.expectOpenDialog(at("tune.mid"));
    expectQuestion("Erase old song before loading MIDI file?", BoxButtons::YesNo, BoxAnswer::No);
    // Answering No here leaves just two questions to script, while the Yes in the earlier test is
    // followed by a third one about keeping the old data.
    expectQuestion("Do you want to load new tempo and signature data?", BoxButtons::YesNo, BoxAnswer::No);
    trigger(1105);
    EXPECT_TRUE(windowing.allConsumed());
    const auto events = decodeChain(trackRecord(0, 0).firstEvent);
    EXPECT_EQ(decodeChain(trackRecord(4, 0).firstEvent), events) << "the pattern file";
    EXPECT_EQ(decodeChain(trackRecord(4, 6).firstEvent), events) << "the track file";
    EXPECT_EQ(+trackRecord(4, 1).hasData, 1) << "the MIDI file went into the next free track";

    songSettings().songTempo = 12000;
    windowing.expectOpenDialog(at("A song with a rather long name, take 2.SNG"));
    pressKey(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(songSettings().songTempo, 9100) << "the song came back";
    songSettings().songTempo = 12000;
    expectQuestion("Loading will erase old song!", BoxButtons::OkCancel, BoxAnswer::Ok);
    trigger(3802);  // the song, below the MIDI file
    EXPECT_EQ(songSettings().songTempo, 9100) << "and again from its recent entry";
    EXPECT_EQ(songFileName, "A song with a rather long name, take 2.SNG");
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(access(at("VELMORA.SET").c_str(), R_OK), 0) << "the settings beside the long path";

  resetWindowingState();
  // Starts the second run from another tempo, so that the 9100 checked in its step must have come
  // from the song file given to run().
  songSettings().songTempo = 12000;
  passAboutBox();
  step([&] {
    EXPECT_EQ(songSettings().songTempo, 9100) << "the song named on the command line, at its long path";
    EXPECT_EQ(songFileName, "A song with a rather long name, take 2.SNG");
    EXPECT_EQ(recentCount(), 2);
    // The count was only an EXPECT, so the step goes on after a mismatch; this keeps path(1) from
    // being asked for in a shorter list. The tune is still first, as loading a song the list
    // already holds does not move it.
    if (recentCount() == 2) {
      EXPECT_EQ(recentFiles().path(0), at("tune.mid"));
      EXPECT_EQ(recentFiles().path(1), at("A song with a rather long name, take 2.SNG"));
    }
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(at("A song with a rather long name, take 2.SNG")), 0);
}

// The Help menu opens the manual's pages, which lie in the help folder beside the program.
TEST_F(FileCommandsGui, TheHelpCommandsShowTheirPagesFromTheHelpFolder) {
  ASSERT_EQ(mkdir((dir + "/help").c_str(), 0755), 0);
  // Only the contents page is created. The tutorial and the page on using help are expected by
  // their paths alone, in the order the commands are triggered: 1112, 1113, 1111.
  FILE* index = std::fopen((dir + "/help/index.html").c_str(), "w");
  ASSERT_NE(index, nullptr);
  std::fputs("<html><head><title>Contents</title></head><body></body></html>", index);
  std::fclose(index);
  passAboutBox();
  step([&] {
    for (int command : {1112, 1113, 1111}) trigger(command);
    EXPECT_EQ(windowing.helpShown(),
              (std::vector<std::string>{dir + "/help/index.html", dir + "/help/tutorial.html",
                                        dir + "/help/using-help.html"}));
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

// The song dialogs open in the folder last used for loading, resp. saving; with "R&emember File
// Paths" off they open in the current folder, and the folders are still remembered.
TEST_F(FileCommandsGui, TheSongDialogsOpenInTheirRememberedFoldersUnlessRememberFilePathsIsOff) {
  for (const char* sub : {"/saved", "/other"}) ASSERT_EQ(mkdir((dir + sub).c_str(), 0755), 0);
  passAboutBox();
  step([&] {
    windowing.expectSaveDialog(dir + "/saved/one.SNG");
    pressKey(Qt::Key_S, Qt::ControlModifier);
    // An empty answer stands for a cancelled dialog: nothing is saved or loaded, but the request
    // is recorded, so the folder it would have opened in can be checked.
    windowing.expectSaveDialog(std::nullopt);
    pressKey(Qt::Key_S, Qt::ControlModifier);
    windowing.expectOpenDialog(std::nullopt);
    pressKey(Qt::Key_O, Qt::ControlModifier);
    trigger(3312);  // off
    EXPECT_FALSE(window->menuItemChecked(3312));
    windowing.expectSaveDialog(dir + "/other/two.SNG");
    pressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(songSaveDir, dir + "/other/") << "remembered all the same";
    trigger(3312);  // on again
    windowing.expectSaveDialog(std::nullopt);
    pressKey(Qt::Key_S, Qt::ControlModifier);

    // Five requests in order: the save to /saved, a cancelled save, a cancelled open, the save to
    // /other with the option off, and a cancelled save with it on again. The last one opens in
    // /other, which was remembered while the option was off.
    const std::vector<FileDialogRequest>& shown = windowing.dialogsShown();
    EXPECT_EQ(shown.size(), 5u);
    if (shown.size() == 5) {
      EXPECT_EQ(shown[0].initialDirectory, dir + "/") << "the start folder at first";
      EXPECT_EQ(shown[1].initialDirectory, dir + "/saved/") << "where the song was saved";
      EXPECT_EQ(shown[1].proposedName, "one.SNG");
      EXPECT_EQ(shown[2].initialDirectory, dir + "/") << "loading has a folder of its own";
      EXPECT_EQ(shown[3].initialDirectory, "") << "the current folder";
      EXPECT_EQ(shown[4].initialDirectory, dir + "/other/");
    }
    return true;
  });
  endWithNo();
  EXPECT_EQ(run(), 0);
}

}  // namespace
