/*
 * Copies tracks, parts, patterns and repeated segments by building event chains and linking or
 * merging them into the destination. Whole tracks are copied slot by slot into a new chain, while
 * parts pass through scratch tracks. The part operations share the locators partLeft and partRight
 * and the mode partMode as global state. copySegment changes these while it works and must put
 * them back on each way out.
 */
#include "processing/copy_functions.h"

#include <cstring>

#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "model/track_merge.h"
#include "model/track_transforms.h"
#include "platform/windowing/cursor.h"
#include "processing/filter_track.h"
#include "processing/part_copy.h"
#include "processing/part_locators.h"
#include "processing/scratch_tracks.h"
#include "processing/track_playback.h"

std::int16_t partMode = PART_MODE_OFF;
Tick segmentTarget = SEGMENT_TARGET_AT_START;
std::int16_t segmentCopies = 1;
bool segmentReplace = true;

namespace {

CopySelections selections;

// The last tick a shifted copy may reach.
constexpr Tick LAST_COPY_TICK = 0xFEFFF;
// Free chunks that must remain beyond the estimated need of a segment copy.
constexpr int SEGMENT_RESERVE = 10;

EventSlot slotAt(FarPtr p) {
  EventSlot s;
  std::memcpy(s.bytes, farToHost(p), SLOT_SIZE);
  return s;
}

// Everything between two ticks, as Extract and Replace delete it.
int deleteEverything(Tick from, Tick to, int pattern, int track) {
  EventCondition all;
  all.deleteMode = DELETE_EVENTS;
  return filterTrack(all, from, to, pattern, track);
}

void setCurrent(int pattern, int track) {
  EngineState& s = engineState();
  s.currentPattern = static_cast<std::int16_t>(pattern);
  s.currentTrack = static_cast<std::int16_t>(track);
}

// Notes sounding into `at` from before it end one tick before it.
void endNotesBefore(FarPtr first, Tick at) {
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    if (!isEventKind(getKind(e))) continue;
    // Relies on the chain being in time order.
    if (static_cast<Tick>(getTime(e)) >= at) break;
    if (!isNoteOn(e)) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    // With `at` 3840, a note from 3800 to 3900 now ends at 3839. Without a matching note-off (open
    // not 0) nothing is changed.
    if (open == 0 && static_cast<Tick>(getTime(off)) >= at) setTime(off, static_cast<std::uint32_t>(at - 1));
  }
}

// Takes the time of the last event in chain order, or 0 when there is none.
Tick lastEventTime(FarPtr first) {
  Tick last = 0;
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e))
    if (isEventKind(getKind(e))) last = static_cast<Tick>(getTime(e));
  return last;
}

// A one-chunk chain holding only END for an empty destination of a segment copy.
int giveEmptyChain(int srcPattern, int srcTrack, int pattern, int track) {
  TrackRecord& dst = trackRecord(pattern, track);
  FarPtr write = beginChain();
  const FarPtr first = write;
  // Up to here the destination record is untouched, so a failure leaves it empty.
  if (!terminateChain(write)) return 0;
  const FarPtr lastChunk = engineState().writeChunk;
  detachChain();
  dst.chunkCount = 0;
  countChain(lastChunk, pattern, track);
  // Eleven bytes are the ten characters and the terminating zero.
  std::memcpy(dst.name, " Segment  ", 11);
  copyTrackParams(trackRecord(srcPattern, srcTrack), dst);
  // copySegment already holds a pause here; each resume is given the value its own pause returned.
  const int paused = pauseForEdit();
  dst.firstEvent = first;
  dst.playEvent = first;
  dst.hasData = 1;
  resumeAfterEdit(paused);
  return 1;
}

}  // namespace

CopySelections& copySelections() { return selections; }

void resetCopySelections() {
  const EngineState& s = engineState();
  selections = {s.currentPattern, s.currentTrack, s.currentPattern, s.currentTrack};
}

void resetCopySettings() {
  partMode = PART_MODE_OFF;
  segmentTarget = SEGMENT_TARGET_AT_START;
  segmentCopies = 1;
  segmentReplace = true;
}

int copyTrack(int srcPattern, int srcTrack, int dstPattern, int dstTrack) {
  const TrackRecord& src = trackRecord(srcPattern, srcTrack);
  TrackRecord& dst = trackRecord(dstPattern, dstTrack);
  // An occupied destination is refused rather than replaced.
  if (!src.hasData || dst.hasData) return 0;
  setWaitCursor();
  FarPtr write = beginChain();
  const FarPtr first = write;
  int written = 1;
  // Raw slots, filler and continuation alike: the copy takes exactly the source's chunks.
  for (FarPtr p = src.firstEvent; written && getKind(p) != END; p = nextSlot(p)) written = putSlot(write, slotAt(p));
  // The destination record is written only after the whole chain is complete, so running out of
  // space leaves it as it was.
  if (!written || !terminateChain(write)) {
    setArrowCursor();
    return 0;
  }
  const FarPtr lastChunk = engineState().writeChunk;
  detachChain();
  std::memcpy(dst.name, src.name, sizeof dst.name);
  copyTrackParams(src, dst);
  dst.chunkCount = 0;
  countChain(lastChunk, dstPattern, dstTrack);
  linkCopiedChain(dstPattern, dstTrack, first);
  return 1;
}

int partCopyInMode(int srcPattern, int srcTrack, int dstPattern, int dstTrack, int mode) {
  // The copy comes before any deletion, so a refused copy leaves the source intact.
  if (!partCopy(srcPattern, srcTrack, dstPattern, dstTrack, partLeft, partRight)) return 0;
  if (mode == PART_MODE_EXTRACT) {
    // The source is made current for the deletion, and the destination afterwards.
    setCurrent(srcPattern, srcTrack);
    deleteEverything(partLeft, partRight, srcPattern, srcTrack);
    setCurrent(dstPattern, dstTrack);
  }
  return 1;
}

