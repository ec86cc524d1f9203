// The fixed tempo and signature fields of the transport panel: "Tempo" (12), the signature
// numerator (9) and denominator (10), the groove (11, the display sub-division editNoteLength),
// and the two switches "Tempo T" and "Sign T" that put the tempo track and the signature track
// in force instead.
//
// Program thread only, with the main window's drawing context current where something is drawn.
#pragma once

#include "views/panel_field.h"

// The value-field handlers (entry 0 a click with buttonState, entry 1 the DoubleClickBox).
void editTempoField(int x, int entry);
void editNumeratorField(int entry);
void editDenominatorField(int entry);
void editGrooveField(int entry);
// The groove's note value in ticks (the editor's keys 1..8): the groove field and the counters
// show it.
void setEditNoteLength(int ticks);
// The click routing, step 4: fields 9, 10, 11, 12 with the entry flag; true when it was one.
bool tempoSignatureValueField(const PanelField& hit, int x, int entry);

// "Tempo T" (5204) and "Sign T" (5205).
void toggleTempoTrack();
void toggleSignatureTrack();

// The proportional step of the denominator and the groove: up 1 to 2, else + half (+ a third
// when divisible by 3); down 2 to 1, else - a quarter (- a third); repeated while the result is
// divisible by 3; limited to lo..hi.
int proportionalStep(int value, int direction, int lo, int hi);

// The tempo or signature track was edited: the tempo and signature fields and the counters show
// it again.
void tempoOrSignatureTrackEdited();

void drawTempo(int hundredths);
void drawTempoField();  // songTempo, or the tempo track's tempo at tickPos while it is on
void drawSignatureFields();
void drawGrooveField();
// The tempo the engine reports while it plays the tempo track (beats per minute), or the
// external tempo under external sync.
void showTempo(int beatsPerMinute);
