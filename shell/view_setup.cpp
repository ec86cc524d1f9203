#include "shell/view_setup.h"

#include "editors/editor_view.h"
#include "model/locate.h"
#include "processing/recording.h"
#include "shell/program_state.h"
#include "views/chase.h"

namespace {

bool mixerShown() { return mixerActive != 0; }

}  // namespace

void installViewSeams() {
  setChaseFunction(&computeChase);
  RecordingHooks recording = recordingHooks();
  recording.mixerShown = &mixerShown;
  setRecordingHooks(recording);
  // One line per view: setArrangementListPanel / setTrackListPanel (the lists), setEditorView
  // (the editor), setMixerView (the mixer, which also sets recording.mixerPort).
  installEditorView();
}
