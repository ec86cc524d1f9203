// The event pool: blocks of 320 chunks allocated once at initialisation, page-locked, and linked
// into the one free chain that the engine state record describes (freeFirst, freeLast, freeChunks,
// recStart, writeChunk). Not real-time: called from INIT_FUNC_IN_DLL and CLEANUP_FUNC_IN_DLL.
#pragma once

#include <cstdint>

constexpr std::uint32_t POOL_BLOCK_SIZE = 0xFF00;  // 65280 bytes
constexpr int CHUNKS_PER_BLOCK = 320;
constexpr int MAX_POOL_BLOCKS = 50;

// Allocates between 1 and 50 blocks (memBlocksWanted, clamped to what the system can still give,
// replaced by the clamped count), links all their chunks into the free chain and writes the END
// sentinel. A block refused after the first ends the pool quietly. Returns 0, or 2 when not even
// the first block could be had.
std::int16_t buildPool();
// Page-unlocks and frees every block; the free chain fields become 0.
void freePool();
// Blocks the pool really has (0 when none is built).
int poolBlockCount();
