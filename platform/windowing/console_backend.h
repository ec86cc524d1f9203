// The console backend (vlmtool, and the default before a window exists).
//
// A message box prints the program's name ("Velmora" unless set), ": " and its text to stderr on one line (line breaks of the text
// become spaces); a box with more than one button adds the buttons and the answer taken, as in
// "Velmora: Loading will erase old song! (OK/Cancel: Cancel)".
//
// Answers, first that applies:
//   1. the next queued answer (queueAnswer), one per box with more than one button;
//   2. the standing answer (setStandingAnswer, e.g. from --yes or --no);
//   3. the safe default, the answer that changes nothing: Cancel where the box has it,
//      otherwise No, otherwise OK.
// Yes means Yes, or OK in an OK/Cancel box; No means No, or Cancel in an OK/Cancel box.
// Retry/Cancel boxes always take Cancel: no one is there to mend what failed, so a retry
// would only fail again.
//
// File dialogs take the next path queued (queueFilePath), as the command line named it; without
// one the dialog is cancelled. An open dialog refuses a path that is not an existing file
// ("File not found!") and cancels, as the real dialog would not let it be chosen. A save dialog
// naming an existing file asks, as the real one does, "<path> already exists. Do you want to
// replace it?" (Yes/No, answered by the rule above: No, so cancel, unless told otherwise).
//
// vlmtool's options for all of this: --yes and --no set the standing answer, --answer=yes and
// --answer=no queue one answer each (takeConsoleOption).
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/windowing/windowing_backend.h"

enum class ConsoleAnswer { Default, Yes, No };

class ConsoleBackend : public WindowingBackend {
 public:
  // The name the lines start with (vlmtool gives its own).
  void setProgramName(std::string name) { programName_ = std::move(name); }
  void setStandingAnswer(ConsoleAnswer answer) { standing_ = answer; }
  void queueAnswer(ConsoleAnswer answer) { answers_.push_back(answer); }
  void queueFilePath(std::string path) { paths_.push_back(std::move(path)); }
  // Drops queued answers and paths and the standing answer.
  void clear();

  BoxAnswer showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) override;
  std::optional<std::string> runFileDialog(const FileDialogRequest& request) override;
  void showCursor(CursorShape) override {}
  void showWindowTitle(std::string_view) override {}

 private:
  std::string prefix() const { return programName_ + ": "; }

  std::string programName_ = "Velmora";
  ConsoleAnswer standing_ = ConsoleAnswer::Default;
  std::deque<ConsoleAnswer> answers_;
  std::deque<std::string> paths_;
};

// The console backend's one instance (the default backend); vlmtool presets it from its options.
ConsoleBackend& consoleBackend();

// Applies one of the options above to the console backend; false when `argument` is none of them.
bool takeConsoleOption(std::string_view argument);

// What `answer` means for a box with `buttons` (rule above).
BoxAnswer consoleAnswerFor(BoxButtons buttons, ConsoleAnswer answer);
