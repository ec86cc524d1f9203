/*
 * Checks the backend that answers message boxes and file dialogs from a script. A test queues what
 * it expects, then calls the free functions that open boxes and dialogs; the backend compares each
 * call with the queue and returns the queued answer, or reports a failure text through a callback.
 * The first test uses the ready-made ScriptedWindowing, the others a fixture that gathers the
 * failure texts for inspection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/scripted_backend.h"
#include "tests/support/scripted_windowing.h"

namespace {

// A scripted backend whose failures are collected instead of failing the test, so that the
// failures themselves can be checked.
struct ScriptedFailureTest : ::testing::Test {
  void SetUp() override {
    resetWindowingState();
    // The call returns the backend it replaces. TearDown puts that one back, so the global pointer
    // does not outlive this fixture's own backend.
    previous = setWindowingBackend(&backend);
  }
  void TearDown() override { setWindowingBackend(previous); }

  std::vector<std::string> failures;
  // The callback writes to failures through this. Members are built in order of declaration and
  // destroyed in reverse, so failures has to stay above backend.
  ScriptedBackend backend{[this](const std::string& d) { failures.push_back(d); }};
  WindowingBackend* previous = nullptr;
};

TEST(ScriptedWindowingTest, ExpectedBoxesAndDialogsAreAnsweredInOrder) {
  ScriptedWindowing windowing;
  windowing.expectBox("Do you want to save your song before closing?", BoxIcon::Question,
                      BoxButtons::YesNoCancel, BoxAnswer::Yes);
  windowing.expectSaveDialog("/songs/TAKE2.SNG");
  windowing.expectBox("Loading will erase old song!", BoxIcon::Question, BoxButtons::OkCancel,
                      BoxAnswer::Cancel);
  // An empty optional stands for a dialog the user cancels.
  windowing.expectOpenDialog(std::nullopt);

  EXPECT_EQ(messageBox("Do you want to save your song before closing?", BoxIcon::Question,
                       BoxButtons::YesNoCancel),
            BoxAnswer::Yes);
  // The path goes both ways: its old value is the name the dialog proposes, and a confirmed dialog
  // replaces it with the chosen path. The title receives the file name without its folder.
  std::string path = "TAKE1.SNG";
  std::string title;
  EXPECT_TRUE(chooseSaveFile("/songs/", path, title));
  EXPECT_EQ(path, "/songs/TAKE2.SNG");
  EXPECT_EQ(title, "TAKE2.SNG");
  EXPECT_EQ(messageBox("Loading will erase old song!", BoxIcon::Question, BoxButtons::OkCancel),
            BoxAnswer::Cancel);
  EXPECT_FALSE(chooseOpenFile("/songs/", path, title));
  EXPECT_EQ(path, "/songs/TAKE2.SNG") << "a cancelled dialog leaves the buffers alone";
  EXPECT_TRUE(windowing.allConsumed());

  ASSERT_EQ(windowing.dialogsShown().size(), 2u);
  EXPECT_EQ(windowing.dialogsShown()[0].mode, FileDialogMode::Save);
  EXPECT_EQ(windowing.dialogsShown()[0].proposedName, "TAKE1.SNG");
  EXPECT_EQ(windowing.dialogsShown()[1].mode, FileDialogMode::Open);
}

TEST_F(ScriptedFailureTest, BoxNobodyExpectedFailsAndChangesNothing) {
  struct Case {
    BoxButtons buttons;
    BoxAnswer safe;
  };
  // The safe answer is Cancel where the box has that button, otherwise No, and OK only where
  // nothing else can be pressed.
  const Case cases[] = {
      {BoxButtons::Ok, BoxAnswer::Ok},
      {BoxButtons::OkCancel, BoxAnswer::Cancel},
      {BoxButtons::YesNo, BoxAnswer::No},
      {BoxButtons::YesNoCancel, BoxAnswer::Cancel},
      {BoxButtons::RetryCancel, BoxAnswer::Cancel},
  };
  for (const Case& c : cases) {
    failures.clear();
    EXPECT_EQ(messageBox("Erase all data in VELMORA?", BoxIcon::Question, c.buttons), c.safe)
        << boxButtonsName(c.buttons);
    // The list is cleared for each row, so one entry here means exactly one report per box.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Erase all data in VELMORA?"), std::string::npos) << failures[0];
  }
}

TEST_F(ScriptedFailureTest, BoxDifferingFromTheQueuedOneFails) {
  struct Case {
    const char* what;
    const char* text;
    BoxIcon icon;
    BoxButtons buttons;
  };
  // Each row departs from the queued box in a single property, so every property must be compared
  // by itself. The text row lacks only the exclamation mark, which a loose comparison would miss.
  const Case cases[] = {
      {"icon", "File not found!", BoxIcon::Exclamation, BoxButtons::Ok},
      {"text", "File not found", BoxIcon::Stop, BoxButtons::Ok},
      {"buttons", "File not found!", BoxIcon::Stop, BoxButtons::OkCancel},
  };
  for (const Case& c : cases) {
    failures.clear();
    backend.expectBox("File not found!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    messageBox(c.text, c.icon, c.buttons);
    ASSERT_EQ(failures.size(), 1u) << c.what;
    EXPECT_NE(failures[0].find("expected box \"File not found!\" [Stop, OK]"), std::string::npos)
        << failures[0];
    EXPECT_TRUE(backend.allConsumed()) << "the mismatched expectation is used up";
  }
}

TEST_F(ScriptedFailureTest, MismatchedBoxGetsTheSafeAnswerNotTheQueuedOne) {
  // Only the icon will differ. The queued OK would agree to erasing the song, so a test that has
  // already gone wrong must not receive it.
  backend.expectBox("Loading will erase old song!", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  EXPECT_EQ(messageBox("Loading will erase old song!", BoxIcon::Exclamation, BoxButtons::OkCancel),
            BoxAnswer::Cancel);
  EXPECT_EQ(failures.size(), 1u);
}

TEST_F(ScriptedFailureTest, DialogOfTheWrongKindOrUnqueuedFails) {
  std::string path = "";
  std::string title;
  // With nothing queued the dialog counts as cancelled: the call returns false and the path stays
  // empty, as the last check of this test confirms.
  EXPECT_FALSE(chooseOpenFile("", path, title));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected open dialog, nothing was expected"), std::string::npos) << failures[0];

  failures.clear();
  backend.expectSaveDialog("/tmp/A.SNG");
  EXPECT_FALSE(chooseOpenFile("", path, title));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("expected save dialog returning \"/tmp/A.SNG\""), std::string::npos) << failures[0];
  EXPECT_FALSE(backend.allConsumed()) << "a call of the wrong kind leaves the expectation queued";

  failures.clear();
  // The save dialog queued above is still waiting, so this box meets an expectation of another
  // kind.
  messageBox("Invalid file handle!!", BoxIcon::Stop, BoxButtons::Ok);
  EXPECT_EQ(failures.size(), 1u) << "a box while a dialog is expected";
  EXPECT_EQ(path, "");
}

TEST_F(ScriptedFailureTest, LeftoverExpectationsAreReportedAtTheEnd) {
  backend.expectBox("File not found!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  backend.expectOpenDialog(std::nullopt);
  EXPECT_FALSE(backend.allConsumed());
  // Every leftover is reported as a failure of its own, in the order of queueing, and the queue is
  // empty afterwards.
  backend.checkAllConsumed();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0], "expected but never shown: box \"File not found!\" [Stop, OK]");
  EXPECT_EQ(failures[1], "expected but never shown: open dialog cancelled");
  EXPECT_TRUE(backend.allConsumed());
}

TEST_F(ScriptedFailureTest, QueuedAnswerOutsideTheButtonsIsRefused) {
  // An OK/Cancel box cannot return Yes. The failure is reported while queueing, before any box is
  // shown, which points at the faulty script line rather than at the later call.
  backend.expectBox("Erase all data in VELMORA?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Yes);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(messageBox("Erase all data in VELMORA?", BoxIcon::Question, BoxButtons::OkCancel),
            BoxAnswer::Cancel);
}

}  // namespace
