/*
 * Answers the program's boxes and dialogs from one queue of expectations, so their order across
 * both kinds is checked too. The expect methods append to the queue, and each call of the program
 * is compared with its front. Differences go to the failure hook, and the program still gets an
 * answer it can continue with. checkAllConsumed belongs at the end of a test, where it reports
 * what was left over.
 */
#include "platform/windowing/scripted_backend.h"

void ScriptedBackend::expectBox(std::string text, BoxIcon icon, BoxButtons buttons, BoxAnswer answer) {
  // The misfit is reported when it is queued, then replaced, so the box later gets an answer it
  // really has.
  if (!answerFits(buttons, answer)) {
    fail(std::string("expectBox: answer ") + boxAnswerName(answer) + " is not one of " +
         boxButtonsName(buttons) + " for \"" + text + "\"");
    answer = safeAnswer(buttons);
  }
  expected_.push_back({true, std::move(text), icon, buttons, answer, FileDialogMode::Open, {}});
}

void ScriptedBackend::expectOpenDialog(std::optional<std::string> path) {
  // For a dialog the box fields are only fillers; describe and runFileDialog do not read them.
  expected_.push_back({false, {}, BoxIcon::None, BoxButtons::Ok, BoxAnswer::Ok, FileDialogMode::Open,
                       std::move(path)});
}

void ScriptedBackend::expectSaveDialog(std::optional<std::string> path) {
  expected_.push_back({false, {}, BoxIcon::None, BoxButtons::Ok, BoxAnswer::Ok, FileDialogMode::Save,
                       std::move(path)});
}

void ScriptedBackend::checkAllConsumed() {
  for (const Expected& e : expected_) fail("expected but never shown: " + describe(e));
  expected_.clear();
}

std::string ScriptedBackend::describe(const Expected& e) {
  if (!e.isBox) {
    std::string d = e.mode == FileDialogMode::Open ? "open dialog" : "save dialog";
    return d + (e.path ? " returning \"" + *e.path + "\"" : " cancelled");
  }
  return std::string("box \"") + e.text + "\" [" + boxIconName(e.icon) + ", " + boxButtonsName(e.buttons) + "]";
}

void ScriptedBackend::fail(const std::string& description) {
  if (onFailure_) onFailure_(description);
}

BoxAnswer ScriptedBackend::showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) {
  Expected shown{true, std::string(text), icon, buttons, BoxAnswer::Ok, FileDialogMode::Open, {}};
  // The front entry stays queued here, so a later call of the right kind can still match it.
  if (expected_.empty() || !expected_.front().isBox) {
    fail("unexpected " + describe(shown) +
         (expected_.empty() ? std::string(", nothing was expected") : ", expected " + describe(expected_.front())));
    return safeAnswer(buttons);
  }
  // From here the expectation is used up, even if the comparison below fails.
  Expected next = std::move(expected_.front());
  expected_.pop_front();
  if (next.text != text || next.icon != icon || next.buttons != buttons) {
    fail("shown " + describe(shown) + ", expected " + describe(next));
    return safeAnswer(buttons);
  }
  return next.answer;
}

std::optional<std::string> ScriptedBackend::runFileDialog(const FileDialogRequest& request) {
  // Recorded before the check, so dialogsShown also lists unexpected requests.
  dialogs_.push_back(request);
  const char* kind = request.mode == FileDialogMode::Open ? "open dialog" : "save dialog";
  if (expected_.empty() || expected_.front().isBox || expected_.front().mode != request.mode) {
    fail(std::string("unexpected ") + kind +
         (expected_.empty() ? std::string(", nothing was expected") : ", expected " + describe(expected_.front())));
    return std::nullopt;
  }
  // The path is moved out first because pop_front destroys the entry.
  std::optional<std::string> path = std::move(expected_.front().path);
  expected_.pop_front();
  return path;
}
