#include "platform/windowing/message_box.h"

#include "platform/windowing/windowing_backend.h"

BoxAnswer messageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) {
  BoxAnswer answer = windowingBackend().showMessageBox(text, icon, buttons);
  // Callers test for the buttons they asked for; an answer from outside them would be a path
  // no caller has.
  return answerFits(buttons, answer) ? answer : safeAnswer(buttons);
}
