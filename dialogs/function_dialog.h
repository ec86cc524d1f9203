// What the dialogs of the track functions share: number and position fields over their
// ValueFrame items, stepped while a mouse button is held (left up, right down, both ten times
// as far) through the dialog's 10 ms timer and drawn in its paint, the position offset of the
// song-mode question, centring and the focus on OK.
//
// A dialog derives from FunctionDialog, adds its fields in `build` (called at initialisation,
// before the timer starts) and reacts to changes in `changed`; what a field shows can be
// overridden with `text` (dashes, "CHA", note names...), and a field the current settings do
// not use is switched off with `active`, so it ignores clicks. Program thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/locator_fields.h"
#include "processing/track_command.h"
#include "views/dialog_support.h"
#include "views/window_host.h"

class FunctionDialog : public DialogProcedure {
 public:
  FunctionDialog(WindowHost& host, Tick positionOffset) : host_(host), positions_(positionOffset) {}

  void onInit(DialogWindow& dialog) final;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;
  void onDestroy(DialogWindow& dialog) override;

 protected:
  // Fields (the item id is also the field id). A number field shows value + shownBase and is
  // limited to lo..hi, or to what `limits` gives; a cycling one wraps around its range.
  void addNumber(int itemId, std::int16_t& value, int lo, int hi, int shownBase = 0, bool cycling = false);
  void addPosition(int itemId, Tick& value);
  void addLocators(int leftItemId, int rightItemId);
  // A length in ticks (0 .. 0xFF000), shown and stepped in the signature in force at `reference`.
  void addLength(int itemId, Tick& value, Tick reference);

  virtual void build(DialogWindow& dialog) = 0;
  virtual void changed(DialogWindow&, int /*itemId*/) {}
  virtual bool active(int /*itemId*/) const { return true; }
  virtual void limits(int /*itemId*/, int& /*lo*/, int& /*hi*/) const {}
  // The text of a number field for its stored value; by default the value + shownBase.
  virtual std::string text(int itemId, int value) const;

  // Draws one number field (or every one) again, at once.
  void redraw(DialogWindow& dialog, int itemId);
  void redrawNumbers(DialogWindow& dialog);

  WindowHost& host_;
  DialogValueFields fields_;
  PositionFields positions_;

 private:
  struct Number {
    int itemId;
    std::int16_t* value;
    int lo, hi, shownBase;
    bool cycling;
  };
  static constexpr int MAX_NUMBERS = 16;
  Number numbers_[MAX_NUMBERS] = {};
  int numberCount_ = 0;
  struct Length {
    int itemId;
    Tick* value;
    Tick reference;
  };
  Length length_ = {0, nullptr, 0};
  DialogValueItem items_[MAX_DIALOG_FIELDS] = {};
  int itemCount_ = 0;

  void addItem(int itemId);
  const Number* number(int itemId) const;
  std::string shown(const Number& n) const;
};

// Where the length fields of a dialog opened now are measured from: the start of the arrangement
// entry in view in song mode, else bar 1.
Tick lengthReference();
// A warning box (exclamation icon, OK).
void warn(const char* text);
// The current pattern and track shown in the track list after an operation (the list scrolls
// to the track and is redrawn), when the track list is the view shown.
void showCurrentTrackInList();
