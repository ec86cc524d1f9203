// Ordering and combination of chains.
#pragma once

#include "model/event_slot.h"

// Restores time order after times changed: exactly the slot order of a stable exchange sort
// (equal times keep their order; multi-slot events stay whole, filler behind them included), in
// O(n log n). Slots of no event's data (stray kinds, continuation bytes behind a one-slot event)
// move with the event in front of them. Program side only: uses a temporary heap buffer, not the
// pool.
void sortTrack(FarPtr first);
// Copies one event (with its continuation slots) through the chain writer; returns nextEvent(src).
FarPtr copyEventOut(FarPtr src, FarPtr& writePos);
// Writes a's and b's events in time order (a first on equal times) and terminates the chain;
// returns terminateChain's result (0 = out of chunks).
int mergeChains(FarPtr a, FarPtr b, FarPtr& writePos);
