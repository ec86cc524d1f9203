/*
 * Checks the rules that slot chains, the free chain and the whole chunk pool must keep, and
 * reports the first breach as a gtest assertion result. The inner checks return an error text,
 * empty for success, which is turned into the assertion at the end. A chain's chunk links are
 * walked before its slots are read, so the slot scan touches only chunks that passed the link
 * checks. The pool check builds on this: the free chain, the tracks, the special tracks and the
 * chains named by the caller claim their chunks, and together they must account for the pool
 * exactly once.
 */
#include "tests/support/chain_checker.h"

#include <set>
#include <sstream>
#include <string>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "model/chain_walk.h"
#include "platform/memory/global_memory.h"

namespace {

// Serves both as the bound for a chunk walk and as the total the pool check must reach.
int chunksBuilt() { return poolBlockCount() * CHUNKS_PER_BLOCK; }

std::string hex(FarPtr p) {
  std::ostringstream s;
  s << "0x" << std::hex << p;
  return s.str();
}

// A far pointer that can be a chunk of the pool: inside a frame of the arena, on a chunk boundary.
bool plausibleChunk(FarPtr c) {
  // Selector 0 is refused, so a null pointer is no chunk. The last test makes the whole chunk fit
  // in the block, not just its start.
  return farSelector(c) != 0 && farSelector(c) < ARENA_FRAMES && farOffset(c) % CHUNK_SIZE == 0 &&
         farOffset(c) + CHUNK_SIZE <= CHUNKS_PER_BLOCK * CHUNK_SIZE;
}

// Checks the two link slots of a chunk and that `prev` is its predecessor.
std::string checkLinks(FarPtr chunk, FarPtr prev) {
  // Must come first: the tests below read memory through the pointer.
  if (!plausibleChunk(chunk)) return "link to " + hex(chunk) + ", which is no chunk";
  if (getKind(chunk) != LINK_PREV) return "chunk " + hex(chunk) + " has no LINK_PREV slot";
  if (getKind(chunk + LINK_NEXT_OFFSET) != LINK_NEXT) return "chunk " + hex(chunk) + " has no LINK_NEXT slot";
  if (getLink(chunk) != prev)
    return "chunk " + hex(chunk) + " links back to " + hex(getLink(chunk)) + ", not to " + hex(prev);
  return "";
}

// Walks a chain's chunks by their forward links; returns the chunks in order or an error.
std::string walkChunks(FarPtr firstChunk, std::vector<FarPtr>& chunks) {
  // Starting from 0 demands that the first chunk has no back link, so a pointer into the middle of
  // a chain is refused.
  FarPtr prev = 0;
  for (FarPtr c = firstChunk; c != 0; c = getLink(c + LINK_NEXT_OFFSET)) {
    if (std::string e = checkLinks(c, prev); !e.empty()) return e;
    chunks.push_back(c);
    // A chunk reached again from another predecessor already fails the back link test; this bound
    // ends the walk in any case.
    if (static_cast<int>(chunks.size()) > chunksBuilt()) return "the chunk links form a loop";
    prev = c;
  }
  return "";
}

// On an error the facts are incomplete: events are counted along the way, but chunks, end and
// lastChunk are set only when END is found.
std::string checkChainText(FarPtr first, bool allowStray, ChainFacts& facts) {
  if (first == 0) return "no chain (first slot 0)";
  // Steps back from slot 1 to the chunk's start, where the back link lies.
  const FarPtr firstChunk = first - FIRST_EVENT_OFFSET;
  if (!plausibleChunk(firstChunk)) return "first slot " + hex(first) + " is not slot 1 of a chunk";
  std::vector<FarPtr> chunks;
  if (std::string e = walkChunks(firstChunk, chunks); !e.empty()) return e;

  // Raw slots in chain order up to the first END.
  bool haveEvent = false;
  std::uint32_t lastTime = 0;
  std::uint8_t groupHead = 0;  // kind of the event whose data may follow (0 = none)
  for (std::size_t ci = 0; ci < chunks.size(); ++ci) {
    // Slot 0 is the back link, so data runs from slot 1 at offset 6 to slot 32 at offset 192.
    for (int s = 1; s <= 32; ++s) {
      const FarPtr p = chunks[ci] + static_cast<FarPtr>(s * SLOT_SIZE);
      const std::uint8_t kind = getKind(p);
      if (kind == END) {
        // END must lie in the last chunk: found in the second of four, it reports 4 - 1 - 1 = 2
        // more. Slots behind END in its own chunk are not looked at.
        if (ci + 1 != chunks.size())
          return "END at " + hex(p) + " is followed by " + std::to_string(chunks.size() - ci - 1) + " more chunks";
        facts.chunks = static_cast<int>(chunks.size());
        facts.end = p;
        facts.lastChunk = chunks[ci];
        return "";
      }
      if (isEventKind(kind)) {
        // Equal times are allowed, only a falling time is an error: 3072, 3072, 3264 passes.
        const std::uint32_t t = getTime(p);
        if (haveEvent && t < lastTime)
          return "event at " + hex(p) + " (time " + std::to_string(t) + ") after time " + std::to_string(lastTime);
        haveEvent = true;
        lastTime = t;
        ++facts.events;
        // Any other event clears the group, so continuation data after a note is an error. The
        // value outlives the chunk loop's turns, since a group may cross into the next chunk.
        groupHead = (kind == 0xF0 || kind == 0xF3) ? kind : 0;
        continue;
      }
      // Tested before allowStray, so a link kind among the data is an error even when stray slots
      // are allowed.
      if (kind == LINK_NEXT || kind == LINK_PREV) return "link slot kind inside the data at " + hex(p);
      if (allowStray) continue;
      if (!isContinuationKind(kind)) return "stray slot of kind " + hex(kind) + " at " + hex(p);
      if (groupHead == 0) return "continuation slot at " + hex(p) + " follows no system exclusive or text head";
    }
  }
  return "the chain has no END";
}

// Looks at links and counters only; what the free chunks' data slots hold does not matter.
std::string checkFreeChainText() {
  const EngineState& st = engineState();
  std::vector<FarPtr> chunks;
  if (std::string e = walkChunks(st.freeFirst, chunks); !e.empty()) return "free chain: " + e;
  if (static_cast<int>(chunks.size()) != st.freeChunks)
    return "free chain has " + std::to_string(chunks.size()) + " chunks, freeChunks says " + std::to_string(st.freeChunks);
  // An empty free chain is an error too, so at least one chunk must remain free.
  if (chunks.empty() || chunks.back() != st.freeLast)
    return "free chain does not end at freeLast " + hex(st.freeLast);
  if (st.recStart != st.freeFirst + FIRST_EVENT_OFFSET) return "recStart is not freeFirst + 6";
  return "";
}

::testing::AssertionResult result(const std::string& error) {
  if (error.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

}  // namespace

::testing::AssertionResult chainIsValid(FarPtr first, bool allowStraySlots, ChainFacts* facts) {
  ChainFacts local;
  ChainFacts& f = facts ? *facts : local;
  // Clears what a caller's struct held before, as the event count is added up from its present
  // value.
  f = {};
  return result(checkChainText(first, allowStraySlots, f));
}

::testing::AssertionResult freeChainIsValid() { return result(checkFreeChainText()); }

::testing::AssertionResult poolIsConsistent(const std::vector<FarPtr>& others, bool allowStraySlots) {
  if (std::string e = checkFreeChainText(); !e.empty()) return result(e);
  // Chunks claimed so far by any owner; a second insert of the same chunk means that two chains
  // share it.
  std::set<FarPtr> owned;
  // Chains reach this only after their own check, so their chunk walk succeeds.
  auto claim = [&owned](FarPtr firstChunk, const std::string& owner) -> std::string {
    std::vector<FarPtr> chunks;
    walkChunks(firstChunk, chunks);
    for (FarPtr c : chunks)
      if (!owned.insert(c).second) return "chunk " + hex(c) + " of " + owner + " belongs to another chain too";
    return "";
  };
  const EngineState& st = engineState();
  if (std::string e = claim(st.freeFirst, "the free chain"); !e.empty()) return result(e);

  for (int p = 0; p < PATTERN_COUNT; ++p) {
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
      const TrackRecord& tr = trackRecord(p, t);
      const std::string name = "pattern " + std::to_string(p) + " track " + std::to_string(t);
      // Without data the record's firstEvent is not looked at, but its chunk count must be 0.
      if (!tr.hasData) {
        if (tr.chunkCount != 0) return result(name + " holds no data but counts " + std::to_string(tr.chunkCount) + " chunks");
        continue;
      }
      ChainFacts f;
      if (std::string e = checkChainText(tr.firstEvent, allowStraySlots, f); !e.empty()) return result(name + ": " + e);
      if (f.chunks != tr.chunkCount)
        return result(name + " has " + std::to_string(f.chunks) + " chunks, chunkCount says " + std::to_string(tr.chunkCount));
      if (std::string e = claim(tr.firstEvent - FIRST_EVENT_OFFSET, name); !e.empty()) return result(e);
    }
  }
  const struct {
    const SpecialTrack* header;
    const char* name;
  } specials[] = {{&st.tempoTrack, "the tempo track"},
                  {&st.fixedSignature, "the fixed signature"},
                  {&st.signatureTrack, "the signature track"}};
  for (const auto& s : specials) {
    // A first slot of 0 means the special track has no chain; its chunkCount is then not checked.
    if (s.header->firstEvent == 0) continue;
    ChainFacts f;
    if (std::string e = checkChainText(s.header->firstEvent, allowStraySlots, f); !e.empty())
      return result(std::string(s.name) + ": " + e);
    if (f.chunks != s.header->chunkCount)
      return result(std::string(s.name) + " has " + std::to_string(f.chunks) + " chunks, its header says " +
                    std::to_string(s.header->chunkCount));
    if (std::string e = claim(s.header->firstEvent - FIRST_EVENT_OFFSET, s.name); !e.empty()) return result(e);
  }
  // These have no record with a count to compare. A 0 pointer here is an error, and so is a chain
  // that was already claimed above or is listed twice.
  for (FarPtr first : others) {
    ChainFacts scratchFacts;
    if (std::string e = checkChainText(first, allowStraySlots, scratchFacts); !e.empty())
      return result("chain at " + hex(first) + ": " + e);
    if (std::string e = claim(first - FIRST_EVENT_OFFSET, "chain at " + hex(first)); !e.empty()) return result(e);
  }
  // No chunk was claimed twice, so a lower total means chunks without an owner: a detached chain
  // of 2 chunks that the caller leaves out of others makes it 2 short.
  if (static_cast<int>(owned.size()) != chunksBuilt())
    return result(std::to_string(owned.size()) + " chunks accounted for, the pool was built with " +
                  std::to_string(chunksBuilt()));
  return ::testing::AssertionSuccess();
}
