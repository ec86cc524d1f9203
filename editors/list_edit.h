// The in-place slot operations of the event list on the edited track (a pattern track, the tempo
// track or the signature track): inserting and removing whole events with their continuation
// slots, moving an event or a note to the place its new time belongs, and rewriting the data of
// a system exclusive or text event slot by slot. Every operation keeps freeChunks and the edited
// track's chunk count, and the chain's invariants across chunk boundaries.
//
// The callers hold the engine paused (EnginePauseScope) and re-locate the track afterwards; far
// pointers into the chain behind the changed place are stale after a change.
#pragma once

#include <cstdint>
#include <vector>

#include "model/event_slot.h"

// Opens room for `slots` at `at` and writes them there in order. Returns `at`, or 0 when the
// pool could not give a chunk (the slots written so far are removed again).
FarPtr insertSlotsAt(FarPtr at, const std::vector<EventSlot>& slots);
// Removes the event at `head` with its continuation slots.
void removeWholeEvent(FarPtr head);
// The event's slots as they stand (head first).
std::vector<EventSlot> eventSlots(FarPtr head);

// Where an event of `time` goes: behind the events of that time (behind true) or in front of
// them. A note-on never goes in front of a note-off of its own key at that time, nor a note-off
// behind a note-on of its own key, so that the notes keep their pairing.
FarPtr placeFor(std::uint32_t time, bool behind, const EventSlot& head);

// After the event's time was changed by delta: removes it (with its continuation slots) and
// inserts it again where its new time belongs; moved earlier (delta < 0) it goes behind the
// events of its time, moved later in front of them. Returns its new slot.
FarPtr moveEvent(FarPtr event, std::int32_t delta);
// The same for a note-on and its note-off (both times already changed); returns the note-on's
// new slot.
FarPtr moveNote(FarPtr noteOn, FarPtr noteOff, std::int32_t delta);

// The data bytes of a system exclusive event after F0 up to and including F7 (stopping after
// `most` bytes), or of a text event up to (not including) its 0 (stopping after `most`
// characters). `complete` tells whether the end was found within `most`.
std::vector<std::uint8_t> multiSlotData(FarPtr head, std::size_t most, bool& complete);
// Writes `data` over the event's data: 2 bytes in the head, 6 in each continuation slot (byte 5
// is that slot's kind), the bytes behind the data in the last slot 0. Continuation slots are
// inserted or the surplus removed. False (nothing changed) when the pool lacks the chunks.
bool rewriteMultiSlotData(FarPtr head, const std::vector<std::uint8_t>& data);
// Free chunks needed to add `slots` slots to a chain safely (the reserve included).
int chunksNeededFor(int slots);

// One change of the edited track by the list: pauses the engine for its scope and, at its end,
// re-seeks the track where the engine plays it (for the tempo and signature tracks, the whole
// engine when it was playing) before resuming.
class ListEditScope {
 public:
  ListEditScope();
  ~ListEditScope();
  ListEditScope(const ListEditScope&) = delete;
  ListEditScope& operator=(const ListEditScope&) = delete;

 private:
  bool wasPlaying_;
  int paused_;
};
