/*
 * Rewrites a chain's events in place, one pass per track parameter. Each transform hands a small
 * change to a shared walk, which picks out the events it applies to and keeps the results within
 * range.
 */
#include "model/track_transforms.h"

#include <algorithm>

#include "model/chain_walk.h"

namespace {

// Calls change(slot) for every event from first up to the END.
template <class Change>
void forEachEvent(FarPtr first, Change change) {
  FarPtr p = first;
  // The walk may be started on a slot that is neither event nor end; it then moves to the first
  // event.
  if (!isChainEnd(p) && !isEventKind(getKind(p))) p = nextEvent(p);
  while (!isChainEnd(p)) {
    change(p);
    p = nextEvent(p);
  }
}

}  // namespace

void applyChannel(FarPtr first, int channel) {
  const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
  forEachEvent(first, [ch](FarPtr p) {
    const std::uint8_t kind = getKind(p);
    // Kinds from 0xF0 up have no channel in their low four bits, so they stay as they are.
    if (kind < 0xF0) setKind(p, static_cast<std::uint8_t>((kind & 0xF0) | ch));
  });
}

void applyCompress(FarPtr first, int shift) {
  if (shift <= 0) return;
  const int s = std::min(shift, 7);  // beyond 6 every velocity lands on 63 or 64 anyway
  forEachEvent(first, [s](FarPtr p) {
    if (!isNoteOn(p)) return;
    const int v = getData2(p);
    // With shift 1, velocity 100 becomes (36 >> 1) + 64 = 82 and velocity 1 becomes 32.
    setData2(p, static_cast<std::uint8_t>(((v - 64) >> s) + 64));  // arithmetic shift
  });
}

void applyVelocity(FarPtr first, int delta) {
  forEachEvent(first, [delta](FarPtr p) {
    if (!isNoteOn(p)) return;
    // Never 0: a note-on must not turn into a note-off.
    setData2(p, static_cast<std::uint8_t>(std::clamp(getData2(p) + delta, 1, 127)));
  });
}

void applyTranspose(FarPtr first, int delta) {
  forEachEvent(first, [delta](FarPtr p) {
    const std::uint8_t kind = getKind(p);
    // Note-offs move together with note-ons, so that each still ends its own note.
    if (kind < 0x80 || kind > 0xAF) return;
    setData1(p, static_cast<std::uint8_t>(std::clamp(getData1(p) + delta, 0, 127)));
  });
}

void applyTimeShift(FarPtr first, int delta) {
  forEachEvent(first, [delta](FarPtr p) {
    // Signed arithmetic lets a negative shift go below 0 before the clamp.
    const long t = static_cast<long>(getTime(p)) + delta;
    setTime(p, static_cast<std::uint32_t>(std::clamp<long>(t, 0, MAX_TICK)));
  });
}
