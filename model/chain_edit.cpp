#include "model/chain_edit.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/chain_walk.h"

namespace {

void copySlot(FarPtr to, FarPtr from) { std::memcpy(farToHost(to), farToHost(from), SLOT_SIZE); }

void writeEnd(FarPtr slot) {
  std::uint8_t* s = farToHost(slot);
  std::memset(s, 0, SLOT_SIZE);
  s[5] = END;
}

}  // namespace

int insertSlot(FarPtr position) {
  EngineState& st = engineState();
  const FarPtr e = trackEnd(position);
  FarPtr n = e + SLOT_SIZE;
  int took = 0;
  if (getKind(n) == LINK_NEXT) {
    // The END sits in slot 32: link the chunk at the back of the free chain behind this one.
    const FarPtr c = st.freeLast;
    const FarPtr before = getLink(c);
    if (c == 0 || before == 0) return -1;  // never the last free chunk
    st.freeLast = before;
    setLink(before + LINK_NEXT_OFFSET, 0);
    setLink(n, c);
    setLink(c, n - LINK_NEXT_OFFSET);
    setLink(c + LINK_NEXT_OFFSET, 0);
    n = c + FIRST_EVENT_OFFSET;
    took = 1;
  }
  while (n != position) {
    const FarPtr p = prevSlot(n);
    copySlot(n, p);
    n = p;
  }
  return took;
}

int removeSlot(FarPtr position) {
  if (getKind(position) == END) return 0;  // nothing to remove; the chain keeps its END
  EngineState& st = engineState();
  FarPtr p = position;
  FarPtr n = nextSlot(p);
  while (!isChainEnd(n)) {
    copySlot(p, n);
    p = n;
    n = nextSlot(p);
  }
  writeEnd(p);
  if (getKind(n) != END) return 0;  // a chain cut short at a link: nothing was freed
  const FarPtr link = p + SLOT_SIZE;
  if (getKind(link) != LINK_NEXT) return 0;
  // The old END was slot 1 of the last chunk, which is now empty: hand it back.
  const FarPtr emptied = n - FIRST_EVENT_OFFSET;
  setLink(emptied, st.freeLast);
  setLink(st.freeLast + LINK_NEXT_OFFSET, emptied);
  st.freeLast = emptied;
  setLink(link, 0);
  return 1;
}

int eventSlotCount(FarPtr head) {
  int n = 1;
  const std::uint8_t kind = getKind(head);
  if (kind != 0xF0 && kind != 0xF3) return n;
  for (FarPtr s = nextSlot(head); s != head && !isChainEnd(s) && isContinuationKind(getKind(s)); s = nextSlot(s)) ++n;
  return n;
}
