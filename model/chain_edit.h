// In-place insertion and removal of one slot, keeping every chunk full up to END.
// Callers check a margin of free chunks first (at least 3 for single insertions) and keep the
// counters: on a return of 1, insertSlot took a chunk (freeChunks - 1, chunkCount + 1) and
// removeSlot gave one back (freeChunks + 1, chunkCount - 1).
// insertSlot never takes the last free chunk: when only one is left and the chain's last chunk is
// full it returns -1 and changes nothing. removeSlot on the END itself changes nothing.
#pragma once

#include "model/event_slot.h"

int insertSlot(FarPtr position);
int removeSlot(FarPtr position);

// The slots an event takes in place: its head and, for system exclusive and text, every
// continuation slot directly behind it (filler included).
int eventSlotCount(FarPtr head);
