/*
 * Holds the pointer to the active backend and the rules and names for message box buttons. Callers
 * reach the backend through windowingBackend() on each use, so a newly installed one takes effect
 * with the next call. safeAnswer and answerFits belong together: for each button set listed in
 * them, the safe answer is one that fits.
 */
#include "platform/windowing/windowing_backend.h"

#include "platform/windowing/console_backend.h"
#include "platform/windowing/reset_state.h"

namespace {
// Not owned; null stands for the console backend.
WindowingBackend* activeBackend = nullptr;
}  // namespace

WindowingBackend& windowingBackend() {
  return activeBackend ? *activeBackend : consoleBackend();
}

WindowingBackend* setWindowingBackend(WindowingBackend* backend) {
  // The raw pointer is returned, so null means that the console backend was active by default.
  // Passing it back later restores exactly that state.
  WindowingBackend* previous = activeBackend;
  activeBackend = backend;
  return previous;
}

BoxAnswer safeAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    // This box has no Cancel, so No is the answer that declines.
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::OkCancelDefaultCancel:
    case BoxButtons::YesNoCancel:
    case BoxButtons::RetryCancel: return BoxAnswer::Cancel;
  }
  // Reached only by a value that no case lists.
  return BoxAnswer::Cancel;
}

bool answerFits(BoxButtons buttons, BoxAnswer answer) {
  switch (buttons) {
    case BoxButtons::Ok: return answer == BoxAnswer::Ok;
    case BoxButtons::OkCancel:
    case BoxButtons::OkCancelDefaultCancel: return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
    case BoxButtons::YesNo: return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    case BoxButtons::YesNoCancel:
      return answer == BoxAnswer::Yes || answer == BoxAnswer::No || answer == BoxAnswer::Cancel;
    case BoxButtons::RetryCancel: return answer == BoxAnswer::Retry || answer == BoxAnswer::Cancel;
  }
  return false;
}

const char* boxIconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return "None";
    case BoxIcon::Stop: return "Stop";
    case BoxIcon::Exclamation: return "Exclamation";
    case BoxIcon::Question: return "Question";
    case BoxIcon::Information: return "Information";
  }
  return "?";
}

const char* boxButtonsName(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return "OK";
    case BoxButtons::OkCancel: return "OK/Cancel";
    case BoxButtons::OkCancelDefaultCancel: return "OK/Cancel (Cancel default)";
    case BoxButtons::YesNo: return "Yes/No";
    case BoxButtons::YesNoCancel: return "Yes/No/Cancel";
    case BoxButtons::RetryCancel: return "Retry/Cancel";
  }
  return "?";
}

const char* boxAnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "OK";
    case BoxAnswer::Cancel: return "Cancel";
    case BoxAnswer::Yes: return "Yes";
    case BoxAnswer::No: return "No";
    case BoxAnswer::Retry: return "Retry";
  }
  return "?";
}

// Each part resets its own stored state. The title and the recent list do so without calling the
// backend, so what it already shows is not refreshed by them.
void resetWindowingState() {
  resetCursorState();
  resetWindowTitleState();
  resetRecentFileState();
  resetFileDialogState();
}
