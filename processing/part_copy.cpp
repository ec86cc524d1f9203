/*
 * Builds a new chain from a stretch of one track, then hands it to another. partCopy writes to the
 * free chain first and touches the destination only once the chain is terminated, so a failed copy
 * leaves that track alone. linkCopiedChain then publishes the chain while the engine is paused.
 */
#include "processing/part_copy.h"

#include <cstring>

#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "platform/windowing/cursor.h"
#include "processing/track_playback.h"

namespace {

// A private copy of the slot, so a note-off can be shortened without changing the source track.
EventSlot slotAt(FarPtr p) {
  EventSlot s;
  std::memcpy(s.bytes, farToHost(p), SLOT_SIZE);
  return s;
}

}  // namespace

void copyTrackParams(const TrackRecord& from, TrackRecord& to) {
  to.channel = from.channel;
  to.port = from.port;
  to.velocity = from.velocity;
  to.quantize = from.quantize;
  to.mute = from.mute;
  to.transpose = from.transpose;
  to.loopEnd = from.loopEnd;
  to.delay = from.delay;
  to.compress = from.compress;
}

int partCopy(int srcPattern, int srcTrack, int dstPattern, int dstTrack, Tick left, Tick right) {
  if (right < left) return 0;
  const TrackRecord& src = trackRecord(srcPattern, srcTrack);
  TrackRecord& dst = trackRecord(dstPattern, dstTrack);
  if (!src.hasData) return 0;
  FarPtr write = beginChain();
  const FarPtr first = write;
  FarPtr e = src.firstEvent;
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  while (!isChainEnd(e) && static_cast<Tick>(getTime(e)) < left) e = nextEvent(e);
  setWaitCursor();
  // Stays 1 if no event lies in the range, so an empty stretch still links a chain and returns 1.
  int written = 1;
  while (written && !isChainEnd(e) && static_cast<Tick>(getTime(e)) < right) {
    const std::uint8_t kind = getKind(e);
    if (isNoteOn(e)) {
      written = putSlot(write, slotAt(e));
      int open = 0;
      const FarPtr off = findNoteOff(e, open);
      if (written && open == 0) {
        EventSlot o = slotAt(off);
        // A note-off at or after the end moves to the last tick inside: with right = 6144 it gets
        // 6143 (0x17FF), stored as 0xFF, 0x17 and a low nibble of 0. The high nibble of byte 4 is
        // not time and is kept. The note-on lies before right, so the length cannot turn negative.
        if (static_cast<Tick>(getTime(off)) >= right) {
          const std::uint32_t t = static_cast<std::uint32_t>(right - 1);
          o.bytes[2] = static_cast<std::uint8_t>(t);
          o.bytes[3] = static_cast<std::uint8_t>(t >> 8);
          o.bytes[4] = static_cast<std::uint8_t>((o.bytes[4] & 0xF0) | ((t >> 16) & 0x0F));
        }
        // Written directly behind its note-on, ahead of events that may be earlier; sortTrack
        // below restores time order.
        written = putSlot(write, o);
      }
      e = nextEvent(e);
    } else if ((kind >= 0xA0 && kind <= 0xF0) || kind == 0xF3) {
      e = copyEventOut(e, write);
    } else {
      e = nextEvent(e);  // note-offs travel with their note-ons; other kinds stay behind
    }
  }
  if (!written || !terminateChain(write)) {
    setArrowCursor();
    return 0;
  }
  const FarPtr lastChunk = engineState().writeChunk;
  detachChain();
  copyTrackParams(src, dst);
  dst.chunkCount = 0;
  countChain(lastChunk, dstPattern, dstTrack);
  sortTrack(first);
  // Ten characters and the terminating zero.
  std::memcpy(dst.name, "   part   ", 11);
  linkCopiedChain(dstPattern, dstTrack, first);
  return 1;
}

void linkCopiedChain(int pattern, int track, FarPtr first) {
  EngineState& s = engineState();
  TrackRecord& dst = trackRecord(pattern, track);
  const int paused = pauseForEdit();
  dst.firstEvent = first;
  dst.playEvent = first;
  dst.hasData = 1;
  s.currentPattern = static_cast<std::int16_t>(pattern);
  s.currentTrack = static_cast<std::int16_t>(track);
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
  setArrowCursor();
}
