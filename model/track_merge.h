// Merging one track into another, optionally freezing the track parameters into the events (the
// procedure behind mixdown and copy-with-merge). Program side; pauses the engine itself.
#pragma once

#include "model/song_records.h"

// Merges track (srcPattern, srcTrack) into (dstPattern, dstTrack) through a new chain written
// from the front of the free chain (equal times: source first). With freeze, the channels (when
// they differ), compress, velocity, transpose and delay of both tracks are applied to their
// events and zeroed, the destination channel becomes 16 (OFF) and, when the ports differ, its
// port A. Then both old chains are released: the source is empty afterwards, the destination
// holds the new chain and keeps its name (mute is cleared, as releasing a track does).
// Returns 1; 0 with nothing changed when source and destination are the same track or the free
// chain cannot hold both tracks' chunks plus a margin of 2.
// The destination is re-located at the current position when the engine plays its pattern, and
// as a parallel track when it is pattern 16. The caller makes the destination pattern current.
int mergeTrackInto(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool freeze);

// Applies the track's compress, velocity, transpose and delay (in this order) to the events of
// the chain `first` (0: the track has none) and sets them to 0; the channel is left to the caller.
void applyTrackParameters(TrackRecord& t, FarPtr first);
