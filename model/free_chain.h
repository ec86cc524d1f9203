// The free chain of the event pool and the protocol for writing a new chain.
// None of these may run while the engine writes a recording.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

FarPtr takeChunk();                    // the chunk at freeLast; freeChunks - 1
FarPtr beginChain();                   // writeChunk = freeFirst; returns the write position recStart
FarPtr advanceWrite(FarPtr position);  // next write position, stepping into the next chunk
int terminateChain(FarPtr position);   // writes END; 0 when it would use the last free chunk
void detachChain();                    // cuts freeFirst .. writeChunk off the free chain
void countChain(FarPtr lastChunk, int pattern, int track);  // chunks into the track's chunkCount
void releaseChain(FarPtr firstSlot, int chunkCount);       // appends a chain at the back
