#include "files/track_block.h"

#include <cstring>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "model/free_chain.h"
#include "model/song_records.h"

namespace {

void put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) { storeFar(at, v); }
std::uint16_t get16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t get32(const std::uint8_t* at) { return loadFar(at); }

void writeSlots(FarPtr first, std::uint32_t count) {
  FarPtr p = first;
  for (std::uint32_t i = 0; i < count; ++i) {
    writeBytes(farToHost(p), SLOT_SIZE);
    p = nextSlot(p);
  }
}

// Writes n slots from the file as a new chain at the front of the free chain. Nothing is cut off
// the free chain until every slot has been read and found storable, so a refusal leaves the free
// chain whole (its chunks merely hold the slots read so far). A slot is checked before it goes
// into the pool: a link kind left in a free chunk would mislead the next chain writer.
int buildChain(std::uint32_t n, std::int32_t storedChunks, FarPtr& first) {
  EngineState& s = engineState();
  std::uint32_t need = chunksForSlots(n);
  if (storedChunks < 1 || static_cast<std::uint32_t>(storedChunks) != need) return 0;
  // The last free chunk is never used.
  if (static_cast<std::int64_t>(need) >= s.freeChunks) return 0;

  FarPtr pos = beginChain();
  setLink(s.freeFirst, 0);  // the new chain's first chunk has no predecessor
  FarPtr start = pos;
  StoredSlotOrder order;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t slot[SLOT_SIZE];
    if (!readBytes(slot, SLOT_SIZE) || !order.accept(slot)) return 0;
    std::memcpy(farToHost(pos), slot, SLOT_SIZE);
    pos = advanceWrite(pos);
  }
  if (!terminateChain(pos)) return 0;
  detachChain();
  s.freeChunks -= storedChunks;
  first = start;
  return 1;
}

}  // namespace

std::uint32_t countEvents(FarPtr first) {
  std::uint32_t n = 0;
  for (FarPtr p = first; getKind(p) != END && getKind(p) != LINK_NEXT; p = nextSlot(p)) ++n;
  return n;
}

std::uint32_t chunksForSlots(std::uint32_t n) { return n / SLOTS_PER_CHUNK + 1; }

bool isStorableSlotKind(std::uint8_t kind) {
  return kind != LINK_NEXT && kind != LINK_PREV && kind != END;
}

bool StoredSlotOrder::accept(const std::uint8_t* slot) {
  const std::uint8_t kind = slot[5];
  if (isEventKind(kind)) {
    const std::uint32_t time = static_cast<std::uint32_t>(slot[2]) | static_cast<std::uint32_t>(slot[3]) << 8 |
                               static_cast<std::uint32_t>(slot[4] & 0x0F) << 16;
    if (haveEvent_ && time < lastTime_) return false;
    haveEvent_ = true;
    lastTime_ = time;
    inGroup_ = kind == 0xF0 || kind == 0xF3;
    return true;
  }
  return isContinuationKind(kind) && inGroup_;
}

void writeTrackBlock(int pattern, int track) {
  const TrackRecord& t = trackRecord(pattern, track);
  std::uint8_t head[TRACK_BLOCK_HEAD_BYTES] = {};
  std::uint32_t n = countEvents(t.firstEvent);
  head[0] = static_cast<std::uint8_t>(t.velocity);
  head[1] = t.channel;
  head[2] = t.quantize;
  head[3] = t.mute;
  head[4] = static_cast<std::uint8_t>(t.transpose);
  head[5] = t.compress;
  put32(head + 6, static_cast<std::uint32_t>(t.loopEnd));
  put16(head + 10, static_cast<std::uint16_t>(t.chunkCount));
  head[12] = static_cast<std::uint8_t>(t.delay);
  head[13] = t.port;
  std::memcpy(head + 14, t.name, 10);
  // head[24..33]: zero
  put32(head + 34, n);
  writeBytes(head, sizeof head);
  writeSlots(t.firstEvent, n);
}

int readTrackBlock(int pattern, int track) {
  std::uint8_t head[TRACK_BLOCK_HEAD_BYTES];
  if (!readBytes(head, sizeof head)) return 0;
  auto storedChunks = static_cast<std::int16_t>(get16(head + 10));
  FarPtr first = 0;
  if (!buildChain(get32(head + 34), storedChunks, first)) return 0;

  TrackRecord& t = trackRecord(pattern, track);
  t.velocity = static_cast<std::int8_t>(head[0]);
  t.channel = head[1];
  t.quantize = head[2];
  t.mute = head[3];
  t.transpose = static_cast<std::int8_t>(head[4]);
  t.compress = head[5];
  t.loopEnd = static_cast<std::int32_t>(get32(head + 6));
  t.chunkCount = storedChunks;
  t.delay = static_cast<std::int8_t>(head[12]);
  t.port = head[13];
  std::memcpy(t.name, head + 14, 10);
  t.firstEvent = first;
  t.playEvent = first;
  return 1;
}

bool checkTrackBlock(std::int32_t& storedChunks) {
  std::uint8_t head[TRACK_BLOCK_HEAD_BYTES];
  if (!readBytes(head, sizeof head)) return false;
  storedChunks = static_cast<std::int16_t>(get16(head + 10));
  const std::uint32_t n = get32(head + 34);
  // N is checked against the file before it drives a loop.
  if (static_cast<std::int64_t>(n) * SLOT_SIZE > fileBytesLeft() || storedChunks < 1 ||
      static_cast<std::uint32_t>(storedChunks) != chunksForSlots(n))
    return false;
  StoredSlotOrder order;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t slot[SLOT_SIZE];
    if (!readBytes(slot, SLOT_SIZE) || !order.accept(slot)) return false;
  }
  return true;
}

void writeChainSlots(FarPtr first) {
  std::uint8_t count[4];
  std::uint32_t n = countEvents(first);
  put32(count, n);
  writeBytes(count, sizeof count);
  writeSlots(first, n);
}

int readChainSlots(std::int32_t storedChunks, FarPtr& first) {
  std::uint8_t count[4];
  if (!readBytes(count, sizeof count)) return 0;
  return buildChain(get32(count), storedChunks, first);
}
