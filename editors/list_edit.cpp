#include "editors/list_edit.h"

#include <algorithm>
#include <cstring>

#include "editors/editor_frame.h"
#include "model/chain_edit.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/locate.h"

namespace {

EventSlot readSlot(FarPtr p) {
  EventSlot s;
  std::memcpy(s.bytes, farToHost(p), SLOT_SIZE);
  return s;
}

void writeRaw(FarPtr p, const EventSlot& s) { std::memcpy(farToHost(p), s.bytes, SLOT_SIZE); }

// insertSlot and removeSlot with the counts kept.
bool insertCounted(FarPtr at) {
  const int took = insertSlot(at);
  if (took < 0) return false;
  if (took == 1) {
    --engineState().freeChunks;
    ++editedChunkCount();
  }
  return true;
}

void removeCounted(FarPtr at) {
  if (removeSlot(at) == 1) {
    ++engineState().freeChunks;
    --editedChunkCount();
  }
}

std::uint32_t slotTime(const EventSlot& s) {
  return static_cast<std::uint32_t>(s.bytes[2] | (s.bytes[3] << 8) | ((s.bytes[4] & 0x0F) << 16));
}

bool isNoteOnSlot(const EventSlot& s) { return (s.bytes[5] & 0xF0) == 0x90 && (s.bytes[1] & 0x7F) != 0; }
bool isNoteOffSlot(const EventSlot& s) {
  return (s.bytes[5] & 0xF0) == 0x80 || ((s.bytes[5] & 0xF0) == 0x90 && (s.bytes[1] & 0x7F) == 0);
}
// The event shares the channel and pitch of the slot.
bool sameKey(FarPtr e, const EventSlot& s) {
  return (getKind(e) & 0x0F) == (s.bytes[5] & 0x0F) && getData1(e) == (s.bytes[0] & 0x7F);
}

}  // namespace

FarPtr insertSlotsAt(FarPtr at, const std::vector<EventSlot>& slots) {
  FarPtr p = at;
  std::size_t written = 0;
  for (const EventSlot& s : slots) {
    if (!insertCounted(p)) {
      for (std::size_t i = 0; i < written; ++i) removeCounted(at);
      return 0;
    }
    writeRaw(p, s);
    ++written;
    p = nextSlot(p);
  }
  return at;
}

void removeWholeEvent(FarPtr head) {
  const int n = eventSlotCount(head);
  for (int i = 0; i < n; ++i) removeCounted(head);
}

std::vector<EventSlot> eventSlots(FarPtr head) {
  std::vector<EventSlot> out;
  const int n = eventSlotCount(head);
  out.reserve(static_cast<std::size_t>(n));
  FarPtr p = head;
  for (int i = 0; i < n; ++i, p = nextSlot(p)) out.push_back(readSlot(p));
  return out;
}

FarPtr placeFor(std::uint32_t time, bool behind, const EventSlot& head) {
  FarPtr at = seekTime(editTrackFirst, behind ? time + 1 : time);
  if (behind && isNoteOffSlot(head)) {
    // Back in front of the note-ons of its own key at that time.
    for (FarPtr p = prevEvent(at); !isTrackStartSlot(p) && getTime(p) == time; p = prevEvent(p))
      if (isNoteOn(p) && sameKey(p, head)) at = p;
  } else if (!behind && isNoteOnSlot(head)) {
    // On behind the note-offs of its own key at that time (one-slot events: the next raw slot).
    FarPtr last = 0;
    for (FarPtr p = at; !isChainEnd(p) && getTime(p) == time; p = nextEvent(p))
      if (isNoteOff(p) && sameKey(p, head)) last = p;
    if (last != 0) at = nextSlot(last);
  }
  return at;
}

FarPtr moveEvent(FarPtr event, std::int32_t delta) {
  const std::vector<EventSlot> slots = eventSlots(event);
  removeWholeEvent(event);
  // The removal gave back at least what the insertion takes again.
  return insertSlotsAt(placeFor(slotTime(slots[0]), delta < 0, slots[0]), slots);
}

