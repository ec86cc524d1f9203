// The free chain of the event pool and the protocol for writing a new chain.
// None of these may run while the engine writes a recording. Pointer surgery only: no allocation,
// no system calls.
#pragma once

#include <cstdint>

#include "model/event_slot.h"
#include "model/far_pointer.h"

// The chunk at freeLast, with both links 0; freeChunks - 1. Returns 0 and changes nothing when
// that chunk is the last free one (the free chain is never emptied).
FarPtr takeChunk();
FarPtr beginChain();                   // writeChunk = freeFirst; returns the write position recStart
// Next write position, stepping into the next chunk (writeChunk follows). At the end of the free
// chain it stays on the LINK_NEXT slot without successor: terminateChain then returns 0.
FarPtr advanceWrite(FarPtr position);
// Writes one slot at the write position and advances; returns 0 and writes nothing when the
// writer has run out of the free chain.
int putSlot(FarPtr& position, const EventSlot& slot);
// Writes END at the write position; 0 when it would put it in the last free chunk (then nothing
// may be detached: the caller abandons the new chain).
int terminateChain(FarPtr position);
void detachChain();                    // cuts freeFirst .. writeChunk off the free chain
void countChain(FarPtr lastChunk, int pattern, int track);  // chunks into the track's chunkCount
void releaseChain(FarPtr firstSlot, int chunkCount);       // appends a chain at the back
