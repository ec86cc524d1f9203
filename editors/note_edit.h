// Changes of the edited track's notes that the editor's tools share: in-place insertion and
// removal of single events, deleting a note, finding the note under a point, and rebuilding
// the track with a set of notes moved, transposed, copied or lengthened.
//
// The callers hold the engine paused (EnginePauseScope) around every change and re-locate the
// track afterwards (relocateEditedTrackNow); far pointers into the chain are stale after a change.
// Nothing here takes the undo snapshot: the tools do, before their first change.
#pragma once

#include <cstdint>
#include <vector>

#include "model/event_slot.h"

// Inserts one slot into the edited track at `time`: behind the events of that time (behind true)
// or in front of them. Keeps freeChunks and the track's chunk count. Returns the new slot, or 0
// when the pool had no chunk to give (nothing changed).
FarPtr insertEventAt(std::uint32_t time, bool behind, const EventSlot& slot);
// Removes one slot in place (a one-slot event), keeping the counts.
void removeEventSlot(FarPtr slot);
// Removes a note-on and its note-off (when it has one). Returns the slot that now follows the
// note-on's old place.
FarPtr deleteNote(FarPtr noteOn);

// A note-on with velocity (a note-off shares the kind's low nibble: kinds 0x90-0x9F).
bool isSoundingNoteOn(FarPtr slot);

// The note of `pitch` under the tick: a note-on at or before tick + zoom (searched backwards
// from there) whose note-off lies at or after tick - zoom. 0 when none. Notes without note-off
// count from their start on.
FarPtr findNoteAt(int pitch, std::int32_t tick, int zoom);
// A note-on of `pitch` starting within from .. to (inclusive), other than `except`.
bool noteOnWithin(int pitch, std::int32_t from, std::int32_t to, FarPtr except = 0);

// One note of a rebuild: its slots and their new times and pitch.
struct NoteMove {
  FarPtr noteOn;
  FarPtr noteOff;
  std::uint32_t onTime;
  std::uint32_t offTime;
  int pitch;
  bool current = false;  // its new note-on is reported as firstMoved
};
// Rebuilds the edited track as a new chain with the notes at their new places (copies when
// `copy`, else the old notes are removed), in their chain order. At a tick the moved note-offs
// go in front of the events already there and the moved note-ons behind them, so that every
// note keeps its own note-off. The new notes are selected (the copied originals are not). Needs chunkCount + moves / 32 + 5 free chunks; otherwise shows "Not enough
// memory for this operation!..." and changes nothing (returns 0). On success the editor's first
// slot is renewed and `firstMoved` (when given) is the new slot of the current move's note-on
// (the first move's when none is marked).
int rebuildWithMoves(const std::vector<NoteMove>& moves, bool copy, FarPtr* firstMoved = nullptr);
