/*
 * Manages a doubly linked list of free chunks: new chains are written in place at its front,
 * single chunks leave from its back, and released chains rejoin there. A writer calls beginChain,
 * putSlot for each slot, terminateChain, and detachChain only after that returned 1. Between these
 * calls the engine state's writeChunk tracks the chunk being filled.
 */
#include "model/free_chain.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/song_records.h"

namespace {

FarPtr linkNextOf(FarPtr chunk) { return getLink(chunk + LINK_NEXT_OFFSET); }
FarPtr linkPrevOf(FarPtr chunk) { return getLink(chunk); }
void setLinkNextOf(FarPtr chunk, FarPtr to) { setLink(chunk + LINK_NEXT_OFFSET, to); }
void setLinkPrevOf(FarPtr chunk, FarPtr to) { setLink(chunk, to); }

}  // namespace

FarPtr takeChunk() {
  EngineState& st = engineState();
  const FarPtr c = st.freeLast;
  if (c == 0 || linkPrevOf(c) == 0) return 0;
  st.freeLast = linkPrevOf(c);
  setLinkNextOf(st.freeLast, 0);
  setLinkPrevOf(c, 0);
  --st.freeChunks;
  return c;
}

FarPtr beginChain() {
  EngineState& st = engineState();
  st.writeChunk = st.freeFirst;
  return st.recStart;
}

FarPtr advanceWrite(FarPtr position) {
  if (getKind(position) == LINK_NEXT) return position;  // already out of room
  const FarPtr n = position + SLOT_SIZE;
  // From slot 32 at offset 192, n is the link slot at 198, so writing resumes at offset 6 of the
  // next chunk, past its own back link.
  if (getKind(n) != LINK_NEXT) return n;
  const FarPtr next = getLink(n);
  if (next == 0) return n;
  engineState().writeChunk = next;
  return next + FIRST_EVENT_OFFSET;
}

int putSlot(FarPtr& position, const EventSlot& slot) {
  if (getKind(position) == LINK_NEXT) return 0;
  std::memcpy(farToHost(position), slot.bytes, SLOT_SIZE);
  position = advanceWrite(position);
  return 1;
}

int terminateChain(FarPtr position) {
  EngineState& st = engineState();
  if (getKind(position) == LINK_NEXT) {
    const FarPtr next = getLink(position);
    if (next == 0) return 0;
    st.writeChunk = next;
    position = next + FIRST_EVENT_OFFSET;
  }
  // The last free chunk is never used, also when the writer has already stepped into it.
  if (linkNextOf(st.writeChunk) == 0) return 0;
  std::uint8_t* s = farToHost(position);
  std::memset(s, 0, SLOT_SIZE);
  s[5] = END;
  return 1;
}

void detachChain() {
  EngineState& st = engineState();
  // Read the successor before its link is zeroed below; terminateChain has already ensured that
  // there is one.
  st.freeFirst = linkNextOf(st.writeChunk);
  setLinkPrevOf(st.freeFirst, 0);
  setLinkNextOf(st.writeChunk, 0);
  st.recStart = st.freeFirst + FIRST_EVENT_OFFSET;
}

void countChain(FarPtr lastChunk, int pattern, int track) {
  EngineState& st = engineState();
  TrackRecord& tr = trackRecord(pattern, track);
  // The walk follows back links, so it stops correctly only if the chain's first chunk has 0
  // there.
  for (FarPtr c = lastChunk; c != 0; c = linkPrevOf(c)) {
    --st.freeChunks;
    ++tr.chunkCount;
  }
}

void releaseChain(FarPtr firstSlot, int chunkCount) {
  EngineState& st = engineState();
  const FarPtr c = firstSlot - FIRST_EVENT_OFFSET;
  setLinkPrevOf(c, st.freeLast);
  setLinkNextOf(st.freeLast, c);
  FarPtr last = c;
  while (linkNextOf(last) != 0) last = linkNextOf(last);
  st.freeLast = last;
  st.recStart = st.freeFirst + FIRST_EVENT_OFFSET;
  // The count comes from the caller, not from the walk above, so it must equal the number of
  // chunks appended.
  st.freeChunks += chunkCount;
}
