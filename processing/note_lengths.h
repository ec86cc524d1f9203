// Change Note Length: note lengths set, limited, extended or shortened, on a whole track or the
// part between two positions.
//
// Program thread only; the command refuses while recording.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

enum class LengthOperation : std::uint8_t { Minimum, Maximum, Add, Sub, Fixed };
struct LengthSettings {
  LengthOperation operation = LengthOperation::Minimum;  // back to Minimum at each opening
  Tick value = 0;                                        // ticks, 0..0xFF000
  bool partChange = false;                               // combo "OFF" / "Part Change"
};
LengthSettings& lengthSettings();

// The note-off of every note-on with from <= time < to that has one moves to: on + V (Fixed);
// on + V when that is earlier than the note-off (Maximum); on + V when that is later (Minimum);
// off + V (Add); off - V (Sub); always between the note-on and 0xFF000. Re-sorts and re-locates.
void changeNoteLengths(Tick from, Tick to, int pattern, int track);

// The dialog's OK: the undo copy, then the part [left, right) with "Part Change" (nothing when
// right < left) or the whole track.
void changeNoteLengthsConfirmed(int pattern, int track, Tick left, Tick right);
