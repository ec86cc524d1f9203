// The track block: a track's parameters and its raw slots, the same in song, pattern and track
// files. All multi-byte values little-endian.
//
//   velocity (1); channel, quantize, mute, transpose, compress (5); loopEnd (4); chunkCount (2);
//   delay (1); port (1); name (10, no terminator); zero (10); N (4); N slots of 6 bytes
//
// The slots are the chain from firstEvent up to, not including, END, in raw order: continuation
// slots of system exclusive and text events are counted and stored like any other.
//
// Reading builds a new chain from the front of the free chain, so the engine must not be writing
// a recording, and a track of the playing pattern must be out of playback (paused engine).
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

constexpr std::uint32_t TRACK_BLOCK_HEAD_BYTES = 38;  // everything before the slots, N included
constexpr std::uint32_t SLOTS_PER_CHUNK = 32;

// Slots from `first` up to, not including, END, stepping with nextSlot. A chain that runs out of
// chunks without an END ends at its last slot.
std::uint32_t countEvents(FarPtr first);
// The chunks a chain of n slots and its END fill: every chunk is full up to the END.
std::uint32_t chunksForSlots(std::uint32_t n);
// Whether a stored slot may stand inside a chain: link and END kinds never do.
bool isStorableSlotKind(std::uint8_t kind);

// The order rules a stored slot sequence must keep to stand as a chain the program can play,
// edit and export: events in non-decreasing time, continuation data only directly behind the head
// of a system exclusive or text event (or more of its data), no link, END or other non-event kind.
// Fed one slot at a time in file order.
class StoredSlotOrder {
 public:
  bool accept(const std::uint8_t* slot);

 private:
  bool haveEvent_ = false;
  bool inGroup_ = false;  // the slots before belong to a system exclusive or text event
  std::uint32_t lastTime_ = 0;
};

// Writes the block of pattern p, track t through the file buffer.
void writeTrackBlock(int pattern, int track);
// Reads a block into pattern p, track t: the parameters as stored, a new chain of its slots
// (firstEvent and playEvent at its first slot) and the stored chunkCount taken from freeChunks.
// hasData is the caller's. Returns 0, with the track and the free chain as they were, when the
// block is damaged (the file ends inside it, its chunk count does not fit its N, its slots break
// StoredSlotOrder) or its chain would need the last free chunk.
int readTrackBlock(int pattern, int track);
// Reads a block through the file buffer without touching the song, to find a damaged one before
// anything changes: true when readTrackBlock would find it whole (the file holds all of it, its
// chunk count fits its N, its slots keep StoredSlotOrder). `storedChunks` receives its chunk count.
bool checkTrackBlock(std::int32_t& storedChunks);

// The event part of a tempo or signature track: N (4) and N slots. writeChainSlots writes
// countEvents(first) slots from first.
void writeChainSlots(FarPtr first);
// Reads N and the slots as a new chain that must fill exactly `storedChunks` chunks, detaches it
// and takes the chunks from freeChunks; `first` receives its first slot. 0 as readTrackBlock.
int readChainSlots(std::int32_t storedChunks, FarPtr& first);
