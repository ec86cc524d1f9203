/*
 * Offers two ways to change the tempo track, a percentage and a ramp, each with its own OK button.
 * Timer ticks step the fields: positions_ handles the two locators, and onTimer handles the
 * percentage and the ramp tempos. onCommand runs the chosen operation and ends the dialog with the
 * button's id, from which runProcessTempoTrack tells its caller whether to redraw.
 */
#include "dialogs/process_tempo_track.h"

#include <string>

#include "processing/part_locators.h"
#include "processing/tempo_processing.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"

// onTimer steps both ramp tempos in place, so a new value is there at the next opening even after
// Cancel.
int rampStartTempo = 100;
int rampEndTempo = 120;

namespace {

constexpr DialogValueItem ITEMS[] = {{TEMPO_PERCENT_ITEM, TEMPO_PERCENT_ITEM},
                                     {RAMP_START_ITEM, RAMP_START_ITEM},
                                     {RAMP_LEFT_ITEM, RAMP_LEFT_ITEM},
                                     {RAMP_END_ITEM, RAMP_END_ITEM},
                                     {RAMP_RIGHT_ITEM, RAMP_RIGHT_ITEM}};

}  // namespace

void ProcessTempoTrackDialog::onInit(DialogWindow& dialog) {
  // The percentage starts at 0 at each opening, and its limits are fetched again because they are
  // not constants.
  percent_ = 0;
  const TempoPercentLimits limits = tempoPercentLimits();
  min_ = limits.min;
  max_ = limits.max;
  positions_.addLocators(RAMP_LEFT_ITEM, RAMP_RIGHT_ITEM);
  // Without a timer the dialog stays up without stepping its fields; its buttons still work.
  values_.begin(dialog, host_, ITEMS);
  dialog.focusItem(DIALOG_CANCEL);
}

void ProcessTempoTrackDialog::onCommand(DialogWindow& dialog, int id) {
  if (id != TEMPO_PERCENT_OK && id != RAMP_OK && id != DIALOG_CANCEL) return;
  // The hook has to run before the processing below, while the tempo events are still the old
  // ones. Cancel skips it.
  if (id != DIALOG_CANCEL && beforeChange_ != nullptr) beforeChange_();
  if (id == TEMPO_PERCENT_OK) processTempoPercent(percent_);
  if (id == RAMP_OK) processTempoRamp(rampStartTempo, rampEndTempo, partLeft, partRight);
  values_.end(dialog);
  dialog.end(id);
}

void ProcessTempoTrackDialog::onMouse(DialogWindow&, MouseMessage message, int, int) { values_.mouse(message); }

void ProcessTempoTrackDialog::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  const int field = values_.tick(dialog, host_.milliseconds(), code);
  // Field 0 means there is nothing to step. The locators get the first try; only a field they do
  // not take goes on to the plain numbers.
  if (field == 0 || positions_.step(dialog, values_, field, code)) return;
  int* value = field == TEMPO_PERCENT_ITEM ? &percent_
               : field == RAMP_START_ITEM  ? &rampStartTempo
               : field == RAMP_END_ITEM    ? &rampEndTempo
                                           : nullptr;
  if (value == nullptr) return;
  // The percentage keeps to the limits fetched in onInit, the ramp tempos to the fixed tempo
  // range.
  const int lo = field == TEMPO_PERCENT_ITEM ? min_ : TEMPO_LOWEST;
  const int hi = field == TEMPO_PERCENT_ITEM ? max_ : TEMPO_HIGHEST;
  const int stepped = clampValue(stepValue(*value, code), lo, hi);
  // A value already at its limit comes back unchanged from the clamp and is not drawn again.
  if (stepped == *value) return;
  *value = stepped;
  values_.drawValue(dialog, field, std::to_string(stepped));
}

void ProcessTempoTrackDialog::onPaint(DialogWindow&, DrawContext& dc) {
  values_.drawValue(dc, TEMPO_PERCENT_ITEM, std::to_string(percent_));
  values_.drawValue(dc, RAMP_START_ITEM, std::to_string(rampStartTempo));
  values_.drawValue(dc, RAMP_END_ITEM, std::to_string(rampEndTempo));
  positions_.draw(dc, values_);
}

bool runProcessTempoTrack(WindowHost& host, void (*beforeChange)()) {
  const auto dialogTemplate = patchDialogFont("DIALOG_PROCESS_TEMPO_TRK");
  if (!dialogTemplate) return false;
  ProcessTempoTrackDialog dialog(host, beforeChange);
  const int result = host.runDialog(*dialogTemplate, dialog);
  return result == TEMPO_PERCENT_OK || result == RAMP_OK;
}
