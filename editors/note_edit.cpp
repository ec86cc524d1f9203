/*
 * Changes the notes of the edited track in two ways. Single slots are put into or taken out of the
 * existing chain, with the pool's and the track's chunk counts kept in step. Larger changes write
 * the whole track again into a new chain, merging the moved notes with the old events, and only
 * then swap it in for the old one. Until that swap the track record still points at the old chain.
 */
#include "editors/note_edit.h"

#include <algorithm>
#include <unordered_set>

#include "editors/editor_frame.h"
#include "model/chain_order.h"
#include "model/chain_edit.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "platform/windowing/message_box.h"

namespace {

constexpr const char* NOT_ENOUGH_MEMORY =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";

EventSlot slotAt(FarPtr p) {
  EventSlot s;
  const std::uint8_t* b = farToHost(p);
  for (int i = 0; i < SLOT_SIZE; ++i) s.bytes[i] = b[i];
  return s;
}

// The time is 20 bits wide: the low byte in byte 2, the next in byte 3, the top four bits in the
// low nibble of byte 4. The high nibble there holds marks and must survive. 0x12345 is stored as
// 0x45, 0x23 and a low nibble of 1.
void setSlotTime(EventSlot& s, std::uint32_t t) {
  s.bytes[2] = static_cast<std::uint8_t>(t);
  s.bytes[3] = static_cast<std::uint8_t>(t >> 8);
  s.bytes[4] = static_cast<std::uint8_t>((s.bytes[4] & 0xF0) | ((t >> 16) & 0x0F));
}

bool isMultiSlot(std::uint8_t kind) { return kind == 0xF0 || kind == 0xF3; }

}  // namespace

bool isSoundingNoteOn(FarPtr slot) {
  const std::uint8_t kind = getKind(slot);
  return kind >= 0x90 && kind <= 0x9F && getData2(slot) != 0;
}

FarPtr insertEventAt(std::uint32_t time, bool behind, const EventSlot& slot) {
  if (editTrackFirst == 0) return 0;
  const FarPtr at = seekTime(editTrackFirst, behind ? time + 1 : time);
  const int took = insertSlot(at);
  // A negative result means that no slot was inserted. A result of 1 means a chunk went from the
  // pool to the track, so the two counts move in opposite directions.
  if (took < 0) return 0;
  if (took == 1) {
    --engineState().freeChunks;
    ++editedChunkCount();
  }
  std::uint8_t* b = farToHost(at);
  for (int i = 0; i < SLOT_SIZE; ++i) b[i] = slot.bytes[i];
  return at;
}

void removeEventSlot(FarPtr slot) {
  if (removeSlot(slot) == 1) {
    ++engineState().freeChunks;
    --editedChunkCount();
  }
}

// A non-zero open after findNoteOff means the note has no note-off, and then only the note-on
// goes. The address returned is the one passed in, which now holds whatever followed.
FarPtr deleteNote(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  // The note-off lies behind the note-on: removing it first keeps the note-on's slot.
  if (open == 0) removeEventSlot(off);
  removeEventSlot(noteOn);
  return noteOn;
}

// Walks back from the first event behind tick + zoom, and the first sounding note-on of the pitch
// decides. With tick 100 and zoom 5 it takes one starting at 105 or earlier, and returns it if its
// note-off lies at 95 or later.
FarPtr findNoteAt(int pitch, std::int32_t tick, int zoom) {
  if (editTrackFirst == 0 || tick + zoom < 0) return 0;
  const FarPtr after = seekTime(editTrackFirst, static_cast<std::uint32_t>(tick + zoom + 1));
  for (FarPtr e = prevEvent(after); !isTrackStartSlot(e); e = prevEvent(e)) {
    if (!isSoundingNoteOn(e) || getData1(e) != pitch) continue;
    if (static_cast<std::int32_t>(getTime(e)) > tick + zoom) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    if (open != 0) return e;
    if (static_cast<std::int32_t>(getTime(off)) >= tick - zoom) return e;
    return 0;  // the latest note of that pitch before the point has ended
  }
  return 0;
}

bool noteOnWithin(int pitch, std::int32_t from, std::int32_t to, FarPtr except) {
  if (editTrackFirst == 0) return false;
  // A negative start is raised to 0 before the cast, which would otherwise turn it into a huge
  // time.
  for (FarPtr e = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max(from, 0)));
       !isChainEnd(e) && static_cast<std::int32_t>(getTime(e)) <= to; e = nextEvent(e))
    if (e != except && isSoundingNoteOn(e) && getData1(e) == pitch) return true;
  return false;
}

