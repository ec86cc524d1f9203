/*
 * Stands in for dialogs on a terminal: each box becomes one stderr line, and its answer comes from
 * state set beforehand, never from input. A box with a choice takes a queued answer or else the
 * standing one, which consoleAnswerFor turns into a button of that box. File dialogs take queued
 * paths, and saving over an existing file goes back through showMessageBox, so both kinds of
 * dialog draw on the same answers.
 */
#include "platform/windowing/console_backend.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

// One line per box: a multi-line text reads better on a terminal joined by spaces.
std::string oneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  bool inBreak = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      // A run of breaks gives at most one space, and none at the start or after a space:
      // "a\r\n\r\nb" becomes "a b".
      if (!inBreak && !line.empty() && line.back() != ' ') line += ' ';
      inBreak = true;
      continue;
    }
    inBreak = false;
    line += c;
  }
  return line;
}

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool isExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

BoxAnswer consoleAnswerFor(BoxButtons buttons, ConsoleAnswer answer) {
  // Retry/Cancel leaves here whatever the answer, so its case below only completes the switch.
  if (answer == ConsoleAnswer::Default || buttons == BoxButtons::RetryCancel) return safeAnswer(buttons);
  switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    case BoxButtons::OkCancel:
    case BoxButtons::OkCancelDefaultCancel: return answer == ConsoleAnswer::Yes ? BoxAnswer::Ok : BoxAnswer::Cancel;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return answer == ConsoleAnswer::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    case BoxButtons::RetryCancel: break;
  }
  return safeAnswer(buttons);
}

void ConsoleBackend::clear() {
  standing_ = ConsoleAnswer::Default;
  answers_.clear();
  paths_.clear();
}

BoxAnswer ConsoleBackend::showMessageBox(std::string_view text, BoxIcon, BoxButtons buttons) {
  std::string line = prefix() + oneLine(text);
  if (buttons == BoxButtons::Ok) {
    printLine(line);
    return BoxAnswer::Ok;
  }
  // One-button boxes have returned already and use up no answer. With Yes queued and No standing,
  // the first Yes/No box gives Yes and the next gives No.
  ConsoleAnswer given = standing_;
  if (!answers_.empty()) {
    given = answers_.front();
    answers_.pop_front();
  }
  BoxAnswer answer = consoleAnswerFor(buttons, given);
  line += " (";
  line += boxButtonsName(buttons);
  line += ": ";
  line += boxAnswerName(answer);
  line += ")";
  printLine(line);
  return answer;
}

std::optional<std::string> ConsoleBackend::runFileDialog(const FileDialogRequest& request) {
  if (paths_.empty()) {
    printLine(prefix() + (request.mode == FileDialogMode::Open ? "no file named to open (cancelled)"
                                                                : "no file named to save (cancelled)"));
    return std::nullopt;
  }
  std::string path = std::move(paths_.front());
  // The path is spent even if a check below refuses it, so the next dialog gets the next path.
  paths_.pop_front();
  if (request.mode == FileDialogMode::Open && !isExistingFile(path)) {
    printLine(prefix() + path + ": File not found!");
    return std::nullopt;
  }
  // The question appears only when the file exists, and it uses up a queued answer like any other
  // box.
  if (request.mode == FileDialogMode::Save && isExistingFile(path) &&
      showMessageBox(path + " already exists.\nDo you want to replace it?", BoxIcon::Exclamation,
                     BoxButtons::YesNo) != BoxAnswer::Yes)
    return std::nullopt;
  return path;
}

bool takeConsoleOption(std::string_view argument) {
  ConsoleBackend& console = consoleBackend();
  if (argument == "--yes") console.setStandingAnswer(ConsoleAnswer::Yes);
  else if (argument == "--no") console.setStandingAnswer(ConsoleAnswer::No);
  else if (argument == "--answer=yes") console.queueAnswer(ConsoleAnswer::Yes);
  else if (argument == "--answer=no") console.queueAnswer(ConsoleAnswer::No);
  else return false;
  return true;
}

ConsoleBackend& consoleBackend() {
  static ConsoleBackend backend;
  return backend;
}
