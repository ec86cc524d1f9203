// Global memory: the engine library's stand-in for the kernel's memory services.
//
// All memory the engine library hands out lies in one static arena of 64 KiB frames. A block
// (at most 65535 bytes) gets a frame of its own; its selector is the frame number, so a far pointer
// to it is (selector << 16) + offset and translates as arenaBase + far pointer. Frame 0 holds the
// engine state record and is never handed out. Nothing here is called at interrupt time.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

constexpr std::uint32_t FRAME_SIZE = 0x10000;
constexpr std::uint32_t MAX_BLOCK_SIZE = 0xFFFF;
// Every allocation the engine makes fits: 50 pool blocks plus the tables, rings and buffers.
constexpr int ARENA_FRAMES = 160;

// The arena's address in this process; frame 0 starts with the engine state record.
std::uint8_t* globalArena();

// A block of `bytes` (1..65535), zero-filled when asked. Returns its selector, 0 when refused
// (too large, or no frame left).
std::uint16_t globalAlloc(std::uint32_t bytes, bool zeroFill);
// Returns the block's frame for reuse; unlocks it first. Unknown selectors are ignored.
void globalFree(std::uint16_t selector);
// The block's far address (offset 0).
inline FarPtr globalLock(std::uint16_t selector) { return makeFar(selector, 0); }
// Keeps the block resident (mlock) where the system allows; refusal is no error.
void globalPageLock(std::uint16_t selector);
void globalPageUnlock(std::uint16_t selector);
// The largest block the system could still give, as the compaction query reports it: free frames
// times the largest block size.
std::uint32_t globalCompact();
// Blocks handed out and not freed.
int globalBlocksInUse();

// For tests: refuse every allocation after `allowed` more succeed (-1 = never refuse).
void globalSetRefuseAfter(int allowed);
