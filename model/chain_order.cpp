#include "model/chain_order.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/chain_walk.h"
#include "model/free_chain.h"

namespace {

EventSlot slotAt(FarPtr p) {
  EventSlot s;
  std::memcpy(s.bytes, farToHost(p), SLOT_SIZE);
  return s;
}

// One event with the non-event slots that follow it up to the next event: the continuation data
// of a multi-slot event and any filler left behind a shortened one.
struct SortUnit {
  std::uint32_t time;
  std::uint32_t firstSlot;  // index into the slot copy
  std::uint32_t slotCount;
};

}  // namespace

// The stable exchange sort moves each event together with its group (head plus the continuation
// slots behind it) and never exchanges equal times, so its result is the stable order of the
// groups by time. The same order comes from a stable sort of the groups, without the passes.
// Slots that follow an event without belonging to its data (which the exchange sort would leave
// behind or tear from their event) travel with the event they follow, so nothing is lost or split.
void sortTrack(FarPtr first) {
  std::vector<FarPtr> places;
  std::vector<EventSlot> slots;
  for (FarPtr p = first; getKind(p) != END && getKind(p) != LINK_NEXT; p = nextSlot(p)) {
    places.push_back(p);
    slots.push_back(slotAt(p));
  }
  if (places.empty()) return;

  std::vector<SortUnit> units;
  std::uint32_t leading = 0;  // non-event slots in front of the first event stay in front
  for (std::uint32_t i = 0; i < slots.size(); ++i) {
    const std::uint8_t kind = slots[i].bytes[5];
    if (isEventKind(kind)) {
      units.push_back({getTime(places[i]), i, 1});
    } else if (units.empty()) {
      ++leading;
    } else {
      ++units.back().slotCount;
    }
  }
  const auto byTime = [](const SortUnit& x, const SortUnit& y) { return x.time < y.time; };
  if (std::is_sorted(units.begin(), units.end(), byTime)) return;
  std::stable_sort(units.begin(), units.end(), byTime);

  std::size_t out = leading;
  for (const SortUnit& u : units)
    for (std::uint32_t k = 0; k < u.slotCount; ++k)
      std::memcpy(farToHost(places[out++]), slots[u.firstSlot + k].bytes, SLOT_SIZE);
}

FarPtr copyEventOut(FarPtr src, FarPtr& writePos) {
  putSlot(writePos, slotAt(src));
  const std::uint8_t kind = getKind(src);
  if (kind == 0xF0 || kind == 0xF3) {
    for (FarPtr q = nextSlot(src); isContinuationKind(getKind(q)); q = nextSlot(q))
      putSlot(writePos, slotAt(q));
  }
  return nextEvent(src);
}

int mergeChains(FarPtr a, FarPtr b, FarPtr& writePos) {
  if (!isChainEnd(a) && !isEventKind(getKind(a))) a = nextEvent(a);
  if (!isChainEnd(b) && !isEventKind(getKind(b))) b = nextEvent(b);
  while (!isChainEnd(a) && !isChainEnd(b)) {
    if (getTime(b) < getTime(a))
      b = copyEventOut(b, writePos);
    else
      a = copyEventOut(a, writePos);  // a first on equal times
  }
  while (!isChainEnd(a)) a = copyEventOut(a, writePos);
  while (!isChainEnd(b)) b = copyEventOut(b, writePos);
  return terminateChain(writePos);
}