FarPtr moveNote(FarPtr noteOn, FarPtr noteOff, std::int32_t delta) {
  const EventSlot on = readSlot(noteOn);
  const EventSlot off = readSlot(noteOff);
  // The note-off lies behind the note-on: removing it first keeps the note-on's slot.
  removeCounted(noteOff);
  removeCounted(noteOn);
  const bool behind = delta < 0;
  const FarPtr newOn = insertSlotsAt(placeFor(slotTime(on), behind, on), {on});
  FarPtr offAt = placeFor(slotTime(off), behind, off);
  if (slotTime(off) == slotTime(on)) {
    // A note of length 0: its note-off still goes behind its note-on.
    const FarPtr afterOn = nextEvent(newOn);
    for (FarPtr p = offAt; !isChainEnd(p) && p != afterOn; p = nextEvent(p))
      if (p == newOn) offAt = nextSlot(newOn);
  }
  insertSlotsAt(offAt, {off});
  return newOn;
}

std::vector<std::uint8_t> multiSlotData(FarPtr head, std::size_t most, bool& complete) {
  std::vector<std::uint8_t> data;
  complete = false;
  const bool sysex = getKind(head) == 0xF0;
  // False once the data ended or `most` bytes were taken.
  auto take = [&](std::uint8_t b) {
    if (!sysex && b == 0) {
      complete = true;
      return false;
    }
    if (data.size() >= most) return false;
    data.push_back(b);
    if (sysex && b == 0xF7) {
      complete = true;
      return false;
    }
    return true;
  };
  const std::uint8_t* h = farToHost(head);
  if (!take(h[0]) || !take(h[1])) return data;
  for (FarPtr s = nextSlot(head); !isChainEnd(s) && isContinuationKind(getKind(s)); s = nextSlot(s)) {
    const std::uint8_t* b = farToHost(s);
    for (int i = 0; i < SLOT_SIZE; ++i)
      if (!take(b[i])) return data;
  }
  return data;
}

int chunksNeededFor(int slots) { return slots / 32 + 3; }

bool rewriteMultiSlotData(FarPtr head, const std::vector<std::uint8_t>& data) {
  const int oldSlots = eventSlotCount(head) - 1;
  const int rest = std::max<int>(static_cast<int>(data.size()) - 2, 0);
  const int newSlots = (rest + SLOT_SIZE - 1) / SLOT_SIZE;
  if (newSlots > oldSlots && engineState().freeChunks < chunksNeededFor(newSlots - oldSlots)) return false;
  std::uint8_t* h = farToHost(head);
  h[0] = data.size() > 0 ? data[0] : 0;
  h[1] = data.size() > 1 ? data[1] : 0;
  FarPtr p = head;
  std::size_t at = 2;
  for (int i = 0; i < newSlots; ++i) {
    const FarPtr slot = nextSlot(p);
    // The reserve checked above keeps insertSlot from refusing.
    if (i >= oldSlots && !insertCounted(slot)) return false;
    std::uint8_t* b = farToHost(slot);
    for (int k = 0; k < SLOT_SIZE; ++k, ++at) b[k] = at < data.size() ? data[at] : 0;
    p = slot;
  }
  for (int i = newSlots; i < oldSlots; ++i) removeCounted(nextSlot(p));
  return true;
}

ListEditScope::ListEditScope() : wasPlaying_(sharedLoad(&engineState().stopped) == 0), paused_(pauseForEdit()) {}

ListEditScope::~ListEditScope() {
  EngineState& s = engineState();
  if (editsMidiTrack()) {
    relocateEditedTrackNow();
  } else {
    // The map in force shares the signature track's chain; its chunk count follows the edit.
    if (signEditorOn && s.signatureTrackOn != 0) s.signatureInForce.chunkCount = s.signatureTrack.chunkCount;
    if (wasPlaying_) locate(sharedLoad(&s.tickPos));
  }
  resumeAfterEdit(paused_);
}
