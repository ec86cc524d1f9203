#include "processing/track_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

void copyOneSlot(FarPtr to, FarPtr from) { std::memcpy(farToHost(to), farToHost(from), SLOT_SIZE); }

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

// The note-ons findNoteOff finds no note-off for, in chain order: one pass pairing each note-off
// with the latest open note-on of its channel and pitch, as findNoteOff's nesting does.
std::vector<FarPtr> notesWithoutNoteOff(FarPtr first) {
  struct Open {
    std::uint32_t order;
    FarPtr noteOn;
  };
  std::vector<std::vector<Open>> open(16 * 128);
  std::uint32_t order = 0;
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e), ++order) {
    const std::uint8_t kind = getKind(e);
    if (kind < 0x80 || kind > 0x9F) continue;
    std::vector<Open>& notes = open[(kind & 0x0F) * 128 + (getData1(e) & 0x7F)];
    if (isNoteOn(e)) notes.push_back({order, e});
    else if (!notes.empty()) notes.pop_back();
  }
  std::vector<Open> left;
  for (const std::vector<Open>& notes : open) left.insert(left.end(), notes.begin(), notes.end());
  std::sort(left.begin(), left.end(), [](const Open& a, const Open& b) { return a.order < b.order; });
  std::vector<FarPtr> result;
  result.reserve(left.size());
  for (const Open& o : left) result.push_back(o.noteOn);
  return result;
}

// A note-off with velocity 64 behind each note-on that has none, at its tick. While more than the
// reserve of free chunks is left, one slot is added at the chain's end per note-off (a chunk
// taken whenever the last is full); then the chain moves up from its end in one pass, each slot
// by the number of note-offs still to come before it.
void addMissingNoteOffs(TrackRecord& record) {
  std::vector<FarPtr> notes = notesWithoutNoteOff(record.firstEvent);
  if (notes.empty()) return;
  const FarPtr oldEnd = trackEnd(record.firstEvent);
  FarPtr end = oldEnd;
  std::size_t added = 0;
  while (added < notes.size() && engineState().freeChunks > INSERT_RESERVE) {
    const int took = insertSlot(end);
    if (took < 0) break;
    if (took == 1) tookChunk(record);
    end = nextSlot(end);
    ++added;
  }
  notes.resize(added);
  FarPtr from = oldEnd;
  FarPtr to = end;
  while (!notes.empty()) {
    if (from == notes.back()) {
      copyOneSlot(to, from);
      std::uint8_t* off = farToHost(to);
      off[5] = static_cast<std::uint8_t>(off[5] - 0x10);
      off[0] &= 0x7F;
      off[1] = 64;
      off[4] &= 0x0F;
      to = prevSlot(to);
      notes.pop_back();
    }
    copyOneSlot(to, from);
    from = prevSlot(from);
    to = prevSlot(to);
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
