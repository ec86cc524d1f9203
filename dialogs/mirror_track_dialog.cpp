/*
 * Sets the pitch axis and the optional excluded channel for mirroring a track. The fields work
 * directly on mirrorSettings, so changes last beyond the dialog, even after CANCEL. Pattern and
 * track are fixed when it opens, once the current track is known to be changeable, and OK passes
 * them to mirrorConfirmed.
 */
#include "dialogs/mirror_track_dialog.h"

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "model/name_tables.h"
#include "processing/track_command.h"
#include "processing/twelve_tone.h"
#include "resources/track_dialog_templates.h"

namespace {

using namespace mirror_ids;

class MirrorTrackDialog : public FunctionDialog {
 public:
  MirrorTrackDialog(WindowHost& host, int pattern, int track) : FunctionDialog(host, 0), pattern_(pattern), track_(track) {}

  void build(DialogWindow& dialog) override {
    MirrorSettings& m = mirrorSettings();
    addNumber(NOTE, m.mirrorNote, 0, 127);
    // Stored as 0..15 and shown as 1..16.
    addNumber(CHANNEL, m.excludedChannel, 0, 15, 1);
    dialog.checkItem(EXCLUDE, m.excludeChannelOn);
  }
  std::string text(int itemId, int value) const override {
    return itemId == NOTE ? noteName(value) : FunctionDialog::text(itemId, value);
  }
  void onCommand(DialogWindow& dialog, int id) override {
    if (id == EXCLUDE) mirrorSettings().excludeChannelOn = dialog.itemChecked(EXCLUDE);
    if (id == DIALOG_OK) {
      // The fields are ended before mirrorConfirmed runs, so the settings no longer move under it.
      fields_.end(dialog);
      mirrorConfirmed(pattern_, track_);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  int pattern_, track_;
};

}  // namespace

void showMirrorTrackDialog(WindowHost& host) {
  if (!currentTrackMayChange()) return;
  const auto dialogTemplate = patchDialogFont("DIALOG_MIRROR_TRACK");
  if (!dialogTemplate) return;
  const EngineState& s = engineState();
  MirrorTrackDialog dialog(host, s.currentPattern, s.currentTrack);
  host.runDialog(*dialogTemplate, dialog);
}
