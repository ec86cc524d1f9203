/*
 * Lets the user choose a direction and an amount, then pushes the current track on OK. Both
 * choices live in pushSettings(), so the dialog opens on the last ones, and the push itself is
 * given only the pattern and the track.
 */
#include "dialogs/push_track_dialog.h"

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "processing/push_track.h"
#include "processing/track_command.h"
#include "resources/track_dialog_templates.h"

namespace {

using namespace push_ids;

class PushTrackDialog : public FunctionDialog {
 public:
  PushTrackDialog(WindowHost& host, int pattern, int track) : FunctionDialog(host, 0), pattern_(pattern), track_(track) {}

  void build(DialogWindow& dialog) override {
    addLength(VALUE, pushSettings().amount, lengthReference());
    dialog.checkItem(pushSettings().backward ? BACKWARD : FORWARD, true);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    // Stored at the click: BACKWARD gives true, FORWARD false. Cancel does not take it back.
    if (id == FORWARD || id == BACKWARD) pushSettings().backward = id == BACKWARD;
    if (id == DIALOG_OK) {
      // The fields are ended before the push runs, and the base class handles the command last.
      fields_.end(dialog);
      pushTrackConfirmed(pattern_, track_);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  int pattern_, track_;
};

}  // namespace

void showPushTrackDialog(WindowHost& host) {
  if (!currentTrackMayChange()) return;
  const auto dialogTemplate = patchDialogFont("DIALOG_PUSH_TRACK");
  if (!dialogTemplate) return;
  const EngineState& s = engineState();
  PushTrackDialog dialog(host, s.currentPattern, s.currentTrack);
  host.runDialog(*dialogTemplate, dialog);
}
