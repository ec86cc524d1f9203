/*
 * Copies a whole pattern into an empty one. The command resets the shared copy selections and runs
 * the dialog, whose number fields write straight into them. OK hands over to copyPatternOk, which
 * reads the selections back, tests them in a fixed order and reports the first obstacle in a
 * message box.
 */
#include "dialogs/copy_pattern_dialog.h"

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/message_box.h"
#include "processing/copy_functions.h"
#include "resources/function_dialogs.h"

namespace {

class CopyPatternDialog : public FunctionDialog {
 public:
  using FunctionDialog::FunctionDialog;
  void build(DialogWindow&) override {
    CopySelections& c = copySelections();
    addNumber(COPY_PAT_SOURCE, c.copySrcPattern, 0, PARALLEL_PATTERN, 1);
    addNumber(COPY_PAT_DESTINATION, c.copyDstPattern, 0, PARALLEL_PATTERN, 1);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    if (id == DIALOG_OK) {
      fields_.end(dialog);
      copyPatternOk();
    }
    FunctionDialog::onCommand(dialog, id);
  }
};

bool anyData(int pattern) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(pattern, t).hasData) return true;
  return false;
}

// Tracks without data are skipped, so a count left in such a record adds nothing.
int chunksOf(int pattern) {
  int chunks = 0;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (trackRecord(pattern, t).hasData) chunks += trackRecord(pattern, t).chunkCount;
  return chunks;
}

}  // namespace

void copyPatternCommand() {
  if (refusedDuringRecording()) return;
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  resetCopySelections();
  const std::optional<DialogTemplate> t = patchDialogFont("DIALOG_COPY_PAT");
  if (!t) return;
  CopyPatternDialog dialog(*host, 0);
  host->runDialog(*t, dialog);
}

void copyPatternOk() {
  EngineState& s = engineState();
  const CopySelections c = copySelections();
  if (c.copySrcPattern == c.copyDstPattern) {
    warn("Can't copy to source pattern!");
  } else if (!anyData(c.copySrcPattern)) {
    warn("No data in this pattern!");
  } else if (anyData(c.copyDstPattern)) {
    warn("Destination pattern must be empty!");
  } else if (s.freeChunks < chunksOf(c.copySrcPattern) + 2) {
    // Two chunks are asked for beyond the source's own: tracks of 3 and 4 chunks need 9 free, and
    // 8 are refused.
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
  } else {
    copyPattern(c.copySrcPattern, c.copyDstPattern);
  }
  // Reached after a refusal too, so the chosen destination becomes current even when nothing was
  // copied.
  s.currentPattern = c.copyDstPattern;
  showCurrentTrackInList();
}
