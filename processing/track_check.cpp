#include "processing/track_check.h"

#include "model/chain_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/cursor.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

constexpr int INSERT_RESERVE = 3;
constexpr std::uint8_t CHANNEL_OFF = 16;

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

bool isTrackStart(FarPtr slot) { return getKind(slot) == LINK_PREV && getLink(slot) == 0; }

bool isChannelEvent(std::uint8_t kind) { return kind >= 0x80 && kind <= 0xEF; }

// The slot at `slot` after a removal there may be a stray one: the event that now stands there.
FarPtr eventAtOrAfter(FarPtr slot) {
  if (isChainEnd(slot) || isEventKind(getKind(slot))) return slot;
  return nextEvent(slot);
}

// Chunk bookkeeping of the in-place edits.
void tookChunk(TrackRecord& record) {
  engineState().freeChunks -= 1;
  record.chunkCount = static_cast<std::int16_t>(record.chunkCount + 1);
}
void gaveBackChunk(TrackRecord& record) {
  engineState().freeChunks += 1;
  record.chunkCount = static_cast<std::int16_t>(record.chunkCount - 1);
}
void remove(FarPtr slot, TrackRecord& record) {
  if (removeSlot(slot) == 1) gaveBackChunk(record);
}

void addMissingNoteOffs(TrackRecord& record) {
  for (FarPtr e = firstEventOf(record.firstEvent); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    int open = 0;
    findNoteOff(e, open);
    if (open == 0 || engineState().freeChunks <= INSERT_RESERVE) continue;
    const int took = insertSlot(e);
    if (took < 0) return;
    if (took == 1) tookChunk(record);
    e = nextSlot(e);  // the second copy becomes the note-off, at the note-on's tick
    std::uint8_t* off = farToHost(e);
    off[5] = static_cast<std::uint8_t>(off[5] - 0x10);
    off[0] &= 0x7F;
    off[1] = 64;
    off[4] &= 0x0F;
  }
}

// The note-on a note-off closes, searched backwards with nesting; false at the chain's start.
bool hasNoteOn(FarPtr noteOff) {
  const std::uint8_t pitch = getData1(noteOff);
  std::uint8_t offKind = getKind(noteOff);
  if (offKind >= 0x90) offKind = static_cast<std::uint8_t>(offKind - 0x10);
  const auto onKind = static_cast<std::uint8_t>(offKind + 0x10);
  int nesting = 1;
  for (FarPtr p = prevEvent(noteOff); !isTrackStart(p); p = prevEvent(p)) {
    const std::uint8_t kind = getKind(p);
    if (getData1(p) != pitch) continue;
    if (kind == onKind && getData2(p) > 0) --nesting;
    else if (kind == offKind || (kind == onKind && getData2(p) == 0)) ++nesting;
    if (nesting == 0) return true;
  }
  return false;
}

void removeOrphanNoteOffs(TrackRecord& record) {
  FarPtr e = firstEventOf(record.firstEvent);
  while (!isChainEnd(e)) {
    if (isNoteOff(e) && !hasNoteOn(e)) {
      remove(e, record);
      e = eventAtOrAfter(e);
    } else {
      e = nextEvent(e);
    }
  }
}

bool sameKind(std::uint8_t a, std::uint8_t b, bool fixedChannel) {
  return fixedChannel ? (a & 0xF0) == (b & 0xF0) : a == b;
}

bool comparable(FarPtr slot) { return isChannelEvent(getKind(slot)) && !isNoteOff(slot); }

// u is removed when an earlier event at its tick has its kind and first data byte.
bool hasEarlierTwin(FarPtr u, bool fixedChannel) {
  const std::uint32_t time = getTime(u);
  for (FarPtr c = prevEvent(u); !isTrackStart(c) && getTime(c) == time; c = prevEvent(c))
    if (comparable(c) && sameKind(getKind(c), getKind(u), fixedChannel) && getData1(c) == getData1(u)) return true;
  return false;
}

void removeDuplicates(TrackRecord& record) {
  const bool fixedChannel = record.channel != CHANNEL_OFF;
  FarPtr u = prevEvent(trackEnd(record.firstEvent));
  while (!isTrackStart(u)) {
    if (comparable(u) && hasEarlierTwin(u, fixedChannel)) {
      if (isNoteOn(u)) {
        int open = 0;
        const FarPtr off = findNoteOff(u, open);
        if (open == 0) remove(off, record);
      }
      remove(u, record);
    }
    u = prevEvent(u);
  }
}

void noteOverlapPass(FarPtr first) {
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    if (open != 0) continue;
    const std::uint32_t start = getTime(e);
    FarPtr next = nextEvent(e);
    while (!isChainEnd(next) && !(isNoteOn(next) && getTime(next) != start)) next = nextEvent(next);
    if (isChainEnd(next)) continue;
    const std::uint32_t t = getTime(next);
    if (getTime(off) >= t) setTime(off, t - 1);
  }
}

}  // namespace

void repairTrack(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  addMissingNoteOffs(record);
  removeOrphanNoteOffs(record);
  removeDuplicates(record);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

int checkTrack(int pattern, int track, int withUndo) {
  if (refusedDuringRecording() || refusedWithoutData(pattern, track)) return 0;
  if (!confirmed("Check track?")) return 0;
  if (withUndo == 1) keepUndoCopy(pattern, track);
  repairTrack(pattern, track);
  syncEditorAfterEdit(pattern, track);
  return 1;
}

void removeNoteOverlaps(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  noteOverlapPass(record.firstEvent);
  sortTrack(record.firstEvent);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

int checkNoteOverlap(int pattern, int track) {
  if (refusedDuringRecording() || refusedWithoutData(pattern, track)) return 0;
  if (!confirmed("Check note overlap?")) return 0;
  keepUndoCopy(pattern, track);
  removeNoteOverlaps(pattern, track);
  syncEditorAfterEdit(pattern, track);
  return 1;
}
