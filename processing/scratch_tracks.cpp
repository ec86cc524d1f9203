/*
 * Reaches the scratch tracks as ordinary records of SCRATCH_PATTERN; hasData decides whether there
 * is anything to release.
 */
#include "processing/scratch_tracks.h"

#include "model/song_structure.h"

TrackRecord& scratchTrack(int scratch) { return trackRecord(SCRATCH_PATTERN, scratch); }

void releaseScratchTrack(int scratch) {
  if (scratchTrack(scratch).hasData) releaseTrack(SCRATCH_PATTERN, scratch);
}

bool scratchTracksEmpty() { return !scratchTrack(SCRATCH_A).hasData && !scratchTrack(SCRATCH_B).hasData; }
