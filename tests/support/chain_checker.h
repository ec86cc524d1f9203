// For tests: the invariants of chains and of the event pool, checked by walking the real links.
//
//   EXPECT_TRUE(chainIsValid(trackRecord(0, 0).firstEvent));
//   EXPECT_TRUE(poolIsConsistent());               // after any step of a test
//   EXPECT_TRUE(poolIsConsistent({scratchFirst})); // a chain owned by the test itself
//
// Each returns an AssertionResult whose message names the first violation found.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/far_pointer.h"

struct ChainFacts {
  int chunks = 0;
  int events = 0;
  FarPtr end = 0;        // the END slot
  FarPtr lastChunk = 0;  // the chunk holding it
};

// One chain: first is slot 1 of a chunk whose LINK_PREV pointer is 0; every chunk has its two
// link slots and the links agree both ways; events in non-decreasing time; every continuation
// slot directly behind the head of a system exclusive or text event or another continuation slot
// (allowStraySlots accepts slots of other non-event kinds and continuation slots behind other
// events); exactly one END, in the last chunk, whose LINK_NEXT pointer is 0.
::testing::AssertionResult chainIsValid(FarPtr first, bool allowStraySlots = false,
                                        ChainFacts* facts = nullptr);

// The free chain: from freeFirst (LINK_PREV 0) to freeLast (LINK_NEXT 0) in exactly freeChunks
// chunks, links agreeing both ways; recStart = freeFirst + 6.
::testing::AssertionResult freeChainIsValid();

// The whole pool: the free chain, every track of the 18 patterns that holds data (a valid chain
// of exactly chunkCount chunks; a track without data owns no chunks), the tempo and signature
// chains and the `others` chains (valid chains owned elsewhere, e.g. by the test). No chunk is in
// two of them, and together they hold every chunk the pool was built with.
::testing::AssertionResult poolIsConsistent(const std::vector<FarPtr>& others = {},
                                            bool allowStraySlots = false);