int mergePartCopy(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool freeze) {
  // Equal locators pass; only reversed ones are refused.
  if (partRight < partLeft) return 0;
  // Scratch B is emptied first, so nothing from an earlier call mixes with this part.
  releaseScratchTrack(SCRATCH_B);
  int merged = 0;
  if (partCopyInMode(srcPattern, srcTrack, SCRATCH_PATTERN, SCRATCH_B, partMode))
    merged = mergeTrackInto(SCRATCH_PATTERN, SCRATCH_B, dstPattern, dstTrack, freeze);
  releaseScratchTrack(SCRATCH_B);  // after a refused merge
  setCurrent(dstPattern, dstTrack);
  return merged;
}

int copyPattern(int srcPattern, int dstPattern) {
  const std::int16_t keptTrack = engineState().currentTrack;
  int result = 1;
  // Empty source tracks are skipped. The first failure, such as an occupied destination track,
  // ends the loop, and the tracks copied before it stay. A pattern without data returns 1.
  for (int t = 0; t < TRACKS_PER_PATTERN && result; ++t)
    if (trackRecord(srcPattern, t).hasData) result = copyTrack(srcPattern, t, dstPattern, t);
  engineState().currentTrack = keptTrack;
  return result;
}

int copySegment(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool editorShown) {
  // The loop below moves the locators, and the calls change the current track, so the caller's
  // settings are saved here.
  const std::int16_t keptMode = partMode;
  const Tick keptLeft = partLeft;
  const Tick keptRight = partRight;
  const CopySelections keptSelections = selections;
  // mergePartCopy reads partMode; with Extract still set it would delete the segment from scratch
  // A after the first copy.
  partMode = PART_MODE_OFF;
  TrackRecord& src = trackRecord(srcPattern, srcTrack);
  // An empty source counts as success. Only partMode has changed so far, so only it is restored.
  if (!src.hasData) {
    partMode = keptMode;
    return 1;
  }
  setWaitCursor();
  const int paused = pauseForEdit();
  const std::uint8_t keptMute = src.mute;
  if (editorShown) clearEditorMarksOn(src.firstEvent);

  int result = 1;
  // With the editor shown, the source stays the current track at the end; otherwise the
  // destination becomes current.
  int finalPattern = editorShown ? srcPattern : dstPattern;
  int finalTrack = editorShown ? srcTrack : dstTrack;
  releaseScratchTrack(SCRATCH_A);
  // Every copy is made from scratch A, so clearing the target range cannot lose the segment even
  // when source and destination are the same track.
  partCopy(srcPattern, srcTrack, SCRATCH_PATTERN, SCRATCH_A, partLeft, partRight);
  TrackRecord& a = scratchTrack(SCRATCH_A);
  TrackRecord& dst = trackRecord(dstPattern, dstTrack);
  // For 2 chunks and 4 copies the need is 8; a destination of 12 chunks raises it to 12, which
  // asks for 3 * 12 + 10 = 46 free chunks. This is tested before the destination is altered.
  int needed = a.chunkCount * segmentCopies;
  if (dst.hasData && dst.chunkCount > needed) needed = dst.chunkCount;
  if (!a.hasData || engineState().freeChunks < 3 * needed + SEGMENT_RESERVE) {
    result = 0;
    finalPattern = srcPattern;
    finalTrack = srcTrack;
  } else if (dst.hasData || giveEmptyChain(srcPattern, srcTrack, dstPattern, dstTrack)) {
    const Tick length = partRight - partLeft;
    if (segmentReplace) {
      // The cleared range covers all copies: target 3840, length 384 and 3 copies give an end of
      // 4992.
      const Tick end = segmentTarget + length * segmentCopies;
      deleteEverything(segmentTarget, end, dstPattern, dstTrack);
      endNotesBefore(dst.firstEvent, segmentTarget);
      // endNotesBefore moves note-offs to an earlier time but leaves them in their old slots, so
      // the chain must be sorted before merging.
      sortTrack(dst.firstEvent);
    }
    // Scratch A itself is moved, so shifts add up. With locators 3072 and 3456 and target 3840,
    // the first shift is 768 and the next ones 384, placing copies at 3840, 4224 and 4608.
    Tick shift = segmentTarget - partLeft;
    const Tick aLast = lastEventTime(a.firstEvent);
    Tick reached = aLast;
    for (int copy = 0; copy < segmentCopies; ++copy) {
      // Tested before the shift, so a copy that would pass the limit is left out. The copies
      // already made stay, and the result is still 1.
      if (reached + shift > LAST_COPY_TICK) break;
      applyTimeShift(a.firstEvent, static_cast<int>(shift));
      reached += shift;
      // The locators follow the shifted events, because mergePartCopy cuts its part between them.
      partLeft += shift;
      partRight += shift;
      if (!mergePartCopy(SCRATCH_PATTERN, SCRATCH_A, dstPattern, dstTrack, false)) break;
      shift = partRight - partLeft;
    }
  } else {
    result = 0;
  }

  releaseScratchTrack(SCRATCH_A);
  src.mute = keptMute;
  partLeft = keptLeft;
  partRight = keptRight;
  selections = keptSelections;
  partMode = keptMode;
  // Comes after the merges, since each mergePartCopy makes the destination current.
  setCurrent(finalPattern, finalTrack);
  // Done while the pause still holds.
  relocateEditedTrack(dstPattern, dstTrack);
  resumeAfterEdit(paused);
  setArrowCursor();
  return result;
}
