/*
 * Opens or closes a stretch of time in the MIDI tracks of a pattern, the tempo track and the
 * signature track. measuresConfirmed asks the questions, then calls one function per kind of
 * track; each of these checks its own limits before it moves an event. MIDI and tempo events at or
 * after the start move by the exact span, while signatures move by whole bars. The locate at the
 * end makes the engine find its place again in the changed chains.
 */
#include "processing/measures.h"

#include <algorithm>

#include "model/chain_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/filter_track.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

constexpr int CHUNK_RESERVE = 3;
constexpr const char* TOO_MANY = "To many measures!";
constexpr const char* SHIFTED = "Time Shift of Signature Events has occured!";

MeasureSettings settings;

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

// With allTracks off the current track is in scope even when it is empty, so the callers test
// hasData as well.
bool inScope(int pattern, int track) {
  if (settings.allTracks) return trackRecord(pattern, track).hasData != 0;
  return track == engineState().currentTrack;
}

// A chain without events gives 0: the slot before its end is then no event.
Tick lastTime(FarPtr first) {
  const FarPtr last = prevEvent(trackEnd(first));
  return isEventKind(getKind(last)) ? static_cast<Tick>(getTime(last)) : 0;
}

void shiftFrom(FarPtr e, Tick from, Tick shift) {
  for (; !isChainEnd(e); e = nextEvent(e)) {
    const auto t = static_cast<Tick>(getTime(e));
    if (t >= from) setTime(e, static_cast<std::uint32_t>(t + shift));
  }
}

// Deletes the range first if asked, then ends crossing notes at the start and moves the rest. With
// from 6144 and to 7680 a deletion shifts by -1536, so an event at 8000 lands on 6464; an
// insertion moves it to 9536.
void shiftTrack(int pattern, int track, Tick from, Tick to, bool deleting) {
  const Tick shift = deleting ? from - to : to - from;
  TrackRecord& record = trackRecord(pattern, track);
  if (deleting) {
    // The user's own condition of the Delete dialog stays as it was.
    const EventCondition kept = eventCondition();
    // The default kind and channel ranges with KIND_ALL_EVENTS take every channel event, system
    // exclusive and text in the range. This broad kind also bypasses the note-length test, so a
    // limit left over from the dialog has no effect here.
    EventCondition everything;
    everything.deleteMode = DELETE_EVENTS;
    everything.kindIndex = KIND_ALL_EVENTS;
    filterTrack(everything, from, to, pattern, track);
    eventCondition() = kept;
  }
  const int paused = pauseForEdit();
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  // Read only now, because filterTrack may have replaced the chain.
  const FarPtr first = firstEventOf(record.firstEvent);
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e) || static_cast<Tick>(getTime(e)) >= from) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    // Without this the note-off would move with the later events, and an insertion would stretch
    // the note by the whole span.
    if (open == 0 && static_cast<Tick>(getTime(off)) >= from) setTime(off, static_cast<std::uint32_t>(from - 1));
  }
  // The shortened note-offs still stand behind events with later times, so the chain is sorted
  // before the shift.
  sortTrack(record.firstEvent);
  shiftFrom(firstEventOf(record.firstEvent), from, shift);
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
  setArrowCursor();
}

// Removes one slot of a special track, keeping its chunk count and the free count.
void removeSpecialSlot(SpecialTrack& header, FarPtr slot) {
  // A result of 1 means that the removal gave a chunk back; the free count and the track's count
  // must change together.
  if (removeSlot(slot) == 1) {
    engineState().freeChunks += 1;
    header.chunkCount = static_cast<std::int16_t>(header.chunkCount - 1);
  }
}

// The signature event in force at `position`: the last one not after it, or the first.
FarPtr signatureInForceAt(FarPtr first, Tick position) {
  FarPtr found = first;
  for (FarPtr e = nextEvent(first); !isChainEnd(e) && static_cast<Tick>(getTime(e)) <= position; e = nextEvent(e))
    found = e;
  return found;
}

Tick barLengthOf(FarPtr signature) { return signatureOf(signature).barLength(); }

// Takes out one bar per round, in the signature then in force at the start, and pulls all later
// signatures back by its length. With bars of 1536 ticks, 6144 to 9216 takes two rounds and ends
// exactly at 6144; an end of 8000 would pass the start in the second round and bring the warning.
// Both cases assume that a later signature remains, as the loop stops early otherwise.
void deleteSignatureBars(SpecialTrack& header, Tick from, Tick to) {
  for (;;) {
    // Looked up afresh each round, since the removal below can take away the first event and
    // change the bar length in force.
    const FarPtr first = firstEventOf(header.firstEvent);
    const FarPtr c = signatureInForceAt(first, from);
    const Tick bar = barLengthOf(c);
    const FarPtr after = nextEvent(c);
    if (!isChainEnd(after)) {
      for (FarPtr e = after; !isChainEnd(e); e = nextEvent(e))
        setTime(e, static_cast<std::uint32_t>(std::max<Tick>(static_cast<Tick>(getTime(e)) - bar, 0)));
      if (getTime(after) == getTime(c)) removeSpecialSlot(header, c);  // the later one replaces it
    }
    to -= bar;
    if (!(from < to)) break;
    const FarPtr now = signatureInForceAt(firstEventOf(header.firstEvent), from);
    if (isChainEnd(nextEvent(now))) break;
  }
  if (to < from) messageBox(SHIFTED, BoxIcon::Exclamation, BoxButtons::Ok);
}

