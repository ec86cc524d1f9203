/*
 * Carves large global-memory blocks into equal chunks and threads them into one doubly linked free
 * chain held in the engine state record. Building takes blocks one at a time, links each block's
 * chunks, then joins the block to the tail of the chain so far. The private zero-ended block list
 * remembers what was allocated, and both freeing and counting walk it. Freeing invalidates every
 * far pointer into the chunks, so nothing may still be using them.
 */
#include "engine/pool.h"

#include <algorithm>
#include <cstring>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "platform/memory/global_memory.h"

static_assert(CHUNKS_PER_BLOCK * CHUNK_SIZE == POOL_BLOCK_SIZE);
static_assert(END_SENTINEL_SLOT >= sizeof(EngineState) && END_SENTINEL_SLOT + SLOT_SIZE <= FRAME_SIZE,
              "the END sentinel lies in frame 0 behind the state record");

namespace {

// The blocks' far pointers, ended by a 0 entry.
FarPtr blockList[MAX_POOL_BLOCKS + 1];

void writeEndSentinel() {
  std::uint8_t* s = farToHost(END_SENTINEL_SLOT);
  std::memset(s, 0, SLOT_SIZE);
  s[5] = END;
}

// Writes both link slots whole, kind and target, so a chunk's former contents don't matter.
void setUpLinkSlots(FarPtr chunk, FarPtr prev, FarPtr next) {
  setKind(chunk, LINK_PREV);
  setLink(chunk, prev);
  setKind(chunk + LINK_NEXT_OFFSET, LINK_NEXT);
  setLink(chunk + LINK_NEXT_OFFSET, next);
}

// Links the block's chunks to each other, the first one back to `prevChunk` (0 for none) and the
// previous chunk forward to it. The last chunk's forward link stays 0 until a block follows.
void linkBlock(FarPtr block, FarPtr prevChunk) {
  EngineState& st = engineState();
  for (int i = 0; i < CHUNKS_PER_BLOCK; ++i) {
    const FarPtr chunk = block + static_cast<FarPtr>(i * CHUNK_SIZE);
    const FarPtr prev = i == 0 ? prevChunk : chunk - CHUNK_SIZE;
    const FarPtr next = i == CHUNKS_PER_BLOCK - 1 ? 0 : chunk + CHUNK_SIZE;
    setUpLinkSlots(chunk, prev, next);
    ++st.freeChunks;
  }
  // The previous block's last chunk was given a forward link of 0; this replaces it, making the
  // chain continuous across blocks.
  if (prevChunk != 0) setLink(prevChunk + LINK_NEXT_OFFSET, block);
}

// With 65280-byte blocks a chunk is 204 bytes, so the last one starts 319 * 204 = 65076 bytes in.
FarPtr lastChunkOf(FarPtr block) { return block + static_cast<FarPtr>((CHUNKS_PER_BLOCK - 1) * CHUNK_SIZE); }

FarPtr allocateBlock() {
  const std::uint16_t selector = globalAlloc(POOL_BLOCK_SIZE, true);
  if (selector == 0) return 0;
  // The system's DOS-memory step before page-locking has no counterpart here.
  globalPageLock(selector);
  return globalLock(selector);
}

}  // namespace

std::int16_t buildPool() {
  EngineState& st = engineState();
  const std::uint32_t available = globalCompact() / POOL_BLOCK_SIZE;
  st.memBlocksFree = static_cast<std::int16_t>(available);
  // For example, 80 wanted with 60 available gives 60, then 50 by the upper limit; 0 wanted gives
  // 1, so one allocation is tried even when the system reports no room.
  long count = std::min<long>(st.memBlocksWanted, static_cast<long>(available));
  if (count < 1) count = 1;
  if (count > MAX_POOL_BLOCKS) count = MAX_POOL_BLOCKS;
  st.memBlocksWanted = static_cast<std::int16_t>(count);

  writeEndSentinel();
  std::memset(blockList, 0, sizeof blockList);
  // linkBlock adds to this count chunk by chunk, so it must start from 0.
  st.freeChunks = 0;

  const FarPtr first = allocateBlock();
  if (first == 0) {
    st.freeFirst = st.freeLast = st.recStart = st.writeChunk = 0;
    return 2;
  }
  blockList[0] = first;
  linkBlock(first, 0);
  FarPtr last = lastChunkOf(first);
  for (int b = 1; b < count; ++b) {
    const FarPtr block = allocateBlock();
    if (block == 0) break;  // a smaller pool, no message
    blockList[b] = block;
    linkBlock(block, last);
    last = lastChunkOf(block);
  }
  st.freeLast = last;
  st.freeFirst = first;
  st.writeChunk = first;
  // Events start behind the chunk's backward link slot, which recording must not overwrite.
  st.recStart = first + FIRST_EVENT_OFFSET;
  return 0;
}

void freePool() {
  for (FarPtr* b = blockList; *b != 0; ++b) {
    const std::uint16_t selector = farSelector(*b);
    globalPageUnlock(selector);
    globalFree(selector);
    *b = 0;
  }
  EngineState& st = engineState();
  st.freeChunks = 0;
  st.freeFirst = st.freeLast = st.recStart = st.writeChunk = 0;
}

int poolBlockCount() {
  int n = 0;
  while (n < MAX_POOL_BLOCKS && blockList[n] != 0) ++n;
  return n;
}
