// Copying a part of a track into an empty track: the note-ons inside the part with their
// note-offs (cut to the part's end), the other channel events, system exclusive and text; the
// destination gets the source's parameters and the name "   part   ".
//
// Program thread only; assumes no recording runs. The caller checks that the free chain holds
// the source's chunks plus 2 (the copy never needs more).
#pragma once

#include "model/far_pointer.h"
#include "model/song_records.h"

// A right part end beyond every event: the part is the whole track.
constexpr Tick PART_COPY_WHOLE_TRACK = 0xFF001;

// channel, port, velocity, quantize, mute, transpose, loopEnd, delay and compress (not the name
// and not the chain).
void copyTrackParams(const TrackRecord& from, TrackRecord& to);

// Copies [left, right) of (srcPattern, srcTrack) into the empty (dstPattern, dstTrack), sorts
// it, and links it in with the engine paused: the destination becomes the current pattern and
// track and is re-located where the engine plays it. Returns 1, or 0 when nothing was copied
// (right before left, an empty source, or the free chain ran out, which leaves the destination
// empty and the pool as it was).
int partCopy(int srcPattern, int srcTrack, int dstPattern, int dstTrack, Tick left, Tick right);

// The common finish of a copy into a track: with the engine paused, the new chain (built and
// detached, its chunks counted into the track) becomes the track's, hasData is set, the track
// becomes the current pattern and track and is re-located where the engine plays it; then the
// arrow cursor.
void linkCopiedChain(int pattern, int track, FarPtr first);
