// "&Delete Events..." (2105), "&Keep Events..." (2106) and "&Transform Events..." (2107): the
// dialog DIALOG_DELETE with the title of its mode. The condition (event kind, channel and data
// ranges, for delete and keep the note length), the part use and the transform's result and
// arithmetic are program-wide and kept between openings; each command only sets deleteMode.
// "DO IT" applies and keeps the dialog open; OK applies and closes; each application keeps one
// undo copy first.
#pragma once

#include <cstdint>

#include "processing/filter_track.h"

// 0 "OFF" (the whole track), 1 "Part Delete" / "Part Keep" / "Part Transform".
extern std::int16_t partUse;

// The kind range of a kind index of the dialog's list (set whenever the condition is shown).
void setKindRange(EventCondition& condition);

// The command: refused while recording and when the current track holds no data; the position
// display settled ("Actual position?"); the dialog for the current pattern and track.
void filterEventsCommand(DeleteMode mode);

// One application to (pattern, track) with the stored condition and settings: the undo copy, the
// memory check and its message, the procedure on the part or the whole track, the editor
// brought up to date. Returns 1 when the procedure ran.
int applyEventFilter(DeleteMode mode, int pattern, int track);