int rebuildWithMoves(const std::vector<NoteMove>& moves, bool copy, FarPtr* firstMoved) {
  EngineState& s = engineState();
  if (editTrackFirst == 0 || moves.empty()) return 0;
  TrackRecord& record = trackRecord(editPattern, s.currentTrack);
  // The old chain stays until the new one is complete, so the pool must hold a second full copy, a
  // chunk for each 32 new slots and 5 more. A track of 10 chunks with 40 moves needs 10 + 80 / 32
  // + 5 = 17.
  if (s.freeChunks < record.chunkCount + static_cast<int>(moves.size()) * 2 / 32 + 5) {
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  struct Placed {
    EventSlot slot;
    std::uint32_t time;
    int front;  // 0: in front of the old events of its time, 1: behind them
    int order;
    bool first;
  };
  std::vector<Placed> placed;
  placed.reserve(moves.size() * 2);
  std::unordered_set<FarPtr> removed;
  int order = 0;
  const bool anyCurrent = std::any_of(moves.begin(), moves.end(), [](const NoteMove& m) { return m.current; });
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const NoteMove& m = moves[i];
    EventSlot on = slotAt(m.noteOn);
    EventSlot off = slotAt(m.noteOff);
    on.bytes[0] = static_cast<std::uint8_t>((on.bytes[0] & 0x80) | (m.pitch & 0x7F));
    off.bytes[0] = static_cast<std::uint8_t>((off.bytes[0] & 0x80) | (m.pitch & 0x7F));
    setSlotTime(on, m.onTime);
    setSlotTime(off, m.offTime);
    off.bytes[4] = static_cast<std::uint8_t>((off.bytes[4] & 0x0F) | MARK_SELECTED);
    // Without a marked move the first one is reported.
    placed.push_back({on, m.onTime, 1, order++, m.current || (i == 0 && !anyCurrent)});
    placed.push_back({off, m.offTime, 0, order++, false});
    if (copy) {
      // The old chain is read further down, so the cleared mark is carried into the new one.
      farToHost(m.noteOff)[4] &= static_cast<std::uint8_t>(~MARK_SELECTED);
    } else {
      removed.insert(m.noteOn);
      removed.insert(m.noteOff);
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.time != b.time) return a.time < b.time;
    if (a.front != b.front) return a.front < b.front;
    return a.order < b.order;
  });

  FarPtr writePos = beginChain();
  const FarPtr newFirst = writePos;
  FarPtr movedAt = 0;
  std::size_t next = 0;
  bool ok = true;
  // Writes the placed slots that belong in front of an old event at `time`: all earlier ones, and
  // at the same time only the note-offs. A moved note-on at 96 therefore waits until an old event
  // later than 96 comes up, or the end of the track.
  auto flush = [&](std::uint32_t time, bool all) {
    while (ok && next < placed.size() &&
           (all || placed[next].time < time || (placed[next].time == time && placed[next].front == 0))) {
      if (placed[next].first) movedAt = writePos;
      if (!putSlot(writePos, placed[next].slot)) ok = false;
      ++next;
    }
  };
  for (FarPtr e = record.firstEvent; ok && !isChainEnd(e);) {
    const std::uint8_t kind = getKind(e);
    if (!isEventKind(kind)) {  // a stray slot travels with the event in front of it
      if (!putSlot(writePos, slotAt(e))) ok = false;
      e = nextSlot(e);
      continue;
    }
    flush(getTime(e), false);
    if (!ok) break;
    if (isMultiSlot(kind)) {
      e = copyEventOut(e, writePos);
      continue;
    }
    // Only the event's own slot is left out for a removed note; stray slots behind it are still
    // copied by the loop below.
    if (removed.count(e) == 0 && !putSlot(writePos, slotAt(e))) ok = false;
    e = nextSlot(e);
    while (ok && !isChainEnd(e) && !isEventKind(getKind(e))) {
      if (!putSlot(writePos, slotAt(e))) ok = false;
      e = nextSlot(e);
    }
  }
  // Whatever lies behind the last old event is written now.
  flush(0, true);
  if (!ok || !terminateChain(writePos)) {
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  const FarPtr lastChunk = s.writeChunk;
  detachChain();
  // The old start and count are saved before the record is overwritten, because releaseChain needs
  // them. The release comes after the record points at the new chain, so it does not refer to
  // released chunks.
  const FarPtr oldFirst = record.firstEvent;
  const int oldChunks = record.chunkCount;
  record.chunkCount = 0;
  countChain(lastChunk, editPattern, s.currentTrack);
  record.firstEvent = newFirst;
  record.playEvent = newFirst;
  releaseChain(oldFirst, oldChunks);
  editTrackFirst = newFirst;
  if (firstMoved != nullptr) *firstMoved = movedAt;
  return 1;
}
