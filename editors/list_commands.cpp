/*
 * Carries out the button actions of an event list on the event currentEvent points at, in a chain
 * of fixed-size slots. An action checks its conditions first, then takes the editor snapshot, and
 * then changes the chain under a scope that pauses the engine. Slots are placed and removed
 * through the list_edit operations, after which currentEvent is set again, because pointers behind
 * a change are stale. Two templates remember the last note and the last other event, so that
 * insertions without a suitable current event have something to copy.
 */
#include "editors/list_commands.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "editors/event_list.h"
#include "editors/list_edit.h"
#include "editors/note_edit.h"
#include "editors/signature_edit.h"
#include "model/chain_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/quantize.h"
#include "processing/track_playback.h"
#include "views/tempo_signature_fields.h"

namespace {

// Tested against freeChunks before the snapshot, so a refused insertion leaves both the track and
// the snapshot alone.
constexpr int INSERT_RESERVE = 4;

EventTemplate notes{0x90, 64, 64};
EventTemplate others{0xA0, 64, 64};
// Only the latest successful changeEvent counts: it rewrites both flags. insertOther reads them
// when there is no current event to copy, and then inserts an empty sysex or text event instead of
// the template.
bool changedToSysex = false;
bool changedToText = false;

Tick timeOf(FarPtr e) { return static_cast<Tick>(getTime(e)); }

// True when there is no real event to act on. The zero tests come first, so no slot is read
// through a null pointer.
bool atEnd() {
  return editTrackFirst == 0 || currentEvent == 0 || isTrackEndSlot(currentEvent) || isTrackStartSlot(currentEvent) ||
         !isEventKind(getKind(currentEvent));
}

EventSlot slotOf(std::uint8_t byte0, std::uint8_t byte1, Tick time, std::uint8_t kind) {
  return makeEventSlot(byte0, byte1, static_cast<std::uint32_t>(time), kind);
}

// The raw slot just behind an event and its continuation slots.
FarPtr behind(FarPtr e) {
  // The count includes the head, so an event with two continuation slots takes three steps.
  // Stopping earlier would let an insertion split the event.
  FarPtr p = e;
  for (int n = eventSlotCount(e); n > 0; --n) p = nextSlot(p);
  return p;
}

// A nonzero open after the search means no usable note-off; 0 is returned and the caller builds
// one itself.
FarPtr noteOffOf(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  return open == 0 ? off : 0;
}

EventSlot readSlot(FarPtr p) { return eventSlots(p).front(); }

// After an insertion behind the current event: the list goes on to the next shown event.
void stepToNextShown(FarPtr inserted) {
  // A failed insertion (0) leaves the current event and row as they are, but the redraw still
  // follows.
  if (inserted != 0) {
    // If the list filter hides the current event, there is no shown position to step from, so the
    // inserted event is taken, or the next shown one behind it.
    const FarPtr next = isShownEvent(currentEvent) ? nextShownEvent(currentEvent)
                                                   : (isShownEvent(inserted) ? inserted : nextShownEvent(inserted));
    if (next != 0) {
      // As a step of the list: one row further down unless the list scrolls.
      currentEvent = next;
      if (currentRow < LIST_ROWS - 1) ++currentRow;
    }
  }
  requestFullListRedraw();
  if (!editsMidiTrack()) tempoOrSignatureTrackEdited();
}

void insertNoteNow() {
  // The channel stays in the low nibble: 0x93 becomes 0x83.
  const std::uint8_t offKind = static_cast<std::uint8_t>(notes.kind - 16);
  if (atEnd()) {
    const FarPtr on = insertSlotsAt(placeFor(SONG_START, true, slotOf(notes.data1, notes.data2, SONG_START, notes.kind)),
                                    {slotOf(notes.data1, notes.data2, SONG_START, notes.kind)});
    if (on == 0) return;
    insertSlotsAt(placeFor(SONG_START + 1, false, slotOf(notes.data1, notes.data2, SONG_START + 1, offKind)),
                  {slotOf(notes.data1, notes.data2, SONG_START + 1, offKind)});
    // The note-on's place may have moved with the second insertion only when it lay behind it.
    currentEvent = seekTime(editTrackFirst, SONG_START);
    // The second insertion may have made the first pointer stale, so the note-on is searched
    // again. The last match wins, since the new note went in behind the other events of that time.
    for (FarPtr e = currentEvent; !isChainEnd(e) && timeOf(e) == SONG_START; e = nextEvent(e))
      if (getKind(e) == notes.kind && getData1(e) == notes.data1 && isNoteOn(e)) currentEvent = e;
    requestFullListRedraw();
    return;
  }
  const FarPtr current = currentEvent;
  if (isNoteOn(current)) {
    EventSlot on = readSlot(current);
    // The copy keeps the 7-bit data values and the time, whose top four bits are the low nibble of
    // byte 4; the remaining bits of these bytes are cleared.
    on.bytes[0] &= 0x7F;
    on.bytes[1] &= 0x7F;
    on.bytes[4] &= 0x0F;
    const FarPtr off = noteOffOf(current);
    if (off != 0) {
      EventSlot offCopy = readSlot(off);
      offCopy.bytes[0] &= 0x7F;
      offCopy.bytes[1] &= 0x7F;
      offCopy.bytes[4] &= 0x0F;
      // The later slot goes in first: inserting behind the note-on first would make the pointer to
      // the note-off stale.
      if (insertSlotsAt(nextSlot(off), {offCopy}) == 0) return;
      if (insertSlotsAt(nextSlot(current), {on}) == 0) return;
    } else {
      const EventSlot newOff = slotOf(on.bytes[0], 64, timeOf(current), static_cast<std::uint8_t>(getKind(current) - 16));
      // Without a note-off to copy, the new note gets its own at the same tick, so it has length
      // 0.
      if (insertSlotsAt(nextSlot(current), {on, newOff}) == 0) return;
    }
    notes = {getKind(current), getData1(current), getData2(current)};
    stepToNextShown(nextSlot(current));
    return;
  }
  const Tick t = timeOf(current);
  const FarPtr at = behind(current);
  const FarPtr on = insertSlotsAt(at, {slotOf(notes.data1, notes.data2, t, notes.kind)});
  if (on == 0) return;
  // Looks for the next note-on of the same channel and key, because a note-off placed in front of
  // or behind it decides which note it ends.
  FarPtr later = 0;
  for (FarPtr e = nextEvent(on); !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e) && getKind(e) == notes.kind && getData1(e) == notes.data1) {
      later = e;
      break;
    }
  // With the new note at 100 and the same key at 101 lasting to 196, a second note-off is put at
  // 196, so both notes end there. If the later note has no note-off, one goes directly in front of
  // it.
  if (later != 0 && timeOf(later) <= t + 1) {
    if (const FarPtr laterOff = noteOffOf(later)) {
      EventSlot copy = readSlot(laterOff);
      copy.bytes[0] &= 0x7F;
      copy.bytes[1] &= 0x7F;
      copy.bytes[4] &= 0x0F;
      insertSlotsAt(nextSlot(laterOff), {copy});
    } else {
      insertSlotsAt(later, {slotOf(notes.data1, 64, timeOf(later), offKind)});
    }
  } else {
    // No later note of that key close by: a note of one tick.
    insertSlotsAt(seekTime(editTrackFirst, static_cast<std::uint32_t>(t + 1)), {slotOf(notes.data1, 64, t + 1, offKind)});
  }
  stepToNextShown(on);
}

}  // namespace

