/*
 * Prepares dialogs and runs their mouse-stepped value fields. begin lays one field over each
 * dialog item under a root field, then starts the timer; after that, mouse records which buttons
 * are held and tick turns them into the id of the field to step. drawValue finds its field by id
 * and borrows the current drawing context while it paints. end stops the timer, and the object can
 * then be built again with begin.
 */
#include "views/dialog_support.h"

#include "platform/windowing/message_box.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"

std::optional<DialogTemplate> patchDialogFont(std::string_view templateName) {
  const DialogTemplate* found = findDialogTemplate(templateName);
  if (found == nullptr) return std::nullopt;
  DialogTemplate patched = *found;
  // The size is set in a copy, so the template found stays as it was. A negative zoom program
  // takes the first size.
  patched.pointSize = static_cast<std::int16_t>(DIALOG_FONT_SIZES[zoomProgram >= 0 ? zoomProgram : 0]);
  return patched;
}

void centreDialog(DialogWindow& dialog, WindowHost& host) {
  const Rect main = host.windowRect();
  const Rect dlg = dialog.windowRect();
  const int dlgWidth = dlg.right - dlg.left;
  const int dlgHeight = dlg.bottom - dlg.top;
  const int x = main.left + (main.right - main.left - dlgWidth) / 2;
  int y = main.top + (main.bottom - main.top - dlgHeight) / 2;
  // A dialog taller than the main window can come out above the screen, so the top is limited; x
  // is not and may be negative.
  if (y < 0) y = 0;
  dialog.moveTo(x, y);
}

bool addDialogField(PanelField*& list, PanelField& field, int id, DialogWindow& dialog, int itemId) {
  Rect r;
  // The item is looked up first, so a failure leaves both the field and the list untouched.
  if (!dialog.itemRect(itemId, r)) return false;
  initField(field, id);
  setFieldRect(field, r);
  field.kind = FIELD_FRAME;
  field.framed = 0;
  field.style = STYLE_WINDOW;
  appendField(list, field);
  return true;
}

bool startDialogTimer(DialogWindow& dialog) {
  while (!dialog.setTimer(DIALOG_TIMER_ID, DIALOG_TIMER_MS))
    if (messageBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel) ==
        BoxAnswer::Cancel)
      return false;
  return true;
}

bool DialogValueFields::begin(DialogWindow& dialog, WindowHost& host,
                              std::span<const DialogValueItem> items) {
  root_ = nullptr;
  count_ = 0;
  PanelField& root = fields_[0];
  initField(root, 0);
  // The root covers practically every point, so a hit on it means that no value field lies under
  // the cursor.
  setFieldRect(root, {-32000, -32000, 32000, 32000});
  appendField(root_, root);
  count_ = 1;
  for (const DialogValueItem& item : items) {
    // count_ includes the root: index 24 is the last of the 25 slots, and items beyond it are
    // dropped.
    if (count_ > MAX_DIALOG_FIELDS) break;
    // Only a successful add advances count_, so the slot of a missing item goes to the next one.
    if (addDialogField(root.firstChild, fields_[count_], item.fieldId, dialog, item.itemId)) ++count_;
  }
  leftHeld_ = rightHeld_ = 0;
  dialogRepeatGate() = {};
  timerRunning_ = startDialogTimer(dialog);
  if (!timerRunning_) {
    // With the children detached and only the root counted, field finds nothing and drawValue does
    // nothing.
    root.firstChild = nullptr;
    count_ = 1;
    return false;
  }
  centreDialog(dialog, host);
  return true;
}

void DialogValueFields::mouse(MouseMessage message) {
  switch (message) {
    case MouseMessage::LeftDown: leftHeld_ = 1; break;
    case MouseMessage::LeftUp: leftHeld_ = 0; break;
    case MouseMessage::RightDown: rightHeld_ = 1; break;
    case MouseMessage::RightUp: rightHeld_ = 0; break;
    // A button released outside the client area may send no client message, and its flag would
    // stay set.
    case MouseMessage::NonClientMove: leftHeld_ = rightHeld_ = 0; break;
    default: break;
  }
}

int DialogValueFields::tick(DialogWindow& dialog, std::int32_t now, int& code) {
  code = 2 * rightHeld_ + leftHeld_;
  // The code is 1 for left, 2 for right and 3 for both. The gate is asked before the test for 0,
  // so it also sees the ticks without a button.
  if (!timerRunning_ || !repeatGate(dialogRepeatGate(), code, now) || code == 0) return 0;
  const DrawPoint at = dialog.cursorPos();
  const PanelField* hit = hitTestField(root_, at.x, at.y);
  if (hit == nullptr || hit == &fields_[0]) return 0;
  return hit->id;
}

void DialogValueFields::drawValue(DialogWindow& dialog, int fieldId, std::string_view text) {
  if (field(fieldId) == nullptr) return;
  DrawContext* dc = dialog.beginDrawing();
  if (dc == nullptr) return;
  drawValue(*dc, fieldId, text);
  dialog.endDrawing();
}

void DialogValueFields::drawValue(DrawContext& dc, int fieldId, std::string_view text) {
  const PanelField* f = field(fieldId);
  if (f == nullptr) return;
  // The caller's context is put back afterwards, so a dialog can draw while another context is
  // current.
  DrawContext* outer = currentDc();
  setCurrentDc(&dc);
  dc.setTextAlign(TextAlign::Right);
  drawValueBox(f->rect, text, false, STYLE_WINDOW);
  setCurrentDc(outer);
}

void DialogValueFields::end(DialogWindow& dialog) {
  if (timerRunning_) dialog.killTimer(DIALOG_TIMER_ID);
  timerRunning_ = false;
}

const PanelField* DialogValueFields::field(int fieldId) const {
  // Starts at 1 to leave out the root, which is no value field.
  for (int i = 1; i < count_; ++i)
    if (fields_[i].id == fieldId) return &fields_[i];
  return nullptr;
}
