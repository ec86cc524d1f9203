// Pairing notes in a pass that changes the pitch or channel of notes it has passed already.
//
// Once a note's note-off has taken a new pitch or channel, a later note of that new pitch or
// channel would take it for its own. Note-offs changed in the pass carry a mark (bit 6 of byte 4,
// which no time bit, quantize offset or editor mark uses) and the search passes over them, so
// each note keeps the note-off it had before the pass. The pass clears the marks at its end.
#pragma once

#include "model/far_pointer.h"

// findNoteOff, skipping marked note-offs; open = 0 when found.
FarPtr findUnchangedNoteOff(FarPtr noteOn, int& open);
void markChangedNoteOff(FarPtr noteOff);
// Clears the mark on every note-off from `first` to the END.
void clearChangedMarks(FarPtr first);
