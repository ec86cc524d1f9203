/*
 * Runs the About box and decides when it closes. onInit fills in the count and starts the timer;
 * onTimer measures how long the box has been open and, while aboutAutoClose is non-zero, posts OK
 * when the limit is reached. That OK takes the same path through onCommand as a click, which
 * clears aboutAutoClose.
 */
#include "shell/about_box.h"

#include <cstdio>

#include "model/engine_pause.h"
#include "shell/program_state.h"
#include "views/dialog_support.h"

namespace {

const AboutBox* running = nullptr;

}  // namespace

void AboutBox::onInit(DialogWindow& dialog) {
  char count[16];
  const long freeChunks = freeChunksNow();
  std::snprintf(count, sizeof count, "%ld", freeChunks * 32);
  dialog.setItemText(ABOUT_FREE_EVENTS, count);
  timerRunning_ = startDialogTimer(dialog);
  if (!timerRunning_) {
    // Cancel on the timer message abandons the box.
    dialog.end(DIALOG_CANCEL);
    return;
  }
  centreDialog(dialog, host_);
  openedAt_ = host_.milliseconds();
}

void AboutBox::onCommand(DialogWindow& dialog, int id) {
  if (id != DIALOG_OK && id != DIALOG_CANCEL) return;
  if (id == DIALOG_OK) aboutAutoClose = 0;
  if (timerRunning_) dialog.killTimer(DIALOG_TIMER_ID);
  timerRunning_ = false;
  dialog.end(id);
}

void AboutBox::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  ++ticks_;
  // The unsigned subtraction survives a wrap of the millisecond counter: opened at 4294967000 and
  // read at 704 gives 1000.
  const std::int32_t open = static_cast<std::int32_t>(static_cast<std::uint32_t>(host_.milliseconds()) -
                                                      static_cast<std::uint32_t>(openedAt_));
  // okPosted_ stops later ticks from posting a second OK.
  if (aboutAutoClose != 0 && !okPosted_ && open >= ABOUT_AUTO_CLOSE_MS) {
    okPosted_ = true;
    dialog.postCommand(DIALOG_OK);
  }
}

void showAboutBox(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("ABOUTBOX");
  if (!dialogTemplate) return;
  AboutBox box(host);
  running = &box;
  host.runDialog(*dialogTemplate, box);
  running = nullptr;
}

const AboutBox* runningAboutBox() { return running; }
