/*
 * Plugs the views into the code that reaches them through hooks: chase, recording, the list
 * panels, the mixer, the editor, the tempo track dialog and the track commands.
 */
#include "shell/view_setup.h"

#include "dialogs/process_tempo_track.h"
#include "editors/editor_view.h"
#include "editors/mixer.h"
#include "editors/mixer_view.h"
#include "model/mixer_snapshots.h"
#include "model/locate.h"
#include "processing/recording.h"
#include "shell/program_state.h"
#include "shell/track_command_views.h"
#include "views/arrangement_list.h"
#include "views/chase.h"
#include "views/track_list.h"

namespace {

bool mixerShown() { return mixerActive != 0; }

}  // namespace

void installViewSeams() {
  setChaseFunction(&computeChase);
  // Works on a copy of the hooks already installed, so that setting the two mixer entries leaves
  // the others as they were.
  RecordingHooks recording = recordingHooks();
  recording.mixerShown = &mixerShown;
  recording.mixerPort = &mixerPortShown;
  setRecordingHooks(recording);
  installArrangementListPanel();
  installTrackListPanel();
  resetMixer();
  resetMixerView();
  setMixerView(mixerUpperView());
  // One line per view: setArrangementListPanel / setTrackListPanel (the lists), setEditorView
  // (the editor), setMixerView (the mixer).
  installEditorView();
  setProcessTempoTrack(runProcessTempoTrack);
  installTrackCommandViews();
}
