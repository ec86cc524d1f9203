/*
 * Edits engine and song settings through tables that tie a control id to the engine byte behind
 * it. Check boxes and value fields share one pattern: onInit or onPaint shows the engine's byte,
 * and a click or a timer tick writes it back at once. For a value field the tick yields a field id
 * and a step code; onTimer then steps, clamps, stores and redraws. The mouse button direction goes
 * to the song settings, and the two channel lists are read back only on OK.
 */
#include "dialogs/overall_settings.h"

#include <cstdio>

#include "dialogs/channel_list.h"
#include "editors/event_row.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/name_tables.h"
#include "model/song_settings.h"
#include "views/field_drawing.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"

namespace {

// The engine keeps "none" as 255 in its byte fields.
constexpr int NONE = -1;
// signedByte turns a stored 255 into -1 so that "none" lies just below 0 when stepping, and byteOf
// turns it back: 0 stepped down by one becomes -1 and is stored as 255.
int signedByte(std::uint8_t v) { return v == 255 ? NONE : v; }
std::uint8_t byteOf(int v) { return static_cast<std::uint8_t>(v < 0 ? 255 : v); }

struct CheckItem {
  int id;
  std::uint8_t EngineState::*field;
};
constexpr CheckItem CHECKS[] = {
    {620, &EngineState::filterNotes},     {621, &EngineState::filterPolyPress},
    {622, &EngineState::filterChanPress}, {623, &EngineState::filterProgram},
    {624, &EngineState::filterPitchWheel}, {625, &EngineState::filterSysex},
    {OVERALL_REMAP_ON_ITEM, &EngineState::remapOn},
};

// Selects the format in valueText. Channel and OffChannel show the stored number plus one, so 9
// appears as 10; OffChannel shows dashes for a negative value.
enum class Shown { Controller, Port, Channel, Note, Number, OffChannel };

// A value field: its control, the engine field it steps, its range and how it is shown. The
// field id is the control's id.
struct ValueItem {
  int id;
  std::uint8_t EngineState::*field;
  int lo, hi;
  Shown shown;
  bool preview;  // a change plays the click once
};
// A lower limit of NONE also tells valueOf to decode 255 as "none"; a field with a limit of 0 or
// more is read as a plain byte. The click velocity starts at 1 because a MIDI note-on with
// velocity 0 means note-off.
constexpr ValueItem VALUES[] = {
    {OVERALL_REMAP_FROM_ITEM, &EngineState::remapFrom, 0, 127, Shown::Controller, false},
    {OVERALL_REMAP_TO_ITEM, &EngineState::remapTo, 0, 127, Shown::Controller, false},
    {OVERALL_THRU_OFF_ITEM, &EngineState::thruOffChannel, NONE, 15, Shown::OffChannel, false},
    {OVERALL_CLICK_PORT_ITEM, &EngineState::clickPort, 0, 1, Shown::Port, false},
    {OVERALL_CLICK_CHANNEL_ITEM, &EngineState::clickChannel, 0, 15, Shown::Channel, true},
    {OVERALL_CLICK_NOTE_ITEM, &EngineState::clickNote, 0, 127, Shown::Note, true},
    {OVERALL_CLICK_VELOCITY_ITEM, &EngineState::clickVelocity, 1, 127, Shown::Number, true},
    {OVERALL_FILTER_CTRL1_ITEM, &EngineState::filterCtrl1, NONE, 127, Shown::Controller, false},
    {OVERALL_FILTER_CTRL2_ITEM, &EngineState::filterCtrl2, NONE, 127, Shown::Controller, false},
};
// values_ is started with this table alone, so a new row in VALUES needs a row here too.
constexpr DialogValueItem FIELD_ITEMS[] = {
    {OVERALL_REMAP_FROM_ITEM, OVERALL_REMAP_FROM_ITEM},     {OVERALL_REMAP_TO_ITEM, OVERALL_REMAP_TO_ITEM},
    {OVERALL_THRU_OFF_ITEM, OVERALL_THRU_OFF_ITEM},         {OVERALL_CLICK_PORT_ITEM, OVERALL_CLICK_PORT_ITEM},
    {OVERALL_CLICK_CHANNEL_ITEM, OVERALL_CLICK_CHANNEL_ITEM}, {OVERALL_CLICK_NOTE_ITEM, OVERALL_CLICK_NOTE_ITEM},
    {OVERALL_CLICK_VELOCITY_ITEM, OVERALL_CLICK_VELOCITY_ITEM}, {OVERALL_FILTER_CTRL1_ITEM, OVERALL_FILTER_CTRL1_ITEM},
    {OVERALL_FILTER_CTRL2_ITEM, OVERALL_FILTER_CTRL2_ITEM},
};

int valueOf(const ValueItem& item) {
  const std::uint8_t raw = sharedLoad(&(engineState().*item.field));
  return item.lo < 0 ? signedByte(raw) : raw;
}

std::string valueText(const ValueItem& item, int v) {
  switch (item.shown) {
    case Shown::Controller: return controllerFieldText(v);
    case Shown::Port: return v == 0 ? "A" : "B";
    case Shown::Channel: return std::to_string(v + 1);
    case Shown::Note: return noteName(v);
    case Shown::Number: return std::to_string(v);
    case Shown::OffChannel: return v < 0 ? " -- " : std::to_string(v + 1);
  }
  // Reached only by a value outside the enumeration; the field would then show an empty text.
  return {};
}

// Returns null for an id that is not in VALUES; onTimer relies on this to ignore ticks that name
// no value field.
const ValueItem* valueItem(int id) {
  for (const ValueItem& v : VALUES)
    if (v.id == id) return &v;
  return nullptr;
}

}  // namespace

