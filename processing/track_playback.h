// Taking a track out of playback for an edit and putting it back, as every track command does.
// Program thread only.
#pragma once

// Clears the track's hasData, so that the engine skips it, and waits until the timer callback
// is outside its pass (at most 200 ms), so that no pass is still walking the chain. Returns the
// old hasData.
int takeTrackOutOfPlayback(int pattern, int track);

// Re-locates a changed track at the current position where the engine plays it: in the main
// layer when its pattern is the one the main layer plays, in the parallel layer for pattern 16.
void relocateEditedTrack(int pattern, int track);

// Asks the engine to release the track's sounding notes (the same layer rule) and waits until it
// has; nothing for a pattern the engine does not play.
void releaseEditedTrackNotes(int pattern, int track);
