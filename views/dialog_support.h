// What every dialog of the program shares: its template with the zoom program's font size, its
// place over the main window, and the value fields stepped with the mouse through its timer.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "resources/dialog_templates.h"
#include "views/mouse_input.h"
#include "views/panel_field.h"
#include "views/window_host.h"

// The template of that name with its font point size set from DIALOG_FONT_SIZES for the zoom
// program; nothing when there is no such template (the dialog is then not shown).
std::optional<DialogTemplate> patchDialogFont(std::string_view templateName);

// Places the dialog so that its centre is the main window's centre, its top not above 0.
void centreDialog(DialogWindow& dialog, WindowHost& host);

// A field over the client rectangle of a dialog item: kind FIELD_FRAME, not framed, style
// STYLE_WINDOW, appended to the list. False (nothing appended) when the item does not exist.
bool addDialogField(PanelField*& list, PanelField& field, int id, DialogWindow& dialog, int itemId);

// Timer 2 of a dialog at 10 ms. When none can be had, "Too many clocks or timers!" (Retry and
// Cancel, exclamation icon) repeats until one is obtained; false after Cancel.
bool startDialogTimer(DialogWindow& dialog);

inline constexpr int DIALOG_TIMER_ID = 2;
inline constexpr int DIALOG_TIMER_MS = 10;
inline constexpr int MAX_DIALOG_FIELDS = 24;

// One value item of a dialog: the field id the dialog chooses and the control it lies over.
struct DialogValueItem {
  int fieldId;
  int itemId;
};

// The value fields of one dialog: a root field -32000..32000 with one field per value item, the
// held-button flags and the dialog's repeat gate. Built at the dialog's initialisation.
class DialogValueFields {
 public:
  // Builds the tree, starts the timer and centres the dialog. After Cancel on the timer message
  // the dialog stays up without its value fields, mouse stepping or centring; returns false.
  bool begin(DialogWindow& dialog, WindowHost& host, std::span<const DialogValueItem> items);
  // Button messages set and clear the held flags; a non-client move clears both.
  void mouse(MouseMessage message);
  // One timer tick: the id of the value field under the cursor when it is to step now (a held
  // code that passes the dialog's repeat gate), else 0. `code` receives the button code.
  int tick(DialogWindow& dialog, std::int32_t now, int& code);
  // Redraws a value as a STYLE_WINDOW value box, at once.
  void drawValue(DialogWindow& dialog, int fieldId, std::string_view text);
  // The same into the context of the dialog's paint.
  void drawValue(DrawContext& dc, int fieldId, std::string_view text);
  // Kills the timer when it runs.
  void end(DialogWindow& dialog);
  bool active() const { return timerRunning_; }
  const PanelField* field(int fieldId) const;

 private:
  PanelField fields_[MAX_DIALOG_FIELDS + 1] = {};
  PanelField* root_ = nullptr;
  int count_ = 0;
  std::int16_t leftHeld_ = 0;
  std::int16_t rightHeld_ = 0;
  bool timerRunning_ = false;
};
