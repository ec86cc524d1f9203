/*
 * Lets the user step the controller number held in the engine's ccVolume, which the mixer's faders
 * use. A timer tick that names the field steps, clamps, stores and redraws the number, and onPaint
 * draws it from the engine state. Nothing waits for OK, so closing only ends the field and the
 * dialog.
 */
#include "editors/define_mixer_control.h"

#include <cstdio>

#include "model/engine_state.h"
#include "model/name_tables.h"
#include "views/field_drawing.h"

namespace {

constexpr int FADER_FIELD = 1;
constexpr DialogValueItem ITEMS[] = {{FADER_FIELD, FADER_CONTROL_ITEM}};

}  // namespace

std::string faderControlText(int controller) {
  const char* name = controllerName(controller);
  if (name[0] != 0) return name;
  // Sixteen bytes hold the text for numbers up to 127: nine characters, three digits, a space and
  // the zero.
  char text[16];
  std::snprintf(text, sizeof text, " Control %d ", controller);
  return text;
}

void DefineMixerControl::onInit(DialogWindow& dialog) {
  // Without a timer the dialog stays up without its stepping field; OK still closes it.
  values_.begin(dialog, host_, ITEMS);
}

void DefineMixerControl::onCommand(DialogWindow& dialog, int id) {
  if (id != DIALOG_OK && id != DIALOG_CANCEL) return;
  values_.end(dialog);
  dialog.end(id);
  // The main window is repainted after Cancel too, because the steps have already changed
  // ccVolume.
  host_.invalidateAll();
}

void DefineMixerControl::onMouse(DialogWindow&, MouseMessage message, int, int) { values_.mouse(message); }

void DefineMixerControl::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  if (values_.tick(dialog, host_.milliseconds(), code) != FADER_FIELD) return;
  EngineState& s = engineState();
  const int old = sharedLoad(&s.ccVolume);
  const int controller = clampValue(stepValue(old, code), 0, 127);
  // At 0 or 127 a further step is clamped back to the old number, so nothing is stored or drawn.
  if (controller == old) return;
  sharedStore(&s.ccVolume, static_cast<std::uint8_t>(controller));
  values_.drawValue(dialog, FADER_FIELD, faderControlText(controller));
}

void DefineMixerControl::onPaint(DialogWindow&, DrawContext& dc) {
  const PanelField* f = values_.field(FADER_FIELD);
  // Without the field there is no rectangle to draw in.
  if (f == nullptr) return;
  DrawContext* outer = currentDc();
  setCurrentDc(&dc);
  // The alignment and the box need the dialog's context; the outer one is made current again at
  // the end.
  dc.setTextAlign(TextAlign::Right);
  drawValueBox(f->rect, faderControlText(sharedLoad(&engineState().ccVolume)), false, STYLE_WINDOW);
  setCurrentDc(outer);
}

void runDefineMixerControl(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("DEFINE_MIXER_CTRL");
  if (!dialogTemplate) return;
  DefineMixerControl dialog(host);
  host.runDialog(*dialogTemplate, dialog);
}
