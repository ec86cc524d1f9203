// In-place insertion and removal of one slot, keeping every chunk full up to END.
// Callers check a margin of free chunks first (at least 3 for single insertions) and keep the
// counters: on a return of 1, insertSlot took a chunk (freeChunks - 1, chunkCount + 1) and
// removeSlot gave one back (freeChunks + 1, chunkCount - 1).
#pragma once

#include "model/event_slot.h"

int insertSlot(FarPtr position);
int removeSlot(FarPtr position);
