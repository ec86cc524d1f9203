/*
 * Mirrors or reverses the pitches of a track by rewriting note bytes in place, without moving a
 * slot in the chain. The commands keep an undo copy, call the edit and then bring the editor up to
 * date. Both edits pair notes with their note-offs through temporary marks, which are cleared
 * before finishInPlaceEdit releases the sounding notes and returns the track to playback.
 */
#include "processing/twelve_tone.h"

#include <algorithm>

#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/cursor.h"
#include "processing/changed_note_offs.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

MirrorSettings settings;

constexpr std::uint8_t DONE_MARK = 0x80;  // the grid editor's selection mark, borrowed by reverse

// A chain can begin with a slot that is not an event, such as a link, and that slot must not be
// read as a note.
FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

void clearDoneMarks(FarPtr first) {
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e))
    if (isNoteOff(e)) farToHost(e)[4] &= static_cast<std::uint8_t>(~DONE_MARK);
}

// A LINK_PREV slot with link 0 has nothing before it, so the backward walk in reversePitches must
// stop there.
bool isTrackStart(FarPtr slot) { return getKind(slot) == LINK_PREV && getLink(slot) == 0; }

// kind, data1 and data2 change places; each slot keeps its time, flag bits and byte 4.
void exchangeNoteBytes(FarPtr a, FarPtr b) {
  // Bytes 0 and 1 carry a flag in their top bit and data in the lower seven. With 0xBC in x[0] and
  // 0x40 in y[0], the result is 0xC0 and 0x3C. The old x values are saved because x is overwritten
  // first.
  std::uint8_t* x = farToHost(a);
  std::uint8_t* y = farToHost(b);
  std::swap(x[5], y[5]);
  const std::uint8_t x0 = x[0], x1 = x[1];
  x[0] = static_cast<std::uint8_t>((x[0] & 0x80) | (y[0] & 0x7F));
  x[1] = static_cast<std::uint8_t>((x[1] & 0x80) | (y[1] & 0x7F));
  y[0] = static_cast<std::uint8_t>((y[0] & 0x80) | (x0 & 0x7F));
  y[1] = static_cast<std::uint8_t>((y[1] & 0x80) | (x1 & 0x7F));
}

void finishInPlaceEdit(int pattern, int track) {
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

}  // namespace

MirrorSettings& mirrorSettings() { return settings; }

void mirrorPitches(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  setWaitCursor();
  const FarPtr first = record.firstEvent;
  // With mirrorNote 64 this is 128, so pitch 60 becomes 68, while pitch 0 would give 128 and is
  // limited to 127.
  const int twice = 2 * settings.mirrorNote;
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    if (settings.excludeChannelOn && (getKind(e) & 0x0F) == settings.excludedChannel) continue;
    int open = 0;
    const FarPtr off = findUnchangedNoteOff(e, open);
    const auto pitch = static_cast<std::uint8_t>(std::clamp(twice - getData1(e), 0, 127));
    setData1(e, pitch);
    if (open == 0) {
      setData1(off, pitch);
      // The mark keeps later searches off this note-off. If 60 has become 68, a following note 68
      // must find its own note-off, not this one.
      markChangedNoteOff(off);
    }
  }
  clearChangedMarks(first);
  finishInPlaceEdit(pattern, track);
}

void reversePitches(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  setWaitCursor();
  const FarPtr first = record.firstEvent;
  // A mark left by the editor would look like a finished note and end the walk too early.
  clearDoneMarks(first);
  FarPtr p = firstEventOf(first);
  FarPtr q = trackEnd(first);
  while (!isChainEnd(p)) {
    if (isNoteOn(p)) {
      while (!isTrackStart(q) && !isNoteOn(q)) q = prevEvent(q);
      if (isTrackStart(q)) break;
      int openP = 0, openQ = 0;
      // Both note-offs are found before the exchange, while the note-ons still hold the pitches
      // they are searched by.
      const FarPtr offP = findNoteOff(p, openP);
      const FarPtr offQ = findNoteOff(q, openQ);
      if (openQ == 0 && (farToHost(offQ)[4] & DONE_MARK) != 0) break;  // the walks have crossed
      exchangeNoteBytes(p, q);
      if (openP == 0 && openQ == 0) {
        // The mark sits in byte 4, which the exchange leaves in place, so it stays with p's
        // note-off slot. With notes A B C D, A-D and B-C are exchanged; then p is C and q is B,
        // whose note-off is marked, and the loop ends.
        farToHost(offP)[4] |= DONE_MARK;
        exchangeNoteBytes(offP, offQ);
      }
      q = prevEvent(q);
    }
    p = nextEvent(p);
  }
  clearDoneMarks(first);
  finishInPlaceEdit(pattern, track);
}

void mirrorConfirmed(int pattern, int track) {
  keepUndoCopy(pattern, track);
  mirrorPitches(pattern, track);
  syncEditorAfterEdit(pattern, track);
}

void reversePitchesCommand() {
  const EngineState& s = engineState();
  const int pattern = s.currentPattern, track = s.currentTrack;
  if (refusedDuringRecording() || refusedWithoutData(pattern, track)) return;
  // The undo copy is taken only after the answer, so declining leaves the earlier copy in place.
  if (!confirmed("Reverse pitches on track?")) return;
  keepUndoCopy(pattern, track);
  reversePitches(pattern, track);
  syncEditorAfterEdit(pattern, track);
}