EventTemplate& noteTemplate() { return notes; }
EventTemplate& otherTemplate() { return others; }

void insertNote() {
  if (!editsMidiTrack() || editTrackFirst == 0 || engineState().freeChunks < INSERT_RESERVE) return;
  takeEditorSnapshot();
  {
    ListEditScope scope;
    insertNoteNow();
  }
}

void insertOther() {
  if (editTrackFirst == 0 || engineState().freeChunks < INSERT_RESERVE) return;
  // The signature track takes copies of an existing signature only; without one under the cursor
  // nothing happens.
  if (signEditorOn) {
    if (atEnd() || getKind(currentEvent) != 0xF2) return;
    takeEditorSnapshot();
    FarPtr copy = 0;
    {
      ListEditScope scope;
      copy = insertSignatureCopy(currentEvent);
    }
    // Runs after the scope has closed, so the engine is already resumed here.
    if (copy != 0) stepToNextShown(copy);
    return;
  }
  takeEditorSnapshot();
  ListEditScope scope;
  if (atEnd()) {
    std::vector<EventSlot> slots;
    // An empty sysex is 00 F7 and an empty text starts with 0, so both fit into the head slot.
    if (tempoEditorOn) slots = {slotOf(120, 0, SONG_START, 0xF1)};
    else if (changedToSysex) slots = {slotOf(0x00, 0xF7, SONG_START, 0xF0)};
    else if (changedToText) slots = {slotOf(0, 0, SONG_START, 0xF3)};
    else slots = {slotOf(others.data1, others.data2, SONG_START, others.kind)};
    const FarPtr at = insertSlotsAt(placeFor(SONG_START, true, slots[0]), slots);
    if (at != 0) currentEvent = at;
    requestFullListRedraw();
    if (!editsMidiTrack()) tempoOrSignatureTrackEdited();
    return;
  }
  const FarPtr current = currentEvent;
  const std::uint8_t kind = getKind(current);
  const Tick t = timeOf(current);
  // Used as it stands when the current event is a note; the branches below replace it for the
  // other kinds.
  EventSlot slot = slotOf(others.data1, others.data2, t, others.kind);
  if (tempoEditorOn || (kind >= 0xA0 && kind <= 0xEF)) {
    slot = readSlot(current);
    slot.bytes[4] &= 0x0F;
    // Remembers the copied event for the next insertion that has nothing to copy.
    if (!tempoEditorOn) others = {kind, getData1(current), getData2(current)};
  } else if (kind == 0xF0) {
    slot = slotOf(0x00, 0xF7, t, 0xF0);
  } else if (kind == 0xF3) {
    slot = slotOf(0, 0, t, 0xF3);
  }
  stepToNextShown(insertSlotsAt(behind(current), {slot}));
}

