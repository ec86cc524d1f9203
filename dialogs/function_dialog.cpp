/*
 * Runs the editable fields shared by the function dialogs: numbers, positions, part locators and
 * one length. On opening, build registers pointers to the values, and the field handler then
 * receives the collected items. Each timer tick may name a field and a step code; onTimer changes
 * the value in place, redraws it and calls changed. Derived dialogs shape this through active,
 * limits and text.
 */
#include "dialogs/function_dialog.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "model/song_structure.h"
#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "views/mouse_input.h"
#include "views/track_list.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/panel_field.h"

void FunctionDialog::addItem(int itemId) {
  // An item beyond the table's capacity is dropped silently, so MAX_DIALOG_FIELDS must cover the
  // largest dialog.
  if (itemCount_ < MAX_DIALOG_FIELDS) items_[itemCount_++] = {itemId, itemId};
}

void FunctionDialog::addNumber(int itemId, std::int16_t& value, int lo, int hi, int shownBase, bool cycling) {
  if (numberCount_ >= MAX_NUMBERS) return;
  // Keeps the address of the value, which must therefore outlive the dialog; steps write through
  // it at once, without waiting for OK.
  numbers_[numberCount_++] = {itemId, &value, lo, hi, shownBase, cycling};
  addItem(itemId);
}

void FunctionDialog::addPosition(int itemId, Tick& value) {
  positions_.add(itemId, value);
  addItem(itemId);
}

void FunctionDialog::addLocators(int leftItemId, int rightItemId) {
  positions_.addLocators(leftItemId, rightItemId);
  addItem(leftItemId);
  addItem(rightItemId);
}

void FunctionDialog::addLength(int itemId, Tick& value, Tick reference) {
  // There is room for one length; a second call would replace the first.
  length_ = {itemId, &value, reference};
  addItem(itemId);
}

void FunctionDialog::onInit(DialogWindow& dialog) {
  // Must come first, because begin is handed the items that build registers.
  build(dialog);
  fields_.begin(dialog, host_, {items_, static_cast<std::size_t>(itemCount_)});
  dialog.focusItem(DIALOG_OK);
}

void FunctionDialog::onTimer(DialogWindow& dialog, int id) {
  if (id != DIALOG_TIMER_ID) return;
  int code = 0;
  const int fieldId = fields_.tick(dialog, host_.milliseconds(), code);
  if (fieldId == 0 || !active(fieldId)) return;
  // Positions and locators get the first try; a field they don't claim falls through to the
  // length, then to the numbers.
  if (positions_.step(dialog, fields_, fieldId, code)) {
    changed(dialog, fieldId);
    return;
  }
  if (length_.value != nullptr && fieldId == length_.itemId) {
    const PanelField* f = fields_.field(fieldId);
    if (f == nullptr) return;
    // The step is worked out at the place where the length ends, reference plus length, and then
    // added to the length alone.
    const Tick v = *length_.value + positionStep(length_.reference + *length_.value, 0, f->rect.right,
                                                 dialog.cursorPos().x, code);
    *length_.value = std::clamp<Tick>(v, 0, MAX_POSITION);
    fields_.drawValue(dialog, fieldId, formatLength(length_.reference, *length_.value));
    changed(dialog, fieldId);
    return;
  }
  const Number* n = number(fieldId);
  if (n == nullptr) return;
  int lo = n->lo;
  int hi = n->hi;
  // Asked at each step, since the bounds can depend on another field's present value.
  limits(fieldId, lo, hi);
  int v = stepValue(*n->value, code);
  if (n->cycling) {
    const int span = hi - lo + 1;
    // The remainder of a negative number is negative in C++, so span is added before the second
    // one. With limits 0 to 2, 3 becomes 0 and -1 becomes 2.
    v = lo + ((v - lo) % span + span) % span;
  } else {
    v = clampValue(v, lo, hi);
  }
  *n->value = static_cast<std::int16_t>(v);
  redraw(dialog, fieldId);
  changed(dialog, fieldId);
}

void FunctionDialog::onMouse(DialogWindow&, MouseMessage message, int, int) { fields_.mouse(message); }

void FunctionDialog::onPaint(DialogWindow&, DrawContext& dc) {
  positions_.draw(dc, fields_);
  if (length_.value != nullptr) fields_.drawValue(dc, length_.itemId, formatLength(length_.reference, *length_.value));
  for (int i = 0; i < numberCount_; ++i) fields_.drawValue(dc, numbers_[i].itemId, shown(numbers_[i]));
}

// The copy dialogs already call end on OK, so it must bear a second call.
void FunctionDialog::onDestroy(DialogWindow& dialog) { fields_.end(dialog); }

std::string FunctionDialog::text(int itemId, int value) const {
  const Number* n = number(itemId);
  // With a shown base of 1, a stored 0 reads "1".
  return std::to_string(value + (n != nullptr ? n->shownBase : 0));
}

void FunctionDialog::redraw(DialogWindow& dialog, int itemId) {
  // An id that isn't a registered number draws nothing.
  if (const Number* n = number(itemId)) fields_.drawValue(dialog, itemId, shown(*n));
}

void FunctionDialog::redrawNumbers(DialogWindow& dialog) {
  for (int i = 0; i < numberCount_; ++i) redraw(dialog, numbers_[i].itemId);
}

const FunctionDialog::Number* FunctionDialog::number(int itemId) const {
  for (int i = 0; i < numberCount_; ++i)
    if (numbers_[i].itemId == itemId) return &numbers_[i];
  return nullptr;
}

std::string FunctionDialog::shown(const Number& n) const { return text(n.itemId, *n.value); }

// Outside song mode lengths count from the song start; in song mode, from the start of the entry
// in the editor or, without one, at the song position.
Tick lengthReference() {
  const EngineState& s = engineState();
  if (!s.songMode) return SONG_START;
  return entryStart(editorShown ? s.recordEntry : s.songPosition);
}

void warn(const char* text) { messageBox(text, BoxIcon::Exclamation, BoxButtons::Ok); }

void showCurrentTrackInList() {
  if (mainViewActive == 0) return;
  const EngineState& s = engineState();
  // Read before selectPattern, so nothing that call does to the current track can change which
  // track is selected next.
  const int track = s.currentTrack;
  selectPattern(s.currentPattern);
  selectTrack(track);
  redrawTrackList();
}
