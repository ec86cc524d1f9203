// For tests: chains built from a list of events and decoded back into one.
//
//   installTrack(0, 3, {noteOn(3072, 0, 60, 100), sysex(3072, {0x41, 0x10, ..., 0xF7}),
//                       noteOff(3264, 0, 60)});
//   EXPECT_EQ(decodeChain(trackRecord(0, 3).firstEvent), expected);
//
// Chains are written through the free chain's writer (beginChain, putSlot, terminateChain,
// detachChain) like every rebuilding edit does, so they take their chunks from the front of the
// free chain and multi-slot events cross chunk boundaries wherever they happen to fall.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/event_slot.h"

// One event: the head slot's bytes and, for system exclusive and text, the raw bytes of its
// continuation slots (6 per slot, byte 5 of each is that slot's kind byte).
struct ChainEvent {
  std::uint8_t kind = 0;
  std::uint32_t time = 0;
  std::uint8_t byte0 = 0;
  std::uint8_t byte1 = 0;
  std::uint8_t ext = 0;  // high nibble of byte 4
  std::vector<std::uint8_t> continuation;

  bool operator==(const ChainEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ChainEvent& e);

// Any one-slot event: kind, time and the two data bytes as stored.
ChainEvent shortEvent(std::uint8_t kind, std::uint32_t time, int byte0, int byte1 = 0);
ChainEvent noteOn(std::uint32_t time, int channel, int note, int velocity);
ChainEvent noteOff(std::uint32_t time, int channel, int note, int velocity = 64);
ChainEvent controller(std::uint32_t time, int channel, int number, int value);
ChainEvent programChange(std::uint32_t time, int channel, int program);
ChainEvent tempoEvent(std::uint32_t time, int beatsPerMinute);
ChainEvent signatureEvent(std::uint32_t time, int numerator, int denominator);
// System exclusive: `data` are the bytes after F0, ending with F7 (stored as data).
ChainEvent sysex(std::uint32_t time, const std::vector<std::uint8_t>& data);
// Text: 7-bit characters, ended by a 0 byte in storage.
ChainEvent text(std::uint32_t time, const std::string& characters);
// The event with `slots` filler slots (kind 0) behind its data, as an editor leaves them after
// shortening a text or system exclusive event in place.
ChainEvent withFiller(ChainEvent e, int slots);

// Number of slots the event takes in a chain.
int slotCount(const ChainEvent& e);
// The event's slots in order (head first).
std::vector<EventSlot> toSlots(const ChainEvent& e);

struct BuiltChain {
  FarPtr first = 0;      // slot 1 of the first chunk
  FarPtr lastChunk = 0;  // the chunk holding the END
  int chunks = 0;
};
// Writes the events (in the order given) and END into a new chain and detaches it; its chunks are
// taken off freeChunks (releaseChain (first, chunks) gives them back). Fails the running test when
// the free chain has no room. Raw slots may be given instead of events for odd layouts.
BuiltChain buildChain(const std::vector<ChainEvent>& events);
BuiltChain buildRawChain(const std::vector<EventSlot>& slots);
// Builds the chain and installs it in the track (chunkCount, firstEvent = playEvent, hasData 1);
// a track that held data is released first.
void installTrack(int pattern, int track, const std::vector<ChainEvent>& events);
void installRawTrack(int pattern, int track, const std::vector<EventSlot>& slots);
// Gives a track's chain back and resets its record as releasing a track does.
void releaseTestTrack(int pattern, int track);

// The chain's events from `first` to END, each with its continuation slots (filler included).
std::vector<ChainEvent> decodeChain(FarPtr first);
// The chain's raw slots from `first` up to (not including) END.
std::vector<EventSlot> rawSlots(FarPtr first);
