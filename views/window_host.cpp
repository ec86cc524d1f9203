/*
 * Holds the host pointer without owning it, and ends dialogs by default on OK or Cancel.
 */
#include "views/window_host.h"

namespace {

WindowHost* installed = nullptr;

}  // namespace

WindowHost* windowHost() { return installed; }
void setWindowHost(WindowHost* host) { installed = host; }

void DialogProcedure::onCommand(DialogWindow& dialog, int id) {
  if (id == DIALOG_OK || id == DIALOG_CANCEL) dialog.end(id);
}