// Counts the bars needed to reach the end, then pushes the later signatures by that many bars of
// the signature at the start. With bars of 1536 ticks, 6144 to 9000 takes two bars, reaches 9216,
// warns, and shifts by 3072 instead of 2856. The signature in force at the start stays where it
// is.
void insertSignatureBars(SpecialTrack& header, Tick from, Tick to) {
  const FarPtr first = firstEventOf(header.firstEvent);
  int bars = 0;
  Tick x = from;
  while (x < to) {
    x += barLengthOf(signatureInForceAt(first, x));
    ++bars;
  }
  if (x != to) messageBox(SHIFTED, BoxIcon::Exclamation, BoxButtons::Ok);
  const FarPtr c = signatureInForceAt(first, from);
  const Tick shift = bars * barLengthOf(c);
  for (FarPtr e = nextEvent(c); !isChainEnd(e); e = nextEvent(e))
    setTime(e, static_cast<std::uint32_t>(static_cast<Tick>(getTime(e)) + shift));
}

}  // namespace

MeasureSettings& measureSettings() { return settings; }

int measuresOnTracks(Tick from, Tick to, bool deleting, int pattern) {
  EngineState& s = engineState();
  const Tick span = to - from;
  int largest = 0;
  Tick last = 0;
  bool any = false;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    if (!inScope(pattern, t)) continue;
    const TrackRecord& r = trackRecord(pattern, t);
    if (!r.hasData) continue;
    any = true;
    // The tracks are rebuilt one after another and each old chain is freed before the next
    // rebuild, so room for the largest one is enough.
    largest = std::max<int>(largest, r.chunkCount);
    last = std::max(last, lastTime(r.firstEvent));
  }
  if (!any) return 0;
  if (s.freeChunks < largest + CHUNK_RESERVE) {
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  if (!settings.allTracks) keepUndoCopy(pattern, s.currentTrack);
  if (!deleting && last + span > static_cast<Tick>(MAX_TICK)) {
    messageBox(TOO_MANY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
    if (inScope(pattern, t) && trackRecord(pattern, t).hasData) shiftTrack(pattern, t, from, to, deleting);
  return 1;
}

int measuresOnTempo(Tick from, Tick to, bool deleting) {
  SpecialTrack& header = engineState().tempoTrack;
  if (header.firstEvent == 0) return 0;
  const Tick span = to - from;
  if (!deleting && lastTime(header.firstEvent) + span > static_cast<Tick>(MAX_TICK)) {
    messageBox(TOO_MANY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  // The engine's tempo cursor may stand on these slots: it waits, and the locate afterwards finds
  // its place again.
  EnginePauseScope pause;
  FarPtr e = tempoAt(from).cursor;
  if (deleting)
    while (!isChainEnd(e) && static_cast<Tick>(getTime(e)) < to) {
      removeSpecialSlot(header, e);
      // The same position is examined again, because the slots behind a removed one close up to
      // it.
      e = firstEventOf(e);
    }
  shiftFrom(e, from, deleting ? -span : span);
  return 1;
}

int measuresOnSignature(Tick from, Tick to, bool deleting) {
  SpecialTrack& header = engineState().signatureTrack;
  // At least one signature must exist: the bar lengths below are read from the first event when
  // none lies before the position.
  if (header.firstEvent == 0 || isChainEnd(firstEventOf(header.firstEvent))) return 0;
  if (!deleting && lastTime(header.firstEvent) + (to - from) > static_cast<Tick>(MAX_TICK)) {
    messageBox(TOO_MANY, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  EnginePauseScope pause;
  if (deleting) deleteSignatureBars(header, from, to);
  else insertSignatureBars(header, from, to);
  return 1;
}

void measuresConfirmed(const MeasuresRequest& r) {
  const EngineState& s = engineState();
  if (r.editor == MeasuresEditor::None && !settings.allTracks &&
      refusedWithoutData(r.pattern, s.currentTrack, EmptyTrackIcon::Error))
    return;
  // Only a change to the current MIDI track alone keeps an undo copy, so the wider cases ask
  // first.
  if (settings.allTracks || r.tempo || r.signature) {
    if (messageBox("This operation can't be undone!\nContinue?", BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
      return;
  }
  if (r.left > r.right) {
    messageBox("Left locator can't be\nbigger than Right locator!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  keepEditorPlaceBeforeEdit();
  switch (r.editor) {
    case MeasuresEditor::Tempo:
      if (r.signature) measuresOnSignature(r.left, r.right, r.deleting);
      measuresOnTempo(r.left, r.right, r.deleting);
      break;
    case MeasuresEditor::Signature:
      if (r.tempo) measuresOnTempo(r.left, r.right, r.deleting);
      measuresOnSignature(r.left, r.right, r.deleting);
      break;
    case MeasuresEditor::None:
      measuresOnTracks(r.left, r.right, r.deleting, r.pattern);
      // The MIDI tracks count from the pattern's start, these two from the song's: with an offset
      // of 6144, a left locator at 3072 becomes 9216 here.
      if (r.tempo) measuresOnTempo(r.left + r.songOffset, r.right + r.songOffset, r.deleting);
      if (r.signature) measuresOnSignature(r.left + r.songOffset, r.right + r.songOffset, r.deleting);
      break;
  }
  locate(s.tickPos);
  syncEditorAfterEdit(r.pattern, s.currentTrack);
}
