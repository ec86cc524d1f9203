// Remix: the current track split into tracks of its own pitches or its own channels, each new
// track a copy of the source kept to one note number or one channel, in the pattern's empty
// tracks. No undo copy: the tracks are rebuilt by the copy and delete/keep procedures.
//
// Program thread only.
#pragma once

// Refusals, "Remix by note numbers to tracks?", the memory rule (3 x the source's chunks + 34
// free), then one empty track per pitch the source's notes use, in ascending order, named after
// the source with the note name in its last four characters; the pitches moved are deleted from
// the source, which is released ("Source track deleted!") when nothing is left on it.
void remixByNote();
// The same by channel ("Remix by midichannels to new tracks?"): every channel with events in an
// empty track of its own, with that output channel and the channel number at the end of its
// name; the source keeps its system exclusive and text events (" Special  ").
void remixByChannel();

// The remixes alone, after the refusals, the question and the memory rule; the source ends
// current.
void remixTrackByNote(int pattern, int source);
void remixTrackByChannel(int pattern, int source);