// Steps the kind in place, keeping the time: 0xA0 to 0xE0 by 16, then sysex, then text, then back
// to 0xA0. Note-offs alternate between 0x80 and 0x90 with velocity 0.
void changeEvent() {
  if (!editsMidiTrack() || atEnd()) return;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  // Only a sysex whose F7 lies in the two head bytes may change, as the step to text overwrites
  // just those bytes.
  if (kind == 0xF0 && getByte0(e) != 0xF7 && getByte1(e) != 0xF7) {
    messageBox("Can't change that long sysex messages!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  if (kind == 0xF3 && getByte0(e) != 0) {
    messageBox(" Can't convert text event containing text!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  if (kind == 0xF1 || kind == 0xF2 || isNoteOn(e) || !isEventKind(kind)) return;
  takeEditorSnapshot();
  ListEditScope scope;
  bool sysexNow = false, textNow = false;
  if (kind >= 0xA0 && kind <= 0xDF) {
    setKind(e, static_cast<std::uint8_t>(kind + 16));
    others = {getKind(e), getData1(e), getData2(e)};
  } else if (kind >= 0xE0 && kind <= 0xEF) {
    // Saves the data before the sysex bytes overwrite it. The way back from text restores it, with
    // the channel of the kind remembered last.
    others.data1 = getData1(e);
    others.data2 = getData2(e);
    setByte0(e, 0x00);
    setByte1(e, 0xF7);
    farToHost(e)[4] &= 0x0F;
    setKind(e, 0xF0);
    sysexNow = true;
  } else if (kind == 0xF0) {
    setByte0(e, 0);
    setByte1(e, 0);
    setKind(e, 0xF3);
    textNow = true;
  } else if (kind == 0xF3) {
    // A single-slot event keeps no continuation slots behind it.
    for (int n = eventSlotCount(e) - 1; n > 0; --n) removeWholeEvent(nextSlot(e));
    setByte0(e, others.data1 & 0x7F);
    setByte1(e, others.data2 & 0x7F);
    setKind(e, static_cast<std::uint8_t>(0xA0 | (others.kind & 0x0F)));
  } else if ((kind & 0xF0) == 0x80) {
    setKind(e, static_cast<std::uint8_t>(kind + 16));
    setData2(e, 0);
  } else if ((kind & 0xF0) == 0x90) {  // velocity 0: a note-off already
    setKind(e, static_cast<std::uint8_t>(kind - 16));
    setData2(e, 64);
  }
  changedToSysex = sysexNow;
  changedToText = textNow;
  requestFullListRedraw();
}

void deleteListEvent() {
  if (followPlayback || atEnd()) return;
  const FarPtr e = currentEvent;
  const std::uint8_t kind = getKind(e);
  if (kind == 0xF2 && isTrackStartSlot(prevEvent(e))) return;  // the first signature stays
  if (isNoteOff(e) &&
      messageBox("Delete single note off?", BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  // Lies in front of the removed slots, so it stays valid and the next shown event can be found
  // from it.
  const FarPtr before = prevEvent(e);
  const bool note = isNoteOn(e) || isNoteOff(e);
  const bool multiSlot = kind == 0xF0 || kind == 0xF3;
  takeEditorSnapshot();
  {
    ListEditScope scope;
    if (multiSlot) setWaitCursor();
    if (isNoteOn(e)) deleteNote(e);
    else if (kind == 0xF2) deleteSignature(e);
    else removeWholeEvent(e);
    if (multiSlot) setArrowCursor();
  }
  // A deleted note-off would leave its note sounding.
  if (note && editsMidiTrack()) releaseEditedTrackNotes(editPattern, engineState().currentTrack);
  const FarPtr next = nextShownEvent(before);
  // Falls back to the event in front when nothing shown follows, and to the track end when that is
  // hidden too.
  currentEvent = next != 0 ? next : (isShownEvent(before) ? before : trackEnd(editTrackFirst));
  showCurrentEvent();
  if (!editsMidiTrack()) tempoOrSignatureTrackEdited();
}

void quantizeCurrentNote(bool quantize) {
  if (!editsMidiTrack() || atEnd() || !isNoteOn(currentEvent)) return;
  const FarPtr e = currentEvent;
  // With 768 ticks per whole, a length of 192 gives 4. The lower limit of 1 prevents a division by
  // zero.
  const int value = static_cast<int>(TICKS_PER_WHOLE / std::max<Tick>(songSettings().editNoteLength, 1));
  takeEditorSnapshot();
  const std::uint8_t kind = getKind(e), pitch = getData1(e);
  Tick from = timeOf(e);
  Tick to = from;
  {
    EnginePauseScope pause;
    quantizeTendency = 0;
    if (quantize) prepareQuantize(value);
    // Runs for both buttons; for "Deq" it is the whole change.
    unquantizeNote(editTrackFirst, e);
    if (quantize) quantizeNote(editTrackFirst, e, value);
    to = timeOf(e);
    from = std::min(from, to);
    // Sorting starts a little before the earlier of the old and new times: for a note moved from
    // 1000 to 960, at the event in front of the first one from 704 on.
    const FarPtr sortFrom = seekTime(editTrackFirst, static_cast<std::uint32_t>(std::max<Tick>(from - 256, 0)));
    sortTrack(isTrackStartSlot(prevEvent(sortFrom)) ? editTrackFirst : prevEvent(sortFrom));
    relocateEditedTrackNow();
  }
  // The note at its new place is current again.
  for (FarPtr n = seekTime(editTrackFirst, static_cast<std::uint32_t>(to)); !isChainEnd(n) && timeOf(n) == to; n = nextEvent(n))
    if (getKind(n) == kind && getData1(n) == pitch && isNoteOn(n)) {
      currentEvent = n;
      break;
    }
  releaseEditedTrackNotes(editPattern, engineState().currentTrack);
  requestFullListRedraw();
}

void resetListCommands() {
  notes = {0x90, 64, 64};
  others = {0xA0, 64, 64};
  changedToSysex = changedToText = false;
}
