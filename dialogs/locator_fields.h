// The position fields of a dialog: the part locators of its "Locators" group (and any other
// position a dialog edits, such as a segment's target), shown as bar, beat, sub-division and
// tick and stepped with the mouse like the transport's counters: the digit under the cursor
// chooses tick, sub-division, beat or bar, the left button steps up, the right one down, both
// ten times as far. An edited position stays within 0 .. 0xFF000 (stored value).
//
// How a dialog with a "Locators" group uses them (Copy Track, Copy Segment, Delete / Keep /
// Transform, Modify Track, Change Note Length, the measure functions):
//   1. Before the dialog opens, after its own refusals: `Tick offset = settlePositionDisplay();`
//      (asks "Actual position?" when it applies; a dialog that edits stored values as they are,
//      like the tempo editor's, passes 0 instead).
//   2. In the procedure: `PositionFields positions{offset};` then `positions.addLocators(LEFT,
//      RIGHT)` with the dialog's own field ids (and `positions.add(id, someTick)` for more); list
//      the same ids in the DialogValueItems given to DialogValueFields::begin.
//   3. onTimer: `int code; int id = fields.tick(dialog, now, code);` then
//      `positions.step(dialog, fields, id, code)` steps and redraws the field when the id is one
//      of its own (true), else false and the dialog's own fields take the id.
//   4. onPaint: `positions.draw(dc, fields)` shows every value as it currently stands.
// Program thread only.
#pragma once

#include <string>

#include "model/far_pointer.h"
#include "views/dialog_support.h"

// The display offset of the position fields of a dialog about to open on the current track:
// in song mode with the current track in the main layer and "&Actual Position" on, the question
// "Actual position?"; Yes gives the start of the arrangement entry in view (songPosition while
// the track list is shown, the entry the editor shows while it is open) minus 3072, so that the
// fields show and edit song positions. 0 in every other case.
Tick settlePositionDisplay();

// The text a position field shows for a stored value.
std::string shownPosition(Tick stored, Tick offset);

class PositionFields {
 public:
  static constexpr int MAX_POSITIONS = 4;

  explicit PositionFields(Tick offset) : offset_(offset) {}

  // A field `fieldId` over the stored position `value` (kept by reference: the field edits it).
  void add(int fieldId, Tick& value);
  // partLeft and partRight.
  void addLocators(int leftFieldId, int rightFieldId);

  // One step of the field `fieldId` with the button code: true when it is one of these fields
  // (then the value changed within 0 .. 0xFF000 and is drawn at once).
  bool step(DialogWindow& dialog, DialogValueFields& fields, int fieldId, int code);
  // Draws every field's value (in the dialog's paint).
  void draw(DrawContext& dc, DialogValueFields& fields) const;

  Tick offset() const { return offset_; }

 private:
  struct Entry {
    int fieldId;
    Tick* value;
  };
  Tick offset_;
  Entry entries_[MAX_POSITIONS] = {};
  int count_ = 0;
};
