/*
 * Turns lists of events into stored slot chains for tests and decodes such chains back into
 * events. An event becomes a head slot plus continuation slots, the slots pass one by one through
 * the free chain's writer, and the detached chain is then hung into a track record. The writer
 * works on the shared engine state, so building a chain shortens the free chain and releasing a
 * track gives its chunks back.
 */
#include "tests/support/chain_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "model/song_records.h"

namespace {

// Data bytes of a multi-slot event: two in the head, then six per continuation slot.
ChainEvent multiSlot(std::uint8_t kind, std::uint32_t time, const std::vector<std::uint8_t>& data) {
  ChainEvent e = shortEvent(kind, time, data.size() > 0 ? data[0] : 0, data.size() > 1 ? data[1] : 0);
  if (data.size() > 2) {
    e.continuation.assign(data.begin() + 2, data.end());
    // Rounds up to whole slots: 9 data bytes leave 7 after the head, and (7 + 5) / 6 * 6 = 12, so
    // two slots with five zeros at the end. A padded slot's last byte is its kind byte, which is
    // then 0.
    e.continuation.resize((e.continuation.size() + SLOT_SIZE - 1) / SLOT_SIZE * SLOT_SIZE, 0);
  }
  return e;
}

// The time is stored in 20 bits, low byte first, and its top four share byte 4 with the high
// nibble of ext. Time 70000 (0x11170) gives 0x70, 0x11 and a low nibble of 1; higher bits are
// dropped.
EventSlot headSlot(const ChainEvent& e) {
  EventSlot s{};
  s.bytes[0] = e.byte0;
  s.bytes[1] = e.byte1;
  s.bytes[2] = static_cast<std::uint8_t>(e.time);
  s.bytes[3] = static_cast<std::uint8_t>(e.time >> 8);
  s.bytes[4] = static_cast<std::uint8_t>((e.ext & 0xF0) | ((e.time >> 16) & 0x0F));
  s.bytes[5] = e.kind;
  return s;
}

EventSlot slotAt(FarPtr p) {
  EventSlot s;
  std::memcpy(s.bytes, farToHost(p), SLOT_SIZE);
  return s;
}

// The old chain must be released before the record is overwritten, since the record holds the
// pointer and count that the release needs.
void installChain(int pattern, int track, const BuiltChain& chain) {
  releaseTestTrack(pattern, track);
  TrackRecord& tr = trackRecord(pattern, track);
  tr.chunkCount = static_cast<std::int16_t>(chain.chunks);
  tr.firstEvent = chain.first;
  tr.playEvent = chain.first;
  tr.hasData = 1;
}

}  // namespace

ChainEvent shortEvent(std::uint8_t kind, std::uint32_t time, int byte0, int byte1) {
  ChainEvent e;
  e.kind = kind;
  e.time = time;
  e.byte0 = static_cast<std::uint8_t>(byte0);
  e.byte1 = static_cast<std::uint8_t>(byte1);
  return e;
}

std::ostream& operator<<(std::ostream& out, const ChainEvent& e) {
  // The int casts matter: a uint8_t would print as a character. Time is decimal, the other numbers
  // hex.
  out << std::hex << "{kind " << int(e.kind) << " time " << std::dec << e.time << std::hex << " "
      << int(e.byte0) << " " << int(e.byte1) << " ext " << int(e.ext);
  if (!e.continuation.empty()) {
    out << " +";
    for (std::uint8_t b : e.continuation) out << " " << int(b);
  }
  // Back to decimal, or numbers printed later to the same stream would come out in hex.
  return out << "}" << std::dec;
}

ChainEvent noteOn(std::uint32_t time, int channel, int note, int velocity) {
  return shortEvent(static_cast<std::uint8_t>(0x90 | channel), time, note, velocity);
}
// The channel must be 0 to 15, as it is ORed into the kind: channel 3 gives 0x83, but 16 would
// give 0x90, a note on.
ChainEvent noteOff(std::uint32_t time, int channel, int note, int velocity) {
  return shortEvent(static_cast<std::uint8_t>(0x80 | channel), time, note, velocity);
}
ChainEvent controller(std::uint32_t time, int channel, int number, int value) {
  return shortEvent(static_cast<std::uint8_t>(0xB0 | channel), time, number, value);
}
ChainEvent programChange(std::uint32_t time, int channel, int program) {
  return shortEvent(static_cast<std::uint8_t>(0xC0 | channel), time, program, 0);
}
ChainEvent tempoEvent(std::uint32_t time, int beatsPerMinute) { return shortEvent(0xF1, time, beatsPerMinute, 0); }
ChainEvent signatureEvent(std::uint32_t time, int numerator, int denominator) {
  return shortEvent(0xF2, time, numerator, denominator);
}
ChainEvent sysex(std::uint32_t time, const std::vector<std::uint8_t>& data) { return multiSlot(0xF0, time, data); }
// The closing 0 counts as data: "Hello" makes 6 bytes, two in the head and four in one padded
// continuation slot. An empty string needs the head only.
ChainEvent text(std::uint32_t time, const std::string& characters) {
  std::vector<std::uint8_t> data(characters.begin(), characters.end());
  data.push_back(0);
  return multiSlot(0xF3, time, data);
}
ChainEvent withFiller(ChainEvent e, int slots) {
  for (int i = 0; i < slots; ++i) {
    const std::uint8_t junk[SLOT_SIZE] = {0x55, 0x2A, 0x11, 0x22, 0x33, 0x00};
    e.continuation.insert(e.continuation.end(), junk, junk + SLOT_SIZE);
  }
  return e;
}

