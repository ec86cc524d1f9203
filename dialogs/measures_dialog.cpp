/*
 * Collects the range and the tracks for inserting or deleting measures and hands them over as one
 * MeasuresRequest. The editor in use is determined once, before the dialog opens, and decides both
 * the display offset and which boxes can be changed. The locators are edited in place by the base
 * class; the request is filled only on OK.
 */
#include "dialogs/measures_dialog.h"

#include "dialogs/function_dialog.h"
#include "editors/editor_frame.h"
#include "model/engine_state.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "processing/measures.h"
#include "processing/part_locators.h"
#include "processing/track_command.h"
#include "resources/track_dialog_templates.h"

namespace {

using namespace measures_ids;

// The two editor flags count only while an editor is shown, and tempo is tested first.
MeasuresEditor editorInUse() {
  if (editorShown && tempoEditorOn) return MeasuresEditor::Tempo;
  if (editorShown && signEditorOn) return MeasuresEditor::Signature;
  return MeasuresEditor::None;
}

// Tempo and signature positions are song positions: in song mode the pattern's range lies as
// far later as the entry in view starts after bar 1.
Tick songOffset() {
  // An entry that starts at SONG_START gives 0; one that starts 6144 ticks later gives 6144.
  const EngineState& s = engineState();
  if (!s.songMode) return 0;
  return entryStart(editorShown ? s.recordEntry : s.songPosition) - SONG_START;
}

class MeasuresDialog : public FunctionDialog {
 public:
  MeasuresDialog(WindowHost& host, bool deleting, MeasuresEditor editor, Tick offset)
      : FunctionDialog(host, offset), deleting_(deleting), editor_(editor) {}

  void build(DialogWindow& dialog) override {
    const EngineState& s = engineState();
    dialog.setCaption(deleting_ ? "DELETE MEASURES" : "INSERT MEASURES");
    addLocators(LEFT, RIGHT);
    dialog.checkItem(measureSettings().allTracks ? ALL_TRACKS : CURRENT_TRACK, true);
    const bool inEditor = editor_ != MeasuresEditor::None;
    dialog.enableItem(ALL_TRACKS, !inEditor);
    dialog.enableItem(CURRENT_TRACK, !inEditor);
    // In the tempo and signature editors only the box of the track edited starts checked.
    dialog.checkItem(TEMPO, inEditor ? editor_ == MeasuresEditor::Tempo : s.tempoTrackOn != 0);
    dialog.checkItem(SIGNATURE, inEditor ? editor_ == MeasuresEditor::Signature : s.signatureTrackOn != 0);
  }

  void onCommand(DialogWindow& dialog, int id) override {
    // The track choice is stored at the click, not at OK, so the next dialog opens with it.
    if (id == ALL_TRACKS || id == CURRENT_TRACK) measureSettings().allTracks = id == ALL_TRACKS;
    const EngineState& s = engineState();
    if (id == DIALOG_OK) {
      // The fields are ended before partLeft and partRight are copied into the request.
      fields_.end(dialog);
      MeasuresRequest r;
      r.deleting = deleting_;
      r.tempo = dialog.itemChecked(TEMPO);
      r.signature = dialog.itemChecked(SIGNATURE);
      r.editor = editor_;
      r.pattern = s.currentPattern;
      r.left = partLeft;
      r.right = partRight;
      // Worked out apart from the display offset, so it is the same whatever was answered about
      // actual positions; left and right stay stored positions.
      r.songOffset = songOffset();
      measuresConfirmed(r);
    } else if (id == DIALOG_CANCEL) {
      // Locator steps were stored as they were made and are not taken back here; the editor is
      // only synchronised.
      syncEditorAfterEdit(s.currentPattern, s.currentTrack);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  bool deleting_;
  MeasuresEditor editor_;
};

}  // namespace

void showMeasuresDialog(WindowHost& host, bool deleting) {
  if (refusedDuringRecording()) return;
  const auto dialogTemplate = patchDialogFont("DIALOG_DELETE_MEASURES");
  if (!dialogTemplate) return;
  const MeasuresEditor editor = editorInUse();
  // The tempo and signature editors show and edit stored positions as they are.
  const Tick offset = editor == MeasuresEditor::None ? settlePositionDisplay() : 0;
  MeasuresDialog dialog(host, deleting, editor, offset);
  host.runDialog(*dialogTemplate, dialog);
}
