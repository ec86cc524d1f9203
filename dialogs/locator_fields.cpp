/*
 * Edits stored tick positions in place while showing them shifted by a fixed offset.
 * PositionFields ties field ids to the caller's variables; step changes and redraws one, draw
 * repaints them all, and both take their text from shownPosition.
 */
#include "dialogs/locator_fields.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/time_base.h"
#include "processing/actual_position.h"
#include "processing/part_locators.h"
#include "views/transport_panel.h"

Tick settlePositionDisplay() {
  const EngineState& s = engineState();
  return songToPatternOffset(editorShown ? s.recordEntry : s.songPosition);
}

std::string shownPosition(Tick stored, Tick offset) { return formatPosition(stored + offset); }

void PositionFields::add(int fieldId, Tick& value) {
  // A fifth field is ignored. The address is kept, so value must outlive this object.
  if (count_ < MAX_POSITIONS) entries_[count_++] = {fieldId, &value};
}

void PositionFields::addLocators(int leftFieldId, int rightFieldId) {
  add(leftFieldId, partLeft);
  add(rightFieldId, partRight);
}

bool PositionFields::step(DialogWindow& dialog, DialogValueFields& fields, int fieldId, int code) {
  for (int i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.fieldId != fieldId) continue;
    const PanelField* f = fields.field(fieldId);
    // The id belongs here even with no field to draw, so the caller must not take it.
    if (f == nullptr) return true;
    // The clamp below limits the stored value: with offset 3072, a stored 0 shows as 3072 and goes
    // no lower.
    const DrawPoint at = dialog.cursorPos();
    // The step is that of the position shown, so that bars are the bars of the song there.
    const Tick stepped = *e.value + positionStep(*e.value, offset_, f->rect.right, at.x, code);
    *e.value = std::clamp<Tick>(stepped, 0, MAX_POSITION);
    fields.drawValue(dialog, fieldId, shownPosition(*e.value, offset_));
    return true;
  }
  return false;
}

void PositionFields::draw(DrawContext& dc, DialogValueFields& fields) const {
  for (int i = 0; i < count_; ++i)
    fields.drawValue(dc, entries_[i].fieldId, shownPosition(*entries_[i].value, offset_));
}