int slotCount(const ChainEvent& e) { return 1 + static_cast<int>(e.continuation.size()) / SLOT_SIZE; }

std::vector<EventSlot> toSlots(const ChainEvent& e) {
  std::vector<EventSlot> slots{headSlot(e)};
  // A tail shorter than a slot is left out, in step with the division in slotCount.
  for (std::size_t i = 0; i + SLOT_SIZE <= e.continuation.size(); i += SLOT_SIZE) {
    EventSlot s;
    std::memcpy(s.bytes, &e.continuation[i], SLOT_SIZE);
    slots.push_back(s);
  }
  return slots;
}

BuiltChain buildRawChain(const std::vector<EventSlot>& slots) {
  EngineState& st = engineState();
  BuiltChain chain;
  FarPtr pos = beginChain();
  // Kept before the first write, because pos is the running write position.
  chain.first = pos;
  for (const EventSlot& s : slots) {
    if (!putSlot(pos, s)) {
      ADD_FAILURE() << "test chain of " << slots.size() << " slots does not fit the free chain";
      return {};
    }
  }
  if (!terminateChain(pos)) {
    ADD_FAILURE() << "test chain of " << slots.size() << " slots: no room for END";
    return {};
  }
  chain.lastChunk = st.writeChunk;
  detachChain();
  // Counts from the last chunk to the first: the link at a chunk's start leads to its predecessor
  // and is 0 in the first chunk.
  for (FarPtr c = chain.lastChunk; c != 0; c = getLink(c)) ++chain.chunks;
  // Must match the chunks taken, as freeChainIsValid compares freeChunks with the chunks it walks.
  st.freeChunks -= chain.chunks;
  return chain;
}

BuiltChain buildChain(const std::vector<ChainEvent>& events) {
  std::vector<EventSlot> slots;
  for (const ChainEvent& e : events)
    for (const EventSlot& s : toSlots(e)) slots.push_back(s);
  return buildRawChain(slots);
}

// The new chain is built before the track's old one is released, so the free chain needs room for
// it while the old chunks are still in use.
void installTrack(int pattern, int track, const std::vector<ChainEvent>& events) {
  installChain(pattern, track, buildChain(events));
}

void installRawTrack(int pattern, int track, const std::vector<EventSlot>& slots) {
  installChain(pattern, track, buildRawChain(slots));
}

void releaseTestTrack(int pattern, int track) {
  TrackRecord& tr = trackRecord(pattern, track);
  // The chain goes back first, while chunkCount is still intact; a track without data has nothing
  // to release.
  if (tr.hasData) releaseChain(tr.firstEvent, tr.chunkCount);
  tr.hasData = 0;
  tr.mute = 0;
  tr.chunkCount = 0;
  std::memset(tr.name, ' ', 10);
  tr.name[10] = 0;
}

std::vector<ChainEvent> decodeChain(FarPtr first) {
  std::vector<ChainEvent> events;
  FarPtr p = first;
  // A chain may open with a slot that is no event; decoding then starts at the first event after
  // it.
  if (!isChainEnd(p) && !isEventKind(getKind(p))) p = nextEvent(p);
  for (; !isChainEnd(p); p = nextEvent(p)) {
    const std::uint8_t* s = farToHost(p);
    ChainEvent e;
    e.kind = s[5];
    e.time = getTime(p);
    e.byte0 = s[0];
    e.byte1 = s[1];
    // The low nibble belongs to the time.
    e.ext = s[4] & 0xF0;
    if (e.kind == 0xF0 || e.kind == 0xF3) {
      for (FarPtr q = nextSlot(p); isContinuationKind(getKind(q)); q = nextSlot(q)) {
        const std::uint8_t* c = farToHost(q);
        e.continuation.insert(e.continuation.end(), c, c + SLOT_SIZE);
      }
    }
    events.push_back(e);
  }
  return events;
}

std::vector<EventSlot> rawSlots(FarPtr first) {
  std::vector<EventSlot> slots;
  for (FarPtr p = first; !isChainEnd(p); p = nextSlot(p)) slots.push_back(slotAt(p));
  return slots;
}
