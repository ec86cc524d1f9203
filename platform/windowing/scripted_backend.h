// The scripted backend (tests): the test queues, in order, every message box and file dialog it
// expects, each with the answer to give. A box or dialog that was not expected next, or a box
// whose text, icon or buttons differ from the queued one, is reported through the failure hook
// and answered with the safe answer (safeAnswer; a dialog is cancelled). A mismatched box uses
// up its expectation, an unexpected kind of call does not.
//
// The library does not know the test framework: tests/support installs a hook that fails the
// running test.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/windowing/windowing_backend.h"

class ScriptedBackend : public WindowingBackend {
 public:
  using FailureHook = std::function<void(const std::string& description)>;

  explicit ScriptedBackend(FailureHook onFailure) : onFailure_(std::move(onFailure)) {}

  // The next call must be this box; it is answered `answer` (which must be one of `buttons`).
  void expectBox(std::string text, BoxIcon icon, BoxButtons buttons, BoxAnswer answer);
  // The next call must be an open / save dialog; it returns `path`, or cancels with nullopt.
  void expectOpenDialog(std::optional<std::string> path);
  void expectSaveDialog(std::optional<std::string> path);

  bool allConsumed() const { return expected_.empty(); }
  // Reports every expectation still queued through the hook, then drops them.
  void checkAllConsumed();

  // What was shown, for tests that look at the details.
  const std::vector<FileDialogRequest>& dialogsShown() const { return dialogs_; }
  const std::vector<CursorShape>& cursorsShown() const { return cursors_; }
  void clearCursorsShown() { cursors_.clear(); }
  const std::vector<std::string>& titlesShown() const { return titles_; }
  const std::vector<std::string>& helpShown() const { return help_; }

  BoxAnswer showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) override;
  std::optional<std::string> runFileDialog(const FileDialogRequest& request) override;
  void showCursor(CursorShape shape) override { cursors_.push_back(shape); }
  void showWindowTitle(std::string_view title) override { titles_.emplace_back(title); }
  void showHelp(const std::string& file) override { help_.push_back(file); }

 private:
  struct Expected {
    bool isBox;
    std::string text;  // box
    BoxIcon icon;
    BoxButtons buttons;
    BoxAnswer answer;
    FileDialogMode mode;  // dialog
    std::optional<std::string> path;
  };
  static std::string describe(const Expected& e);
  void fail(const std::string& description);

  FailureHook onFailure_;
  std::deque<Expected> expected_;
  std::vector<FileDialogRequest> dialogs_;
  std::vector<CursorShape> cursors_;
  std::vector<std::string> titles_;
  std::vector<std::string> help_;
};
