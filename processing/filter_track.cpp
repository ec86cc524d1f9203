/*
 * Rebuilds one track as a new chain that holds only the events surviving a delete or keep
 * condition. filterTrack walks the old chain once, judges each event by its time, kind, channel
 * and data, and copies the survivors through a single write position, each note-on taking its
 * note-off along. The old chain stays in place until the new one is terminated and sorted, so a
 * failure up to then leaves the track as it was; the swap itself runs with the engine paused. The
 * condition and the note-length test live in shared state that outlasts the call.
 */
#include "processing/filter_track.h"

#include <cstring>

#include "model/engine_state.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/free_chain.h"
#include "model/song_structure.h"
#include "platform/windowing/cursor.h"
#include "processing/track_playback.h"

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t TEXT = 0xF3;
constexpr int CHUNK_RESERVE = 3;

EventCondition storedCondition;
NoteLengthTest storedLengthTest;
ClearEditorMarks clearEditorMarks = nullptr;

EventSlot slotAt(FarPtr slot) {
  EventSlot copy;
  std::memcpy(copy.bytes, farToHost(slot), SLOT_SIZE);
  return copy;
}

bool isMultiSlot(std::uint8_t kind) { return kind == SYSEX || kind == TEXT; }

// Delete and keep test only the kind and channel for the two broad entries of the list.
bool isBroad(const EventCondition& c) { return c.kindIndex == KIND_ALL_EVENTS || c.kindIndex == KIND_ALL_CHAN_EVENTS; }

bool matches(const EventCondition& c, FarPtr event) {
  const std::uint8_t kind = getKind(event);
  if (kind < c.kindLow || kind > c.kindHigh) return false;
  const int channel = kind & 0x0F;
  if (channel < c.channelLow || channel > c.channelHigh) return false;
  if (isBroad(c)) return true;
  const int data1 = getData1(event);
  if (data1 < c.data1Low || data1 > c.data1High) return false;
  if (c.kindIndex == KIND_PROGRAM || c.kindIndex == KIND_CHANNEL_PRESSURE) return true;
  const int data2 = getData2(event);
  return data2 >= c.data2Low && data2 <= c.data2High;
}

// A system exclusive or text event that the condition's kind selects.
bool selects(const EventCondition& c, std::uint8_t kind) {
  return c.kindIndex == KIND_ALL_EVENTS || (c.kindIndex == KIND_SYSEX && kind == SYSEX) ||
         (c.kindIndex == KIND_TEXT && kind == TEXT);
}

// The length test applies only to closed notes under a narrow kind; a note without a note-off
// counts whatever the limit. Both comparisons are strict: with a limit of 96, a note of exactly 96
// ticks is neither shorter nor longer.
bool noteCounts(const EventCondition& c, FarPtr on, FarPtr off, int open) {
  const NoteLengthTest& test = storedLengthTest;
  if (test.lengthTest == LENGTH_IGNORE || isBroad(c) || open != 0) return true;
  const Tick length = static_cast<Tick>(getTime(off)) - static_cast<Tick>(getTime(on));
  return test.lengthTest == LENGTH_SHORTER ? length < test.lengthLimit : length > test.lengthLimit;
}

// Writes the note-off directly behind its note-on, which breaks time order until filterTrack sorts
// the chain: notes at 100-200 and 150-180 come out as 100, 200, 150, 180. An open note is written
// without a note-off.
void writeNote(FarPtr on, FarPtr& writePos) {
  putSlot(writePos, slotAt(on));
  int open = 0;
  const FarPtr off = findNoteOff(on, open);
  if (open == 0) putSlot(writePos, slotAt(off));
}

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

}  // namespace

EventCondition& eventCondition() { return storedCondition; }
bool conditionMatches(const EventCondition& condition, FarPtr event) { return matches(condition, event); }
NoteLengthTest& noteLengthTest() { return storedLengthTest; }
void setClearEditorMarks(ClearEditorMarks clear) { clearEditorMarks = clear; }
void clearEditorMarksOn(FarPtr firstEvent) {
  if (clearEditorMarks) clearEditorMarks(firstEvent);
}

int filterTrack(const EventCondition& condition, Tick from, Tick to, int pattern, int track) {
  storedCondition = condition;
  const EventCondition& c = storedCondition;
  TrackRecord& record = trackRecord(pattern, track);
  EngineState& s = engineState();
  if (!record.hasData || record.firstEvent == 0) return 0;
  // Old and new chain exist side by side until the swap, so a track of 10 chunks needs 13 free
  // ones.
  if (s.freeChunks < record.chunkCount + CHUNK_RESERVE) return 0;

  setWaitCursor();
  const bool keep = c.deleteMode == KEEP_EVENTS;
  FarPtr writePos = beginChain();
  const FarPtr newFirst = writePos;
  for (FarPtr e = firstEventOf(record.firstEvent); !isChainEnd(e); e = nextEvent(e)) {
    const std::uint8_t kind = getKind(e);
    const Tick time = static_cast<Tick>(getTime(e));
    const bool inRange = from <= time && time < to;
    bool marked = false;
    if (inRange && isMultiSlot(kind)) {
      if (keep && selects(c, kind)) copyEventOut(e, writePos);
      else marked = true;
    } else if (inRange && matches(c, e)) {
      if (isNoteOn(e)) {
        int open = 0;
        const FarPtr off = findNoteOff(e, open);
        if (noteCounts(c, e, off, open)) {
          if (keep) writeNote(e, writePos);
          else marked = true;
        }
      } else if (!keep) {
        // A bare note-off of velocity 0 is not kept on its own: a kept note has already brought
        // its note-off through writeNote, and a second copy would double it.
        marked = true;
      } else if (!(kind >= 0x80 && kind <= 0x9F && getData2(e) == 0)) {
        putSlot(writePos, slotAt(e));
      }
    }
    if (keep) continue;
    // Delete: everything that was not dropped; note-offs travel with their note-ons.
    if (isMultiSlot(kind)) {
      // In delete mode the mark on a system exclusive or text event only says that it lies in
      // range; the kind must select it too. Deleting KIND_ALL_CHAN_EVENTS therefore leaves these
      // events alone.
      if (!(marked && selects(c, kind))) copyEventOut(e, writePos);
    } else if (isNoteOn(e)) {
      if (!marked) writeNote(e, writePos);
    } else if (kind >= 0xA0 && kind <= 0xEF) {
      if (!marked) putSlot(writePos, slotAt(e));
    }
  }
  if (!terminateChain(writePos)) {
    setArrowCursor();
    return 0;
  }
  const FarPtr lastChunk = s.writeChunk;
  detachChain();
  sortTrack(newFirst);  // note-offs were written right behind their note-ons
  if (clearEditorMarks) clearEditorMarks(record.firstEvent);

  const int paused = pauseForEdit();
  char name[sizeof record.name];
  // The name is carried over releaseTrack by hand, as the record is filled again for the new chain
  // afterwards.
  std::memcpy(name, record.name, sizeof name);
  releaseTrack(pattern, track);
  countChain(lastChunk, pattern, track);
  record.firstEvent = newFirst;
  record.playEvent = newFirst;
  record.hasData = 1;
  std::memcpy(record.name, name, sizeof name);
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
  setArrowCursor();
  return 1;
}
