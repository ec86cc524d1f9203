/*
 * Runs message boxes and file dialogs on the console backend and checks both the answer returned
 * and the exact text written to stderr. The fixture installs that backend, a test primes it with
 * standing answers, queued answers, file paths or command-line options, and the call under test
 * then runs inside captureStderr. What is primed stays in the one object behind consoleBackend()
 * until it is used, replaced or cleared, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"

namespace {

// Runs `body` with fd 2 going to a temporary file and returns what was written there.
template <class Body>
std::string captureStderr(Body body) {
  // A writable array, because mkstemp puts the real name in place of the X's; the file is opened
  // again by that name below.
  char name[] = "/tmp/vlm_stderr_XXXXXX";
  int file = ::mkstemp(name);
  EXPECT_GE(file, 0);
  // Text buffered before this point belongs to the real stderr, so it goes out before fd 2 is
  // switched.
  std::fflush(stderr);
  // Keeps the real stderr open while fd 2 points to the file, so that it can be put back.
  int saved = ::dup(2);
  ::dup2(file, 2);
  body();
  // Must come before fd 2 is put back, or text still buffered from the body would miss the file.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  // A fresh stream reads from the first byte, whereas the descriptor used for writing stands at
  // the end.
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  ::unlink(name);
  return text.str();
}

struct ConsoleTest : ::testing::Test {
  void SetUp() override {
    resetWindowingState();
    // The call returns the backend it replaces, which TearDown installs again.
    previous = setWindowingBackend(nullptr);  // the console backend is the default
    consoleBackend().clear();
  }
  void TearDown() override {
    consoleBackend().clear();
    setWindowingBackend(previous);
  }
  WindowingBackend* previous = nullptr;
};

TEST_F(ConsoleTest, NotesGoToStderrOnOneLine) {
  // Starts as an answer an OK box cannot give, so the Ok below must come from the call.
  BoxAnswer answer = BoxAnswer::Cancel;
  std::string out = captureStderr([&] {
    answer = messageBox("Not enough memory for this operation!\nIncrease the requested memory\n"
                        "amount with MIDI/Memory Setup.",
                        BoxIcon::Stop, BoxButtons::Ok);
  });
  EXPECT_EQ(answer, BoxAnswer::Ok);
  // Each line break inside the text becomes a single space, and a box with only an OK button gets
  // no list of choices behind it.
  EXPECT_EQ(out,
            "Velmora: Not enough memory for this operation! Increase the requested memory amount "
            "with MIDI/Memory Setup.\n");
}

TEST_F(ConsoleTest, QuestionsTakeTheSafeDefaultOrTheStandingAnswer) {
  struct Case {
    BoxButtons buttons;
    ConsoleAnswer standing;
    BoxAnswer expected;
    const char* suffix;
  };
  // Default takes No where there is no Cancel button, and Cancel otherwise. A standing Yes presses
  // Yes or OK but never Retry, so Retry/Cancel still gives Cancel. A standing No becomes Cancel
  // where the box has no No button.
  const Case cases[] = {
      {BoxButtons::YesNo, ConsoleAnswer::Default, BoxAnswer::No, " (Yes/No: No)"},
      {BoxButtons::YesNoCancel, ConsoleAnswer::Default, BoxAnswer::Cancel, " (Yes/No/Cancel: Cancel)"},
      {BoxButtons::OkCancel, ConsoleAnswer::Default, BoxAnswer::Cancel, " (OK/Cancel: Cancel)"},
      {BoxButtons::RetryCancel, ConsoleAnswer::Default, BoxAnswer::Cancel, " (Retry/Cancel: Cancel)"},
      {BoxButtons::YesNo, ConsoleAnswer::Yes, BoxAnswer::Yes, " (Yes/No: Yes)"},
      {BoxButtons::YesNoCancel, ConsoleAnswer::Yes, BoxAnswer::Yes, " (Yes/No/Cancel: Yes)"},
      {BoxButtons::OkCancel, ConsoleAnswer::Yes, BoxAnswer::Ok, " (OK/Cancel: OK)"},
      {BoxButtons::RetryCancel, ConsoleAnswer::Yes, BoxAnswer::Cancel, " (Retry/Cancel: Cancel)"},
      {BoxButtons::YesNo, ConsoleAnswer::No, BoxAnswer::No, " (Yes/No: No)"},
      {BoxButtons::YesNoCancel, ConsoleAnswer::No, BoxAnswer::No, " (Yes/No/Cancel: No)"},
      {BoxButtons::OkCancel, ConsoleAnswer::No, BoxAnswer::Cancel, " (OK/Cancel: Cancel)"},
  };
  for (const Case& c : cases) {
    consoleBackend().setStandingAnswer(c.standing);
    // No row expects Retry, so an answer that was never assigned cannot pass.
    BoxAnswer answer = BoxAnswer::Retry;
    std::string out = captureStderr([&] { answer = messageBox("Overwrite?", BoxIcon::Question, c.buttons); });
    EXPECT_EQ(answer, c.expected) << boxButtonsName(c.buttons) << " " << static_cast<int>(c.standing);
    EXPECT_EQ(out, std::string("Velmora: Overwrite?") + c.suffix + "\n");
  }
}

TEST_F(ConsoleTest, QueuedAnswersGoToTheQuestionsInOrderThenTheStandingAnswer) {
  // The queue holds No, then Yes. The OK box uses neither, so the first question gets No, the
  // second Yes, and the third falls back to this standing No. Had the OK box used one, the first
  // question would get Yes.
  consoleBackend().setStandingAnswer(ConsoleAnswer::No);
  consoleBackend().queueAnswer(ConsoleAnswer::No);
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);
  BoxAnswer answers[4];
  std::string out = captureStderr([&] {
    answers[0] = messageBox("File not found!", BoxIcon::Stop, BoxButtons::Ok);  // takes no answer
    answers[1] = messageBox("Erase old song before loading MIDI file?", BoxIcon::Question, BoxButtons::YesNo);
    answers[2] = messageBox("Do you want to load new tempo and signature data?", BoxIcon::Question,
                            BoxButtons::YesNo);
    answers[3] = messageBox("Do you want to keep old tempo and signature info?", BoxIcon::Question,
                            BoxButtons::YesNo);
  });
  EXPECT_EQ(answers[0], BoxAnswer::Ok);
  EXPECT_EQ(answers[1], BoxAnswer::No);
  EXPECT_EQ(answers[2], BoxAnswer::Yes);
  EXPECT_EQ(answers[3], BoxAnswer::No);
  EXPECT_EQ(out,
            "Velmora: File not found!\n"
            "Velmora: Erase old song before loading MIDI file? (Yes/No: No)\n"
            "Velmora: Do you want to load new tempo and signature data? (Yes/No: Yes)\n"
            "Velmora: Do you want to keep old tempo and signature info? (Yes/No: No)\n");
}

TEST_F(ConsoleTest, DialogsTakeTheNamedPathOrCancel) {
  char existing[] = "/tmp/vlm_console_XXXXXX";
  int fd = ::mkstemp(existing);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Built from a name mkstemp has just made unique, so no file of this name is to be expected.
  const std::string missing = std::string(existing) + ".gone";

  struct Step {
    FileDialogMode mode;
    const char* path;      // queued for the dialog, nullptr: none
    const char* answer;    // option given before it, nullptr: none
    bool chosen;
    std::string printed;
  };
  const std::string ex = existing;
  // The rows run in order on one backend. The queued yes is used up by the row that gives it, and
  // the last two rows find no path only because each earlier dialog took its own, even when it
  // ended in a refusal.
  const Step steps[] = {
      {FileDialogMode::Open, existing, nullptr, true, ""},
      {FileDialogMode::Open, missing.c_str(), nullptr, false, "Velmora: " + missing + ": File not found!\n"},
      {FileDialogMode::Save, missing.c_str(), nullptr, true, ""},
      {FileDialogMode::Save, existing, nullptr, false,
       "Velmora: " + ex + " already exists. Do you want to replace it? (Yes/No: No)\n"},
      {FileDialogMode::Save, existing, "--answer=yes", true,
       "Velmora: " + ex + " already exists. Do you want to replace it? (Yes/No: Yes)\n"},
      {FileDialogMode::Save, nullptr, nullptr, false, "Velmora: no file named to save (cancelled)\n"},
      {FileDialogMode::Open, nullptr, nullptr, false, "Velmora: no file named to open (cancelled)\n"},
  };
  for (const Step& s : steps) {
    if (s.path) consoleBackend().queueFilePath(s.path);
    if (s.answer) {
      EXPECT_TRUE(takeConsoleOption(s.answer));
    }
    // Empty before each dialog, so a dialog that ends without a choice must leave it empty.
    std::string path = "";
    std::string title;
    bool chosen = false;
    std::string out = captureStderr([&] {
      chosen = s.mode == FileDialogMode::Open ? chooseOpenFile("", path, title) : chooseSaveFile("", path, title);
    });
    EXPECT_EQ(chosen, s.chosen) << (s.path ? s.path : "(none)");
    // A refused path must not reach the caller, even though it was queued and looked at.
    EXPECT_EQ(path, s.chosen ? s.path : "");
    EXPECT_EQ(out, s.printed);
  }
  ::unlink(existing);
}

TEST_F(ConsoleTest, CommandLineOptionsSetTheAnswers) {
  // A misspelt option and a plain file name are both left to the caller, shown by the false
  // result.
  EXPECT_FALSE(takeConsoleOption("--yess"));
  EXPECT_FALSE(takeConsoleOption("song.sng"));
  // --yes sets the standing answer, while --answer=no queues a single one, which is used first
  // although it was given later.
  ASSERT_TRUE(takeConsoleOption("--yes"));
  ASSERT_TRUE(takeConsoleOption("--answer=no"));
  BoxAnswer first = BoxAnswer::Retry, second = BoxAnswer::Retry, third = BoxAnswer::Retry;
  captureStderr([&] {
    first = messageBox("Q1?", BoxIcon::Question, BoxButtons::YesNo);
    second = messageBox("Q2?", BoxIcon::Question, BoxButtons::OkCancel);
    // Given between two questions, it replaces the standing yes from then on; the second question
    // has already been answered with OK.
    ASSERT_TRUE(takeConsoleOption("--no"));
    third = messageBox("Q3?", BoxIcon::Question, BoxButtons::YesNo);
  });
  EXPECT_EQ(first, BoxAnswer::No) << "the queued answer comes first";
  EXPECT_EQ(second, BoxAnswer::Ok) << "then the standing --yes";
  EXPECT_EQ(third, BoxAnswer::No);
}

}  // namespace
