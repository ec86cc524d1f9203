/*
 * Repeats the part between the locators at a target position, for one track or for a whole
 * pattern. The command settles the position display, resets the shared copy selections and runs
 * one dialog class for both modes; its fields write into the selections, the locators and the
 * segment settings. On OK, copySegmentOk checks these values, asks its questions, and copies track
 * by track through copySegment. With no editor shown, it then makes the destination current.
 */
#include "dialogs/copy_segment_dialog.h"

#include "dialogs/function_dialog.h"
#include "editors/editor_frame.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "processing/copy_functions.h"
#include "processing/part_locators.h"
#include "processing/track_undo.h"
#include "resources/function_dialogs.h"

namespace {

// One past the last position: a segment may end exactly there.
constexpr Tick TOO_FAR = 0xFF001;

class CopySegmentDialog : public FunctionDialog {
 public:
  CopySegmentDialog(WindowHost& host, Tick offset, SegmentMode mode) : FunctionDialog(host, offset), mode_(mode) {}
  void build(DialogWindow& dialog) override {
    dialog.setCaption(mode_ == SegmentMode::Track ? "Copy Track Segment" : "Copy Pattern Segment");
    CopySelections& c = copySelections();
    addNumber(COPY_SRC_PATTERN, c.copySrcPattern, 0, PARALLEL_PATTERN, 1);
    addNumber(COPY_SRC_TRACK, c.copySrcTrack, 0, TRACKS_PER_PATTERN - 1, 1);
    addNumber(COPY_DST_PATTERN, c.copyDstPattern, 0, PARALLEL_PATTERN, 1);
    addNumber(COPY_DST_TRACK, c.copyDstTrack, 0, TRACKS_PER_PATTERN - 1, 1);
    addLocators(COPY_PART_LEFT, COPY_PART_RIGHT);
    addPosition(SEGMENT_TARGET, segmentTarget);
    addNumber(SEGMENT_COPIES, segmentCopies, 1, MAX_SEGMENT_COPIES);
    dialog.checkItem(SEGMENT_REPLACE, segmentReplace);
  }
  // In pattern mode the two track fields don't react; the base class asks this before it steps a
  // field.
  bool active(int itemId) const override { return !(patternMode() && isTrackField(itemId)); }
  // The stored track numbers stay untouched in pattern mode; just their display is replaced.
  std::string text(int itemId, int value) const override {
    if (patternMode() && isTrackField(itemId)) return "1-24 ";
    return FunctionDialog::text(itemId, value);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    // Stored at each click, so the setting holds even if the dialog is left without OK.
    if (id == SEGMENT_REPLACE) segmentReplace = dialog.itemChecked(SEGMENT_REPLACE);
    if (id == DIALOG_OK) {
      fields_.end(dialog);
      copySegmentOk(mode_);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  bool patternMode() const { return mode_ == SegmentMode::Pattern; }
  static bool isTrackField(int itemId) { return itemId == COPY_SRC_TRACK || itemId == COPY_DST_TRACK; }
  SegmentMode mode_;
};

void memoryShort(BoxIcon icon) { messageBox(NOT_ENOUGH_MEMORY, icon, BoxButtons::Ok); }

}  // namespace

void copySegmentCommand(SegmentMode mode) {
  if (refusedDuringRecording()) return;
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  const Tick offset = settlePositionDisplay();
  // The selections are reset before the template is fetched, so they stay reset even if there is
  // none and no dialog opens.
  resetCopySelections();
  const std::optional<DialogTemplate> t = patchDialogFont("DIALOG_COPY_SEGMENT");
  if (!t) return;
  CopySegmentDialog dialog(*host, offset, mode);
  host->runDialog(*t, dialog);
}

void copySegmentOk(SegmentMode mode) {
  EngineState& s = engineState();
  CopySelections& c = copySelections();
  const bool trackMode = mode == SegmentMode::Track;
  // With locators at 100 and 300, target 1000 and 3 copies, the end is 1000 + 200 * 3 = 1600.
  // Crossed locators make the product negative, but the check below returns before the copy uses
  // it.
  const Tick end = segmentTarget + (partRight - partLeft) * segmentCopies;
  if (trackMode && refusedWithoutData(c.copySrcPattern, c.copySrcTrack)) return;
  if (partRight < partLeft) {
    warn("Left locator can't be\nbigger than Right locator!");
    return;
  }
  if (end >= TOO_FAR) {
    warn("That's to much!");
    return;
  }
  // Pattern mode compares patterns alone, since each track is copied to the same track number.
  const bool sameTarget = trackMode ? c.copySrcPattern == c.copyDstPattern && c.copySrcTrack == c.copyDstTrack
                                    : c.copySrcPattern == c.copyDstPattern;
  // Both ranges exclude their end, so touching is no overlap: with a part from 100 to 300, target
  // 300 raises no question, but 299 does.
  if (segmentTarget < partRight && partLeft < end && sameTarget &&
      messageBox("Segment overlaps! Do you want this?", BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;

  const bool editor = editorShown != 0;
  if (trackMode) {
    // An empty destination track gets no undo copy. With an editor shown, its snapshot takes the
    // place of the track undo.
    if (trackRecord(c.copyDstPattern, c.copyDstTrack).hasData) {
      if (editor) takeEditorSnapshot();
      else saveTrackUndo(c.copyDstPattern, c.copyDstTrack);
    }
    if (!copySegment(c.copySrcPattern, c.copySrcTrack, c.copyDstPattern, c.copyDstTrack, editor))
      memoryShort(BoxIcon::Exclamation);
    if (editor) syncEditorTrack(c.copySrcPattern, c.copySrcTrack);
  } else if (messageBox("This operation can't be undone!\nContinue?", BoxIcon::Question, BoxButtons::YesNo) ==
             BoxAnswer::Yes) {
    // The loop stops at the first track that fails; tracks copied before it keep their new
    // contents.
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (!copySegment(c.copySrcPattern, t, c.copyDstPattern, t, editor)) {
        memoryShort(BoxIcon::Stop);
        break;
      }
    // Pattern mode has no destination track of its own, so the source's track number is the one
    // made current below.
    c.copyDstTrack = c.copySrcTrack;
  } else {
    // After a "No" the source pattern becomes the current one, not the destination. As c is a
    // reference, this also changes the shared selections.
    c.copyDstPattern = c.copySrcPattern;
  }
  if (!editor) {
    s.currentPattern = c.copyDstPattern;
    s.currentTrack = c.copyDstTrack;
    showCurrentTrackInList();
  }
}
