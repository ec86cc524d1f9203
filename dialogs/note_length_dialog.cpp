/*
 * Lets the user choose one length operation, a length and the range it covers, and applies them to
 * the current track on OK. The choices live in the shared lengthSettings(): build fills the
 * controls from it, and onCommand writes the radio buttons and the combo box back. The change
 * itself is started with only the pattern, the track and the part locators, so the settings have
 * to be stored before that call. Pattern and track are fixed when the dialog opens.
 */
#include "dialogs/note_length_dialog.h"

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "processing/note_lengths.h"
#include "processing/part_locators.h"
#include "processing/track_command.h"
#include "resources/track_dialog_templates.h"

namespace {

using namespace length_ids;

constexpr const char* const PART_CHOICES[] = {"OFF", "Part Change"};

struct Choice {
  std::uint16_t button;
  LengthOperation operation;
};
constexpr Choice CHOICES[] = {{MINIMUM, LengthOperation::Minimum},
                              {MAXIMUM, LengthOperation::Maximum},
                              {ADD, LengthOperation::Add},
                              {SUB, LengthOperation::Sub},
                              {FIXED, LengthOperation::Fixed}};

class NoteLengthDialog : public FunctionDialog {
 public:
  NoteLengthDialog(WindowHost& host, int pattern, int track, Tick offset)
      : FunctionDialog(host, offset), pattern_(pattern), track_(track) {}

  void build(DialogWindow& dialog) override {
    LengthSettings& l = lengthSettings();
    l.operation = LengthOperation::Minimum;  // whatever was used last time
    dialog.checkItem(MINIMUM, true);
    addLength(VALUE, l.value, lengthReference());
    addLocators(LEFT, RIGHT);
    dialog.setComboItems(PART, PART_CHOICES);
    dialog.selectComboItem(PART, l.partChange ? 1 : 0);
  }

  void onCommand(DialogWindow& dialog, int id) override {
    // The operation is stored at the click, not on OK; after a Cancel it stays in the settings
    // until build sets Minimum again.
    for (const Choice& c : CHOICES)
      if (c.button == id) lengthSettings().operation = c.operation;
    if (id == DIALOG_OK) {
      fields_.end(dialog);
      // The combo box is read only here, so partChange keeps its earlier value until OK.
      lengthSettings().partChange = dialog.comboSelection(PART) == 1;
      changeNoteLengthsConfirmed(pattern_, track_, partLeft, partRight);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  int pattern_, track_;
};

}  // namespace

void showNoteLengthDialog(WindowHost& host) {
  if (!currentTrackMayChange()) return;
  const auto dialogTemplate = patchDialogFont("DIALOG_CHANGE_NOTE_LEN");
  if (!dialogTemplate) return;
  const Tick offset = settlePositionDisplay();
  const EngineState& s = engineState();
  NoteLengthDialog dialog(host, s.currentPattern, s.currentTrack, offset);
  host.runDialog(*dialogTemplate, dialog);
}
