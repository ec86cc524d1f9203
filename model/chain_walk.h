// Walks through a chain: event by event, slot by slot, chunk by chunk, and by time.
// All take and return far pointers to slots; none allocate. Bounded by the slots visited.
#pragma once

#include "model/event_slot.h"

FarPtr nextEvent(FarPtr slot);   // END, or a LINK_NEXT slot with pointer 0, when there is none
FarPtr prevEvent(FarPtr slot);   // the first chunk's LINK_PREV slot when there is none
FarPtr nextSlot(FarPtr slot);    // raw next slot, crossing a non-zero LINK_NEXT
FarPtr prevSlot(FarPtr slot);    // raw previous slot, crossing a non-zero LINK_PREV
FarPtr nextChunkStart(FarPtr firstOfChunk);  // slot 1 of the next chunk, LINK_NEXT, or the sentinel
FarPtr chunkStart(FarPtr slot);  // slot 1 of the slot's chunk
FarPtr trackEnd(FarPtr slot);    // the chain's END slot
FarPtr lastBeforeEnd(FarPtr slot);
FarPtr seekTime(FarPtr first, std::uint32_t t);      // first event at or after t, or END
// seekTime in two steps, for a walker that remembers where it began: the chunk skip from `start`
// (the chain's first event, or an event first in its chunk and before t) to the last chunk whose
// first event lies before t, and the walk from there to the first event at or after t.
FarPtr skipChunksBefore(FarPtr start, std::uint32_t t);
FarPtr walkToTime(FarPtr from, std::uint32_t t);
// From the first event of a chunk back to the nearest chunk (itself included) whose first slot is
// an event before t; 0 when the chain's first chunk is passed.
FarPtr chunkStartBefore(FarPtr firstOfChunk, std::uint32_t t);
FarPtr seekTimeAtOrBefore(FarPtr first, std::uint32_t t);  // last event at or before t (tempo and signature maps)
// The static sentinel slot of kind END that nextChunkStart returns. It lies in frame 0 behind the
// engine state record, where no chunk can be; the engine library writes it when it builds the
// pool, and nothing writes it afterwards.
constexpr FarPtr END_SENTINEL_SLOT = 0x00002000;
FarPtr endSentinel();
// True for END and for a LINK_NEXT slot whose pointer is 0: both mean the data ran out.
bool isChainEnd(FarPtr slot);

bool isNoteOn(FarPtr slot);
bool isNoteOff(FarPtr slot);
// The note-off that closes noteOn; open = 0 when found, > 0 when the chain ended first.
FarPtr findNoteOff(FarPtr noteOn, int& open);
