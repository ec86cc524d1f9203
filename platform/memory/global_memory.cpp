/*
 * Hands out blocks from one static arena, with one use record per frame; the selector indexes
 * both. Allocation takes the lowest free frame, and freeing clears its record for reuse. Page
 * locking, page unlocking and freeing check the selector first, so 0, out-of-range and already
 * freed selectors do nothing.
 */
#include "platform/memory/global_memory.h"

#include <sys/mman.h>

#include <cstring>

namespace {

alignas(4096) std::uint8_t arena[ARENA_FRAMES * FRAME_SIZE];

struct FrameUse {
  bool used;
  bool locked;
  std::uint32_t bytes;
};
FrameUse frames[ARENA_FRAMES];
int refuseAfter = -1;

// The library's side of far pointers is its own arena, known before anything is allocated.
struct ArenaBaseSetter {
  ArenaBaseSetter() { arenaBase = arena; }
} arenaBaseSetter;

bool validSelector(std::uint16_t selector) {
  return selector > 0 && selector < ARENA_FRAMES && frames[selector].used;
}

}  // namespace

std::uint8_t* globalArena() { return arena; }

std::uint16_t globalAlloc(std::uint32_t bytes, bool zeroFill) {
  if (bytes == 0 || bytes > MAX_BLOCK_SIZE) return 0;
  if (refuseAfter == 0) return 0;
  for (std::uint16_t s = 1; s < ARENA_FRAMES; ++s) {
    if (frames[s].used) continue;
    frames[s] = {true, false, bytes};
    // A reused frame still holds its last owner's bytes; zero-filling is what callers ask for.
    if (zeroFill) std::memset(arena + s * FRAME_SIZE, 0, bytes);
    // Only successes count down: after setting 2, two allocations succeed and the test for 0 above
    // refuses the next; -1 stays as it is.
    if (refuseAfter > 0) --refuseAfter;
    return s;
  }
  return 0;
}

void globalFree(std::uint16_t selector) {
  if (!validSelector(selector)) return;
  // Must precede clearing the record, because unlocking needs its locked flag and byte count.
  globalPageUnlock(selector);
  frames[selector] = {false, false, 0};
}

void globalPageLock(std::uint16_t selector) {
  if (!validSelector(selector) || frames[selector].locked) return;
  // A refused mlock leaves the flag false, so munlock later runs only on what was locked.
  if (mlock(arena + selector * FRAME_SIZE, frames[selector].bytes) == 0) frames[selector].locked = true;
}

void globalPageUnlock(std::uint16_t selector) {
  if (!validSelector(selector) || !frames[selector].locked) return;
  munlock(arena + selector * FRAME_SIZE, frames[selector].bytes);
  frames[selector].locked = false;
}

std::uint32_t globalCompact() {
  std::uint32_t free = 0;
  for (int s = 1; s < ARENA_FRAMES; ++s)
    if (!frames[s].used) ++free;
  // With nothing allocated this gives 159 x 65535 = 10420065, as frame 0 is not counted.
  return free * MAX_BLOCK_SIZE;
}

int globalBlocksInUse() {
  int n = 0;
  for (int s = 1; s < ARENA_FRAMES; ++s)
    if (frames[s].used) ++n;
  return n;
}

void globalSetRefuseAfter(int allowed) { refuseAfter = allowed; }
