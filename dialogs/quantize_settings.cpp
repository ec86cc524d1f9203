/*
 * Edits the quantize mode in the preferences and the strength and swing in the song settings.
 * Radio buttons write the mode in onCommand; the two numbers are stepped by timer ticks in onTimer
 * and drawn from the song settings in onPaint. Since each change is stored at once, OK and Cancel
 * share one closing path.
 */
#include "dialogs/quantize_settings.h"

#include "model/song_settings.h"
#include "views/field_drawing.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"

namespace {

constexpr int STRENGTH_FIELD = 1;
constexpr int SWING_FIELD = 2;
constexpr DialogValueItem ITEMS[] = {{STRENGTH_FIELD, QUANT_STRENGTH_ITEM}, {SWING_FIELD, QUANT_SWING_ITEM}};

}  // namespace

std::string strengthText(int strength) { return std::to_string(strength); }
// The stored factor runs from -9 to 10 and is shown as -90 to 100; a factor of 3 reads "30".
std::string swingText(int swing) { return std::to_string(swing * 10); }

void QuantizeSettingsDialog::onInit(DialogWindow& dialog) {
  if (!values_.begin(dialog, host_, ITEMS)) {
    // Cancel on the timer message abandons the dialog.
    dialog.end(DIALOG_CANCEL);
    // The dialog is already ended, so its controls are not set up any more.
    return;
  }
  // A mode other than Smart checks the Tight button.
  const bool smart = preferences().quantizeMode == QuantizeMode::Smart;
  dialog.checkItem(QUANT_TIGHT_ITEM, !smart);
  dialog.checkItem(QUANT_SMART_ITEM, smart);
  dialog.focusItem(DIALOG_OK);
}

void QuantizeSettingsDialog::onCommand(DialogWindow& dialog, int id) {
  if (id == QUANT_TIGHT_ITEM) {
    preferences().quantizeMode = QuantizeMode::Tight;
  } else if (id == QUANT_SMART_ITEM) {
    preferences().quantizeMode = QuantizeMode::Smart;
  } else if (id == DIALOG_OK || id == DIALOG_CANCEL) {
    values_.end(dialog);
    dialog.end(id);
  }
}

void QuantizeSettingsDialog::onMouse(DialogWindow&, MouseMessage message, int, int) { values_.mouse(message); }

void QuantizeSettingsDialog::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  const int field = values_.tick(dialog, host_.milliseconds(), code);
  SongSettings& ss = songSettings();
  if (field == STRENGTH_FIELD) {
    // Stepping below 0 or above 100 gives the limit itself, which equals the old value there, so
    // the tick ends without a store or redraw.
    const int value = clampValue(stepValue(ss.quantizeStrength, code), 0, 100);
    if (value == ss.quantizeStrength) return;
    ss.quantizeStrength = static_cast<std::int16_t>(value);
    values_.drawValue(dialog, STRENGTH_FIELD, strengthText(value));
  } else if (field == SWING_FIELD) {
    // The limits are in stored units, not in the tens shown: 10 stepped up becomes 11, is cut back
    // to 10 and changes nothing.
    const int value = clampValue(stepValue(ss.swingFactor, code), -9, 10);
    if (value == ss.swingFactor) return;
    ss.swingFactor = static_cast<std::int16_t>(value);
    values_.drawValue(dialog, SWING_FIELD, swingText(value));
  }
}

void QuantizeSettingsDialog::onPaint(DialogWindow&, DrawContext& dc) {
  DrawContext* outer = currentDc();
  // drawValueBox draws into the current context, so the dialog's own takes that place until both
  // fields are done.
  setCurrentDc(&dc);
  dc.setTextAlign(TextAlign::Right);
  if (const PanelField* f = values_.field(STRENGTH_FIELD))
    drawValueBox(f->rect, strengthText(songSettings().quantizeStrength), false, STYLE_WINDOW);
  if (const PanelField* f = values_.field(SWING_FIELD))
    drawValueBox(f->rect, swingText(songSettings().swingFactor), false, STYLE_WINDOW);
  setCurrentDc(outer);
}

void runQuantizeSettings(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("DIALOG_QUANT_SET");
  if (!dialogTemplate) return;
  QuantizeSettingsDialog dialog(host);
  host.runDialog(*dialogTemplate, dialog);
}
