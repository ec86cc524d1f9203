/*
 * Copies a track, or the part between the locators, to another track, and merges when the
 * destination already holds data. The command resets the shared copy selections and runs the
 * dialog, whose fields edit them; OK stores the mode and calls copyTrackOk. That function takes
 * one branch of a chain of checks, and some refusals put the destination back to the current
 * track. Whatever the branch, it ends by making the destination in the shared selections current.
 */
#include "dialogs/copy_track_dialog.h"

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/track_merge.h"
#include "platform/windowing/message_box.h"
#include "processing/copy_functions.h"
#include "resources/function_dialogs.h"

namespace {

// The order must match the PART_MODE values, because partMode serves as the list index and the
// list index is stored back into it.
constexpr const char* MODES[] = {"OFF", "Part Copy", "Extract"};
constexpr int LAST_COPY_PATTERN = PARALLEL_PATTERN;  // the take pattern is no copy's source or target

class CopyTrackDialog : public FunctionDialog {
 public:
  using FunctionDialog::FunctionDialog;
  void build(DialogWindow& dialog) override {
    CopySelections& c = copySelections();
    addNumber(COPY_SRC_PATTERN, c.copySrcPattern, 0, LAST_COPY_PATTERN, 1);
    addNumber(COPY_SRC_TRACK, c.copySrcTrack, 0, TRACKS_PER_PATTERN - 1, 1);
    addNumber(COPY_DST_PATTERN, c.copyDstPattern, 0, LAST_COPY_PATTERN, 1);
    addNumber(COPY_DST_TRACK, c.copyDstTrack, 0, TRACKS_PER_PATTERN - 1, 1);
    addLocators(COPY_PART_LEFT, COPY_PART_RIGHT);
    dialog.setComboItems(COPY_MODE, MODES);
    dialog.selectComboItem(COPY_MODE, partMode);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    if (id == DIALOG_OK) {
      const int mode = dialog.comboSelection(COPY_MODE);
      // A selection outside the three modes leaves the earlier partMode in force. It is stored
      // before copyTrackOk, which reads it.
      if (mode >= PART_MODE_OFF && mode <= PART_MODE_EXTRACT) partMode = static_cast<std::int16_t>(mode);
      fields_.end(dialog);
      copyTrackOk();
    }
    FunctionDialog::onCommand(dialog, id);
  }
};

// Works on the shared selections, so copyTrackOk, which reads them again at its end, leaves the
// current track where it was.
void destinationBackToCurrent() {
  const EngineState& s = engineState();
  CopySelections& c = copySelections();
  c.copyDstPattern = s.currentPattern;
  c.copyDstTrack = s.currentTrack;
}

}  // namespace

void copyTrackCommand() {
  if (refusedDuringRecording()) return;
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  const Tick offset = settlePositionDisplay();
  resetCopySelections();
  const std::optional<DialogTemplate> t = patchDialogFont("DIALOG_COPY_TRK");
  if (!t) return;
  CopyTrackDialog dialog(*host, offset);
  host->runDialog(*t, dialog);
}

void copyTrackOk() {
  EngineState& s = engineState();
  // A copy of the selections: destinationBackToCurrent doesn't alter it, which is why they are
  // fetched again below.
  const CopySelections c = copySelections();
  const TrackRecord& src = trackRecord(c.copySrcPattern, c.copySrcTrack);
  const TrackRecord& dst = trackRecord(c.copyDstPattern, c.copyDstTrack);
  const bool part = partMode == PART_MODE_COPY || partMode == PART_MODE_EXTRACT;
  if (refusedWithoutData(c.copySrcPattern, c.copySrcTrack)) {
    destinationBackToCurrent();
  } else if (c.copySrcPattern == c.copyDstPattern && c.copySrcTrack == c.copyDstTrack) {
    warn("Can't copy to source track!");
    destinationBackToCurrent();
  } else if (dst.hasData) {
    // A merge needs more room than a copy: a source of 10 chunks and a destination of 4 give 2 *
    // 10 + 4 + 5 = 29, so at least 30 must be free. A refusal here, or a declined question, still
    // makes the destination current.
    if (2 * src.chunkCount + dst.chunkCount + 5 >= s.freeChunks) {
      warn(NOT_ENOUGH_MEMORY);
    } else if (part) {
      if (messageBox("Merge copied part?", BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes)
        mergePartCopy(c.copySrcPattern, c.copySrcTrack, c.copyDstPattern, c.copyDstTrack, true);
    } else if (messageBox("Merge tracks?", BoxIcon::Question, BoxButtons::OkCancel) == BoxAnswer::Ok) {
      mergeTrackInto(c.copySrcPattern, c.copySrcTrack, c.copyDstPattern, c.copyDstTrack, true);
    }
  } else if (s.freeChunks < src.chunkCount + 2) {
    // For an empty destination, a source of 10 chunks needs 12 free.
    warn(NOT_ENOUGH_MEMORY);
    destinationBackToCurrent();
  } else if (part) {
    partCopyInMode(c.copySrcPattern, c.copySrcTrack, c.copyDstPattern, c.copyDstTrack, partMode);
  } else {
    copyTrack(c.copySrcPattern, c.copySrcTrack, c.copyDstPattern, c.copyDstTrack);
  }
  // Read afresh to pick up a destination that was put back by one of the branches above.
  const CopySelections now = copySelections();
  s.currentPattern = now.copyDstPattern;
  s.currentTrack = now.copyDstTrack;
  showCurrentTrackInList();
}
