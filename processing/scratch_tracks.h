// Scratch tracks A and B: two tracks of the take pattern in which an operation builds an
// intermediate chain (a part copy that is then merged, the part a segment copy repeats).
//
// They are free to use because the take pattern holds data only while recording (the take-over
// releases its tracks) and every operation that uses them refuses while recording. The contract
// for a user: check `recording` first; build into the scratch track with the ordinary chain
// operations (partCopy, copyTrack, ... with pattern SCRATCH_PATTERN); hand it on with
// mergeTrackInto, which releases it, or give it back with releaseScratchTrack; so both are
// empty again when the operation returns, also on every failure path. Program thread only.
#pragma once

#include "model/song_records.h"

inline constexpr int SCRATCH_PATTERN = TAKE_PATTERN;
inline constexpr int SCRATCH_A = 1;  // track numbers in the take pattern, counted from 0
inline constexpr int SCRATCH_B = 0;

TrackRecord& scratchTrack(int scratch);
// Gives the scratch track's chunks back to the free chain and resets its record (nothing when it
// holds no data). The take pattern is never played outside recording, so no pause is needed.
void releaseScratchTrack(int scratch);
// True while neither scratch track holds data.
bool scratchTracksEmpty();
