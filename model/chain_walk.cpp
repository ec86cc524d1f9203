#include "model/chain_walk.h"

namespace {

constexpr FarPtr LINK_SLOT_FROM_FIRST = LINK_NEXT_OFFSET - FIRST_EVENT_OFFSET;  // 192

bool isLinkPrevWithoutPointer(FarPtr slot) { return getKind(slot) == LINK_PREV && getLink(slot) == 0; }

}  // namespace

FarPtr endSentinel() { return END_SENTINEL_SLOT; }

bool isChainEnd(FarPtr slot) {
  const std::uint8_t kind = getKind(slot);
  return kind == END || (kind == LINK_NEXT && getLink(slot) == 0);
}

FarPtr nextEvent(FarPtr slot) {
  FarPtr p = slot + SLOT_SIZE;
  for (;;) {
    const std::uint8_t kind = getKind(p);
    if (isEventKind(kind) || kind == END) return p;
    if (kind == LINK_NEXT) {
      const FarPtr next = getLink(p);
      if (next == 0) return p;
      p = next + FIRST_EVENT_OFFSET;  // examined without stepping
      continue;
    }
    p += SLOT_SIZE;
  }
}

FarPtr prevEvent(FarPtr slot) {
  FarPtr p = slot - SLOT_SIZE;
  for (;;) {
    const std::uint8_t kind = getKind(p);
    if (isEventKind(kind)) return p;
    if (kind == LINK_PREV) {
      const FarPtr prev = getLink(p);
      if (prev == 0) return p;
      p = prev + LAST_DATA_SLOT_OFFSET;
      continue;
    }
    p -= SLOT_SIZE;
  }
}

FarPtr nextSlot(FarPtr slot) {
  const FarPtr n = slot + SLOT_SIZE;
  if (getKind(n) == LINK_NEXT) {
    const FarPtr next = getLink(n);
    if (next != 0) return next + FIRST_EVENT_OFFSET;
  }
  return n;
}

FarPtr prevSlot(FarPtr slot) {
  const FarPtr p = slot - SLOT_SIZE;
  if (getKind(p) == LINK_PREV) {
    const FarPtr prev = getLink(p);
    if (prev != 0) return prev + LAST_DATA_SLOT_OFFSET;
  }
  return p;
}

FarPtr nextChunkStart(FarPtr firstOfChunk) {
  const FarPtr link = firstOfChunk + LINK_SLOT_FROM_FIRST;
  const FarPtr next = getLink(link);
  if (next == 0) return link;
  const FarPtr n = next + FIRST_EVENT_OFFSET;
  // A chunk that begins inside a multi-slot event has no event time to compare.
  if (isContinuationKind(getKind(n))) return endSentinel();
  return n;
}

FarPtr chunkStart(FarPtr slot) {
  if (getKind(slot) == LINK_PREV) return slot + SLOT_SIZE;
  FarPtr p = slot;
  while (getKind(p - SLOT_SIZE) != LINK_PREV) p -= SLOT_SIZE;
  return p;
}

// Chains keep every chunk full up to the END, and a track's last chunk has no successor: follow
// the forward links to the last chunk, then walk its events.
FarPtr trackEnd(FarPtr slot) {
  FarPtr first = chunkStart(slot);
  FarPtr p = slot;
  for (;;) {
    const FarPtr next = getLink(first + LINK_SLOT_FROM_FIRST);
    if (next == 0) break;
    first = next + FIRST_EVENT_OFFSET;
    p = first;
  }
  while (!isChainEnd(p)) p = nextEvent(p);
  return p;
}

FarPtr lastBeforeEnd(FarPtr slot) {
  const FarPtr e = trackEnd(slot);
  if (isLinkPrevWithoutPointer(e - SLOT_SIZE)) return e;  // empty chain
  return prevSlot(e);
}

FarPtr seekTime(FarPtr first, std::uint32_t t) { return walkToTime(skipChunksBefore(first, t), t); }

FarPtr skipChunksBefore(FarPtr start, std::uint32_t t) {
  FarPtr r = start;
  FarPtr p = start;
  for (;;) {
    const std::uint8_t kind = getKind(p);
    if (kind == END || kind == LINK_NEXT || getTime(p) >= t) break;
    r = p;
    p = nextChunkStart(r);
  }
  return r;
}

FarPtr walkToTime(FarPtr from, std::uint32_t t) {
  FarPtr r = from;
  while (!isChainEnd(r) && getTime(r) < t) r = nextEvent(r);
  return r;
}

FarPtr chunkStartBefore(FarPtr firstOfChunk, std::uint32_t t) {
  FarPtr p = firstOfChunk;
  for (;;) {
    const std::uint8_t kind = getKind(p);
    if (isEventKind(kind) && getTime(p) < t) return p;
    // Slot 0 of the chunk links to the one before.
    const FarPtr before = p - SLOT_SIZE;
    if (getKind(before) != LINK_PREV) return 0;
    const FarPtr prev = getLink(before);
    if (prev == 0) return 0;
    p = prev + FIRST_EVENT_OFFSET;
  }
}

FarPtr seekTimeAtOrBefore(FarPtr first, std::uint32_t t) {
  FarPtr r = first;
  if (isChainEnd(r)) return r;
  // Chunk skip: every chunk whose first event still lies at or before t.
  for (;;) {
    const FarPtr n = nextChunkStart(r);
    const std::uint8_t kind = getKind(n);
    if (kind == END || kind == LINK_NEXT || getTime(n) > t) break;
    r = n;
  }
  for (;;) {
    const FarPtr n = nextEvent(r);
    if (isChainEnd(n) || getTime(n) > t) break;
    r = n;
  }
  return r;
}

bool isNoteOn(FarPtr slot) {
  const std::uint8_t kind = getKind(slot);
  return kind >= 0x90 && kind <= 0x9F && getData2(slot) != 0;
}

bool isNoteOff(FarPtr slot) {
  const std::uint8_t kind = getKind(slot);
  return (kind >= 0x80 && kind <= 0x8F) || (kind >= 0x90 && kind <= 0x9F && getData2(slot) == 0);
}

// Nested notes of the same pitch and channel pair first-in last-out.
FarPtr findNoteOff(FarPtr noteOn, int& open) {
  const std::uint8_t pitch = getData1(noteOn);
  const std::uint8_t status = getKind(noteOn);
  const std::uint8_t offStatus = static_cast<std::uint8_t>(status - 0x10);
  FarPtr p = noteOn;
  open = 1;
  // A LINK_NEXT slot without a successor ends the data as an END does.
  while (open != 0 && !isChainEnd(p)) {
    p = nextEvent(p);
    const std::uint8_t kind = getKind(p);
    if (kind != status && kind != offStatus) continue;
    if (getData1(p) != pitch) continue;
    if (kind == status && getData2(p) > 0)
      ++open;
    else
      --open;
  }
  return p;
}
