/*
 * Moves signature events so that the sections behind a change keep their number of bars. Each
 * operation works out from the bar lengths how many ticks the later signatures must shift, then
 * rewrites their times in place. Neighbours are found by scanning the chain for kind 0xF2, and 0
 * stands for none.
 */
#include "editors/signature_edit.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "editors/list_edit.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"

namespace {

constexpr const char* MEASURE_OVERFLOW = "Meassure overflow!";

Tick timeOf(FarPtr e) { return static_cast<Tick>(getTime(e)); }
Tick barOf(FarPtr sig) { return signatureOf(sig).barLength(); }

// The next signature event, or 0.
FarPtr nextSignature(FarPtr sig) {
  for (FarPtr e = nextEvent(sig); !isChainEnd(e); e = nextEvent(e))
    if (getKind(e) == 0xF2) return e;
  return 0;
}
FarPtr prevSignature(FarPtr sig) {
  for (FarPtr e = prevEvent(sig); !isTrackStartSlot(e); e = prevEvent(e))
    if (getKind(e) == 0xF2) return e;
  return 0;
}
FarPtr lastSignature(FarPtr sig) {
  FarPtr last = sig;
  for (FarPtr e = nextSignature(sig); e != 0; e = nextSignature(e)) last = e;
  return last;
}

// Whether every signature event after `sig` stays within 0 .. 0xFF000 shifted by `shift`.
bool laterFit(FarPtr sig, Tick shift) {
  const FarPtr last = lastSignature(sig);
  if (last == sig) return true;
  const FarPtr next = nextSignature(sig);
  // The events are in time order and share one shift, so the last one tests the upper limit and
  // the nearest one the lower.
  return timeOf(last) + shift <= static_cast<Tick>(MAX_TICK) && timeOf(next) + shift >= 0;
}

void shiftLater(FarPtr sig, Tick shift) {
  if (shift == 0) return;
  for (FarPtr e = nextSignature(sig); e != 0; e = nextSignature(e))
    setTime(e, static_cast<std::uint32_t>(timeOf(e) + shift));
}

void overflow() { messageBox(MEASURE_OVERFLOW, BoxIcon::Stop, BoxButtons::Ok); }

}  // namespace

bool signatureLengthChanged(FarPtr sig, int oldNumerator, int oldDenominator) {
  const FarPtr next = nextSignature(sig);
  if (next == 0) return true;
  const Tick b0 = Signature{oldNumerator, oldDenominator}.barLength();
  const Tick b1 = barOf(sig);
  const Tick d = timeOf(next) - timeOf(sig);
  // `sig` already holds the new values, so the old bar length comes from the parameters. If bars
  // shrink from 384 to 288 ticks and the next signature is 1536 away, that is 4 bars: 4 * 288 -
  // 1536 = -384.
  const Tick shift = d / b0 * b1 - d;
  if (!laterFit(sig, shift)) {
    overflow();
    setData1(sig, static_cast<std::uint8_t>(oldNumerator));
    setData2(sig, static_cast<std::uint8_t>(oldDenominator));
    return false;
  }
  shiftLater(sig, shift);
  return true;
}

bool moveSignature(FarPtr sig, Tick target) {
  const FarPtr prev = prevSignature(sig);
  if (prev == 0) return false;  // the first signature stays where it is
  const Tick p = barOf(prev);
  const Tick s = barOf(sig);
  const Tick time = timeOf(sig);
  const FarPtr next = nextSignature(sig);
  bool moved = false;
  if (target > time) {
    if (next != 0 && timeOf(next) - time <= s) return false;
    // Stopping short of the next signature leaves `sig` some of its own section.
    if (next != 0) target = std::min<Tick>(target, timeOf(next) - 1);
    const Tick bars = (target - time) / s;
    const FarPtr last = lastSignature(sig);
    // Each step adds a bar of p in front and takes a bar of s from the own section, so later
    // events shift by p - s. With p 384, s 288, time 1536 and target 2200, 664 / 288 gives 2
    // steps: `sig` lands on 2304 and the later ones move by 192. On overflow the steps already
    // made stay.
    for (Tick i = 0; i < bars; ++i) {
      const bool eventPast = last == sig && timeOf(sig) + p > static_cast<Tick>(MAX_TICK);
      const bool lastPast = last != sig && timeOf(last) + (p - s) > static_cast<Tick>(MAX_TICK);
      if (eventPast || lastPast) {
        overflow();
        break;
      }
      setTime(sig, static_cast<std::uint32_t>(timeOf(sig) + p));
      shiftLater(sig, p - s);
      moved = true;
    }
    return moved;
  }
  if (target < time) {
    if (time - timeOf(prev) <= p) return false;
    // Keeps the event behind the preceding signature, however far back the target lies.
    target = std::max<Tick>(target, timeOf(prev) + 1);
    const Tick bars = (time - target) / p;
    if (bars == 0) return false;
    setTime(sig, static_cast<std::uint32_t>(time - bars * p));
    shiftLater(sig, -bars * (p - s));
    return true;
  }
  return false;
}

void deleteSignature(FarPtr sig) {
  const FarPtr prev = prevSignature(sig);
  if (prev == 0) return;
  const FarPtr next = nextSignature(sig);
  if (next != 0) {
    // The deleted section's bars take the preceding length: 864 ticks of 288 are 3 bars, which at
    // 384 need 288 ticks more. This comes before the removal, since `sig` is still read.
    const Tick d = timeOf(next) - timeOf(sig);
    const Tick n = d / barOf(sig);
    shiftLater(sig, n * barOf(prev) - d);
  }
  removeWholeEvent(sig);
}

FarPtr insertSignatureCopy(FarPtr sig) {
  const Tick s = barOf(sig);
  const Tick at = timeOf(sig) + s;
  const FarPtr next = nextSignature(sig);
  // Two bars leave one for `sig` and at least one for the copy.
  if (next != 0 ? timeOf(next) - timeOf(sig) < 2 * s : at >= static_cast<Tick>(MAX_TICK)) return 0;
  std::vector<EventSlot> copy = eventSlots(sig);
  copy[0].bytes[2] = static_cast<std::uint8_t>(at);
  copy[0].bytes[3] = static_cast<std::uint8_t>(at >> 8);
  copy[0].bytes[4] = static_cast<std::uint8_t>((copy[0].bytes[4] & 0xF0) | ((at >> 16) & 0x0F));
  return insertSlotsAt(placeFor(static_cast<std::uint32_t>(at), false, copy[0]), copy);
}
