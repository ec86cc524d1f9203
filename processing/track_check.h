// Repairs of a track's notes: the track check (missing note-offs added, note-offs without a
// note-on removed, duplicate channel events at one tick removed) and the overlap check (every
// note ends before the next start time). Both edit the chain in place with the track out of
// playback and put it back with the engine paused.
//
// Program thread only.
#pragma once

// Refusals ("Can't do this while recording!", "No data on this track!"), "Check track?", the
// undo copy when withUndo is 1 (the transform of events runs it with 0), then the repair.
// Returns 1 when the track was checked.
int checkTrack(int pattern, int track, int withUndo);
// The repair alone. A note-on without note-off gets one at its own tick (velocity 64) only while
// more than 3 chunks are free.
void repairTrack(int pattern, int track);

// Refusals, "Check note overlap?", the undo copy, then the repair: every note whose note-off
// reaches the next later note start (of any pitch and channel) ends one tick before it.
int checkNoteOverlap(int pattern, int track);
void removeNoteOverlaps(int pattern, int track);
