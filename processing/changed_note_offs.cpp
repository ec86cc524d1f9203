/*
 * Matches a note-on with its note-off by counting open notes of the same pitch and status, passing
 * over marked note-offs.
 */
#include "processing/changed_note_offs.h"

#include "model/chain_walk.h"
#include "model/event_slot.h"

namespace {

constexpr std::uint8_t CHANGED_MARK = 0x40;

bool marked(FarPtr slot) { return (farToHost(slot)[4] & CHANGED_MARK) != 0; }

}  // namespace

FarPtr findUnchangedNoteOff(FarPtr noteOn, int& open) {
  const std::uint8_t pitch = getData1(noteOn);
  const std::uint8_t status = getKind(noteOn);
  // The channel bits stay: note-on 0x93 looks for note-off 0x83.
  const std::uint8_t offStatus = static_cast<std::uint8_t>(status - 0x10);
  FarPtr p = noteOn;
  open = 1;
  while (open != 0 && !isChainEnd(p)) {
    p = nextEvent(p);
    const std::uint8_t kind = getKind(p);
    if (kind != status && kind != offStatus) continue;
    if (getData1(p) != pitch) continue;
    // A note-on with velocity 0 counts as a note-off. For on, on, off, off of one pitch, open runs
    // 1, 2, 1, 0, and the last slot is returned.
    if (kind == status && getData2(p) > 0)
      ++open;
    else if (!marked(p))
      --open;
  }
  return p;
}

void markChangedNoteOff(FarPtr noteOff) { farToHost(noteOff)[4] |= CHANGED_MARK; }

void clearChangedMarks(FarPtr first) {
  FarPtr e = first;
  // A start slot that is no event is stepped over first.
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  for (; !isChainEnd(e); e = nextEvent(e))
    if (isNoteOff(e)) farToHost(e)[4] &= static_cast<std::uint8_t>(~CHANGED_MARK);
}
