// Locate: moving the engine's clock and every track cursor to a position, consistently, in
// pattern mode and in song mode (arrangement entries with their lead-ins, the parallel layer,
// track delays and loops, tempo and signature state); the cycle restart values; re-seeking one
// track after an edit; and the positions the transport starts from. (The song-to-pattern
// offset asks the user a question and lives with the program: processing/actual_position.h.)
//
// These run on the program's thread. Each pauses the engine for its changes (pauseForEdit, which
// also waits until the timer callback is outside its pass) and resumes it only if it paused it,
// so they may be called while the engine plays or inside an edit that has paused it already.
#pragma once

#include "model/far_pointer.h"

enum PlayLayer { LAYER_MAIN = 0, LAYER_PARALLEL = 1, LAYER_TAKE = 2 };

// Where a song position lies in the arrangement: the entry that plays there (the next entry once
// its lead-in has begun) and the position inside that entry's pattern (below 3072 in a lead-in).
struct EntryPosition {
  int entry;
  Tick patternPosition;
};
EntryPosition entryAtPosition(Tick position);

// Moves the engine to `position` (clamped to 0..0xFF000). Requests all notes off first and waits
// for the engine to serve it; with "C&hase Events" on, has the chase table computed and
// requested; with cycle on, prepares the cycle restart values.
void locate(Tick position);
// The same for the program's start, before anything it offers can have set the engine playing.
// A freshly initialised engine has nothing sounding (its sounding-notes lists are empty and no
// pedal is held), so the notes-off request, which waits up to a housekeeping pass of the timer,
// is made only when a MIDI start or continue from outside has already run the engine.
void locateAtStart(Tick position);

// Re-seeks one track of the main or the parallel layer at the current position after an edit,
// and, with cycle on, its cycle restart values.
void relocateTrack(int track, PlayLayer layer);

// The pattern the main layer plays (the pattern of the entry playing; in pattern mode the current
// pattern once located). Edits re-locate a changed track when its pattern is this one, and as a
// parallel track when it is pattern 16.
int playingPattern();

// The cycle restart values at the left locator, without moving the clock.
void prepareCycle();

// The chase table for a located position is computed by the transport code (it knows the
// controllers to chase); locate calls it through this hook with the located position, the entry
// that plays there and the pattern that plays there. Without a hook nothing is chased.
using ChaseFunction = void (*)(Tick position, int entry, int pattern);
void setChaseFunction(ChaseFunction compute);

// Where Play (or Stop pressed while stopped) starts: in song mode the start of the entry at
// songPosition, less its lead-in rounded up to whole bars of the signature in force just before
// the entry; in pattern mode 3072. With `forPlay` and cycle on, the left locator.
Tick startPosition(bool forPlay);
