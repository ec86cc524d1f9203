/*
 * Guards a track command with refusals and a question, saves its undo state and afterwards hands
 * the edited track back to the engine. A command runs the refusals first, then the undo copy, the
 * edit, returnTrackToPlayback and last the view hooks. The hooks sit in one shared table that
 * starts empty, so the calls here test for null.
 */
#include "processing/track_command.h"

#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/message_box.h"
#include "processing/quantize.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"

namespace {

TrackCommandHooks hooks;

}  // namespace

bool refusedDuringRecording() {
  if (sharedLoad(&engineState().recording) == 0) return false;
  messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
  return true;
}

bool refusedWithoutData(int pattern, int track, EmptyTrackIcon icon) {
  if (trackRecord(pattern, track).hasData) return false;
  messageBox("No data on this track!", icon == EmptyTrackIcon::Error ? BoxIcon::Stop : BoxIcon::Exclamation,
             BoxButtons::Ok);
  return true;
}

bool currentTrackMayChange() {
  const EngineState& s = engineState();
  // The && stops at the first refusal, so at most one message appears.
  return !refusedDuringRecording() && !refusedWithoutData(s.currentPattern, s.currentTrack);
}

bool confirmed(std::string_view question) {
  return messageBox(question, BoxIcon::Question, BoxButtons::OkCancel) == BoxAnswer::Ok;
}

void keepUndoCopy(int pattern, int track) {
  keepEditorPlaceBeforeEdit();
  // The editor view installs these: its snapshot serves its own undo.
  const QuantizeHooks& editor = quantizeHooks();
  // A snapshot that returns false falls through to the track undo. That one copies the chain only
  // while hasData is set, so this must run before takeTrackOutOfPlayback clears it.
  if (editor.editorShown && editor.editorShown() && editor.takeEditorSnapshot && editor.takeEditorSnapshot()) return;
  saveTrackUndo(pattern, track);
}

void returnTrackToPlayback(int pattern, int track) {
  const int paused = pauseForEdit();
  // Becomes 1 whatever the edit left in the chain. The pause holds until the track is re-located,
  // since the old play position may point at a slot the edit moved or freed.
  sharedStore(&trackRecord(pattern, track).hasData, std::uint8_t{1}, std::memory_order_seq_cst);
  releaseEditedTrackNotes(pattern, track);
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
}

void setTrackCommandHooks(const TrackCommandHooks& newHooks) { hooks = newHooks; }
const TrackCommandHooks& trackCommandHooks() { return hooks; }

void keepEditorPlaceBeforeEdit() {
  if (hooks.keepEditorPlace) hooks.keepEditorPlace();
}

void syncEditorAfterEdit(int pattern, int track) {
  if (hooks.syncEditor) hooks.syncEditor(pattern, track);
}

void showTrackAfterEdit(int pattern, int track) {
  if (hooks.showTrack) hooks.showTrack(pattern, track);
}
