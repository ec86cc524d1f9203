/*
 * Sets which modifications apply to a track, their amounts and the part they cover. The amounts
 * are number fields directly over modifySettings, while quantize and the On/Off switches go
 * through members of the dialog that are copied to the settings on each change. The base class
 * steps and draws the fields; this class adds the clicks on switches. OK stores the part choice
 * and passes the track and locators to modifyTrackConfirmed.
 */
#include "dialogs/modify_track_dialog.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "dialogs/function_dialog.h"
#include "model/engine_state.h"
#include "processing/modify_track.h"
#include "processing/part_locators.h"
#include "processing/track_command.h"
#include "resources/track_dialog_templates.h"

namespace {

using namespace modify_ids;

// Uneven steps, so the field walks through the indices of this table: a stored 16 is index 5, and
// the next index gives 24.
constexpr std::int16_t QUANTIZE_STEPS[] = {MODIFY_QUANTIZE_NO, 4, 6, 8, 12, 16, 24, 32, 48};
constexpr int QUANTIZE_STEP_COUNT = static_cast<int>(std::size(QUANTIZE_STEPS));
constexpr const char* const PART_CHOICES[] = {"OFF", "Part Modify"};

// The On/Off fields and the switches they show.
struct Switch {
  // The member pointer lets one loop reset, draw and toggle all the switches; a new one needs only
  // a row in SWITCHES and its dialog item.
  std::uint16_t itemId;
  bool ModifySettings::*on;
};
constexpr Switch SWITCHES[] = {{CHANNEL_ON, &ModifySettings::channelOn},
                               {TRANSPOSE_ON, &ModifySettings::transposeOn},
                               {VELOCITY_ON, &ModifySettings::velocityOn},
                               {COMPRESS_ON, &ModifySettings::compressOn},
                               {QUANTIZE_ON, &ModifySettings::quantizeOn}};
constexpr int SWITCH_COUNT = static_cast<int>(std::size(SWITCHES));

// A value missing from the table falls back to index 0, shown as "NO".
int quantizeIndex(std::int16_t value) {
  const auto at = std::find(std::begin(QUANTIZE_STEPS), std::end(QUANTIZE_STEPS), value);
  return at == std::end(QUANTIZE_STEPS) ? 0 : static_cast<int>(at - std::begin(QUANTIZE_STEPS));
}

// All four edges count as inside.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

class ModifyTrackDialog : public FunctionDialog {
 public:
  ModifyTrackDialog(WindowHost& host, int pattern, int track, Tick offset)
      : FunctionDialog(host, offset), pattern_(pattern), track_(track) {}

  void build(DialogWindow& dialog) override {
    ModifySettings& m = modifySettings();
    for (const Switch& s : SWITCHES) m.*s.on = false;  // a modification applies only once switched on here
    // The base class keeps a pointer to this index, so it has to be a member and not a local.
    quantizeStep_ = static_cast<std::int16_t>(quantizeIndex(m.quantize));
    addNumber(CHANNEL, m.channel, 0, 15, 1);
    addNumber(TRANSPOSE, m.transpose, -64, 64);
    addNumber(VELOCITY, m.velocity, -99, 127);
    addNumber(COMPRESS, m.compress, 0, 4);
    addNumber(QUANTIZE, quantizeStep_, 0, QUANTIZE_STEP_COUNT - 1);
    // Added as number fields to get a rectangle and be drawn through text. They make 10 with the
    // five amounts, within the base class's limit of 16. Their zeros match the settings just
    // cleared.
    for (int i = 0; i < SWITCH_COUNT; ++i) addNumber(SWITCHES[i].itemId, switchShown_[i], 0, 1);
    addLocators(LEFT, RIGHT);
    dialog.setComboItems(PART, PART_CHOICES);
    dialog.selectComboItem(PART, m.partModify ? 1 : 0);
  }

  // The switches change by a click, not while the button is held.
  bool active(int itemId) const override { return switchIndex(itemId) < 0; }

  std::string text(int itemId, int value) const override {
    // The value here is the index, not the step: 3 shows "8".
    if (itemId == QUANTIZE) return value == 0 ? "NO" : std::to_string(QUANTIZE_STEPS[value]);
    if (switchIndex(itemId) >= 0) return value ? " On" : "Off";
    return FunctionDialog::text(itemId, value);
  }

  void changed(DialogWindow&, int itemId) override {
    // Keeps the setting in line with the index; the other amounts need no such copy, as their
    // fields write to the settings themselves.
    if (itemId == QUANTIZE) modifySettings().quantize = QUANTIZE_STEPS[quantizeStep_];
  }

  // The base class sees each message first but leaves the switches alone, as active excludes them.
  // A left press then toggles the switch under it once, however long the button is held.
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override {
    FunctionDialog::onMouse(dialog, message, x, y);
    if (message != MouseMessage::LeftDown) return;
    for (int i = 0; i < SWITCH_COUNT; ++i) {
      const PanelField* f = fields_.field(SWITCHES[i].itemId);
      if (f == nullptr || !inside(f->rect, x, y)) continue;
      // The shown value and the setting must change together, since drawing reads the first and
      // the operation the second.
      switchShown_[i] = static_cast<std::int16_t>(!switchShown_[i]);
      modifySettings().*SWITCHES[i].on = switchShown_[i] != 0;
      redraw(dialog, SWITCHES[i].itemId);
    }
  }

  void onCommand(DialogWindow& dialog, int id) override {
    if (id == DIALOG_OK) {
      fields_.end(dialog);
      // The combo box is read only here, so CANCEL leaves partModify as it was.
      modifySettings().partModify = dialog.comboSelection(PART) == 1;
      modifyTrackConfirmed(pattern_, track_, partLeft, partRight);
    }
    FunctionDialog::onCommand(dialog, id);
  }

 private:
  static int switchIndex(int itemId) {
    for (int i = 0; i < SWITCH_COUNT; ++i)
      if (SWITCHES[i].itemId == itemId) return i;
    // -1 marks an item that is not a switch; active and text rely on it.
    return -1;
  }

  int pattern_, track_;
  std::int16_t quantizeStep_ = 0;
  std::int16_t switchShown_[SWITCH_COUNT] = {};
};

}  // namespace

void showModifyTrackDialog(WindowHost& host) {
  if (!currentTrackMayChange()) return;
  const auto dialogTemplate = patchDialogFont("DIALOG_MODIFY_TRK");
  if (!dialogTemplate) return;
  // Comes after the refusal and the template check, so the user is not asked about positions for a
  // dialog that will not open.
  const Tick offset = settlePositionDisplay();
  const EngineState& s = engineState();
  ModifyTrackDialog dialog(host, s.currentPattern, s.currentTrack, offset);
  host.runDialog(*dialogTemplate, dialog);
}