std::string controllerFieldText(int controller) {
  if (controller < 0) return " Control -- ";
  const char* name = controllerName(controller);
  // An empty name in the table means the controller has none, so its number is shown instead.
  if (name[0] != 0) return name;
  char text[24];
  std::snprintf(text, sizeof text, " Control %d", controller);
  return text;
}

void sendClickPreview() {
  const EngineState& s = engineState();
  // 0x90 is the note-on status and its low four bits carry the channel: stored channel 9 gives
  // 0x99. The mask keeps a larger byte from changing the kind of message.
  requestSingleMessage(static_cast<std::uint8_t>(0x90 + (sharedLoad(&s.clickChannel) & 0x0F)), sharedLoad(&s.clickNote),
                       sharedLoad(&s.clickVelocity), sharedLoad(&s.clickPort));
}

void OverallSettingsDialog::onInit(DialogWindow& dialog) {
  const EngineState& s = engineState();
  fillChannelList(dialog, OVERALL_NO_TRANSPOSE_A_ITEM, s.noTransposeA);
  fillChannelList(dialog, OVERALL_NO_TRANSPOSE_B_ITEM, s.noTransposeB);
  // Only the value 1 counts as "left increases"; whatever else is stored checks the right button.
  const bool left = songSettings().mouseIncButton == 1;
  dialog.checkItem(OVERALL_LEFT_INCREASES_ITEM, left);
  dialog.checkItem(OVERALL_RIGHT_INCREASES_ITEM, !left);
  for (const CheckItem& c : CHECKS) dialog.checkItem(c.id, sharedLoad(&(s.*c.field)) != 0);
  // Cancel on the timer message ends the initialisation: the dialog stays without its fields.
  values_.begin(dialog, host_, FIELD_ITEMS);
  dialog.focusItem(DIALOG_OK);
}

void OverallSettingsDialog::onCommand(DialogWindow& dialog, int id) {
  EngineState& s = engineState();
  for (const CheckItem& c : CHECKS)
    if (c.id == id) {
      sharedStore(&(s.*c.field), static_cast<std::uint8_t>(dialog.itemChecked(id) ? 1 : 0));
      return;
    }
  SongSettings& ss = songSettings();
  if (id == OVERALL_LEFT_INCREASES_ITEM || id == OVERALL_RIGHT_INCREASES_ITEM) {
    const bool left = id == OVERALL_LEFT_INCREASES_ITEM;
    // Both settings are written together so that increase and decrease stay on different buttons.
    ss.mouseIncButton = left ? 1 : 2;
    ss.mouseDecButton = left ? 2 : 1;
  } else if (id == DIALOG_OK) {
    readChannelList(dialog, OVERALL_NO_TRANSPOSE_A_ITEM, s.noTransposeA);
    readChannelList(dialog, OVERALL_NO_TRANSPOSE_B_ITEM, s.noTransposeB);
    // Both ways of closing end the value fields first, while the dialog they belong to is still
    // up.
    values_.end(dialog);
    dialog.end(DIALOG_OK);
  } else if (id == DIALOG_CANCEL) {
    values_.end(dialog);
    dialog.end(DIALOG_CANCEL);
  }
}

void OverallSettingsDialog::onMouse(DialogWindow&, MouseMessage message, int, int) { values_.mouse(message); }

void OverallSettingsDialog::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  const ValueItem* item = valueItem(values_.tick(dialog, host_.milliseconds(), code));
  if (item == nullptr) return;
  const int old = valueOf(*item);
  const int value = clampValue(stepValue(old, code), item->lo, item->hi);
  // At a limit the clamp gives back the old value: channel 15 stepped up becomes 16, then 15
  // again. Nothing is stored or redrawn, and the click stays silent.
  if (value == old) return;
  sharedStore(&(engineState().*item->field), byteOf(value));
  values_.drawValue(dialog, item->id, valueText(*item, value));
  // Comes after the store, because sendClickPreview reads the channel, note, velocity and port
  // from the engine state.
  if (item->preview) sendClickPreview();
}

void OverallSettingsDialog::onPaint(DialogWindow&, DrawContext& dc) {
  DrawContext* outer = currentDc();
  // drawValueBox is given no context, so the dialog's own is made the current one for the loop and
  // the outer one is put back afterwards.
  setCurrentDc(&dc);
  dc.setTextAlign(TextAlign::Right);
  // A value without a field in values_ is skipped, since there is no rectangle to draw it in.
  for (const ValueItem& v : VALUES)
    if (const PanelField* f = values_.field(v.id)) drawValueBox(f->rect, valueText(v, valueOf(v)), false, STYLE_WINDOW);
  setCurrentDc(outer);
}

void runOverallSettings(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("DIALOG_OVERALL_SETTINGS");
  if (!dialogTemplate) return;
  OverallSettingsDialog dialog(host);
  host.runDialog(*dialogTemplate, dialog);
}
