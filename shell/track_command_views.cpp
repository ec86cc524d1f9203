/*
 * Registers the callbacks through which track commands and event transforms reach the views; the
 * four view callbacks check which view is up and do nothing when theirs is not.
 */
#include "shell/track_command_views.h"

#include "editors/editor_frame.h"
#include "processing/quantize.h"
#include "processing/track_check.h"
#include "processing/track_command.h"
#include "processing/transform_track.h"
#include "views/track_list.h"
#include "views/upper_area.h"

namespace {

// The hook may be unset, so it is tested before the call; without it the editor counts as hidden.
bool editorShown() {
  const QuantizeHooks& editor = quantizeHooks();
  return editor.editorShown && editor.editorShown();
}

void keepPlace() {
  if (editorShown()) keepEditorPlace();
}

void syncEditor(int pattern, int track) {
  if (!editorShown()) return;
  syncEditorTrack(pattern, track);
  repositionEditor();
}

void showTrack(int, int track) {
  if (mainViewActive == 0) return;
  selectTrack(track);
  redrawTrackList();
}

// The transform of events asks for the track check afterwards, without an undo copy.
void checkAfterTransform(int pattern, int track) { checkTrack(pattern, track, 0); }

// The main view comes first: the editor is repositioned only when mainViewActive is 0.
void redrawTrackView() {
  if (mainViewActive != 0) redrawTrackList();
  else if (editorShown()) repositionEditor();
}

}  // namespace

void installTrackCommandViews() {
  TrackCommandHooks hooks;
  hooks.keepEditorPlace = keepPlace;
  hooks.syncEditor = syncEditor;
  hooks.showTrack = showTrack;
  hooks.redrawTrackView = redrawTrackView;
  setTrackCommandHooks(hooks);
  setTransformTrackCheck(checkAfterTransform);
}
