// The signature track's bar arithmetic in the event list: a changed bar length or a moved or
// deleted signature event moves every later signature event so that each keeps its bar number.
//
// Signature events change their times in place (they never pass one another); "Meassure
// overflow!" refuses a change that would push one past tick 0xFF000 and leaves the old values.
#pragma once

#include "model/far_pointer.h"

// After the numerator or denominator of `sig` changed from oldNumerator / oldDenominator: shifts
// the later signature events by the bars between `sig` and the next one. On overflow the message
// is shown, the old values are written back and false returned.
bool signatureLengthChanged(FarPtr sig, int oldNumerator, int oldDenominator);
// Moves a signature event other than the first towards `target` in whole bars (later: bars of the
// preceding signature, each shrinking its own section by one of its bars; earlier: the reverse).
// Returns false when nothing moved.
bool moveSignature(FarPtr sig, Tick target);
// Deletes a signature event other than the first, after moving the later ones so that they keep
// their bar numbers. The caller holds the engine paused.
void deleteSignature(FarPtr sig);
// "Insert Sign": a copy of `sig` one of its bars later, when the next signature event lies at
// least two bars away (or there is none and the new place is below 0xFF000). Returns the copy,
// or 0.
FarPtr insertSignatureCopy(FarPtr sig);
