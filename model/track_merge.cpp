#include "model/track_merge.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/track_transforms.h"

namespace {

constexpr int MERGE_MARGIN = 2;
constexpr std::uint8_t CHANNEL_OFF = 16;

// A track without data has no chain to read: it merges as an empty one.
FarPtr chainOf(const TrackRecord& t) { return t.hasData ? t.firstEvent : endSentinel(); }

}  // namespace

void applyTrackParameters(TrackRecord& t, FarPtr first) {
  const bool data = first != 0;
  if (t.compress != 0) {
    if (data) applyCompress(first, t.compress);
    t.compress = 0;
  }
  if (t.velocity != 0) {
    if (data) applyVelocity(first, t.velocity);
    t.velocity = 0;
  }
  if (t.transpose != 0) {
    if (data) applyTranspose(first, t.transpose);
    t.transpose = 0;
  }
  if (t.delay != 0) {
    if (data) applyTimeShift(first, t.delay);
    t.delay = 0;
  }
}

int mergeTrackInto(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool freeze) {
  if (srcPattern == dstPattern && srcTrack == dstTrack) return 0;  // would release one chain twice
  TrackRecord& src = trackRecord(srcPattern, srcTrack);
  TrackRecord& dst = trackRecord(dstPattern, dstTrack);
  EngineState& st = engineState();
  const int need = (src.hasData ? src.chunkCount : 0) + (dst.hasData ? dst.chunkCount : 0);
  if (need + MERGE_MARGIN >= st.freeChunks) return 0;

  const int paused = pauseForEdit();
  FarPtr write = beginChain();
  const FarPtr start = write;

  if (freeze) {
    if (src.channel != dst.channel) {
      if (src.channel != CHANNEL_OFF && src.hasData) applyChannel(src.firstEvent, src.channel);
      if (dst.channel != CHANNEL_OFF && dst.hasData) applyChannel(dst.firstEvent, dst.channel);
      dst.channel = CHANNEL_OFF;
    }
    applyTrackParameters(src, src.hasData ? src.firstEvent : 0);
    applyTrackParameters(dst, dst.hasData ? dst.firstEvent : 0);
  }

  // The room check above covers every slot of both chains; a chunk count that lies about its
  // chain can still run the writer dry, and then the new chain is abandoned undetached.
  if (!mergeChains(chainOf(src), chainOf(dst), write)) {
    resumeAfterEdit(paused);
    return 0;
  }
  const FarPtr lastChunk = st.writeChunk;
  detachChain();

  char name[sizeof dst.name];
  std::memcpy(name, dst.name, sizeof name);
  releaseTrack(srcPattern, srcTrack);
  releaseTrack(dstPattern, dstTrack);
  countChain(lastChunk, dstPattern, dstTrack);

  if (freeze && src.port != dst.port) dst.port = 0;
  dst.firstEvent = start;
  dst.playEvent = start;
  dst.hasData = 1;
  std::memcpy(dst.name, name, sizeof name);

  // The engine must find the new chain where it plays: in the main layer when the destination's
  // pattern is the one playing, in the parallel layer for pattern 16.
  if (dstPattern == playingPattern()) relocateTrack(dstTrack, LAYER_MAIN);
  if (dstPattern == PARALLEL_PATTERN) relocateTrack(dstTrack, LAYER_PARALLEL);

  resumeAfterEdit(paused);
  return 1;
}
