/*
 * Changes the channel, timing, velocity and pitch of a track's events in place, or writes the
 * track's own parameters into them. modifyTrack runs separate passes over the part: channel,
 * quantize, then compression, velocity and transposition, followed by a sort. Note-offs are
 * changed through their note-ons and marked, so later searches skip them; the marks must be
 * cleared before the next pass looks for pairs. The track is out of playback from the first change
 * until it is handed back.
 */
#include "processing/modify_track.h"

#include <algorithm>

#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/track_merge.h"
#include "model/track_transforms.h"
#include "platform/windowing/cursor.h"
#include "processing/changed_note_offs.h"
#include "processing/quantize.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

constexpr std::uint8_t CHANNEL_OFF = 16;

ModifySettings settings;

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

void setChannel(FarPtr slot, int channel) {
  setKind(slot, static_cast<std::uint8_t>((getKind(slot) & 0xF0) | (channel & 0x0F)));
}

void transpose(FarPtr slot, int delta) {
  setData1(slot, static_cast<std::uint8_t>(std::clamp(getData1(slot) + delta, 0, 127)));
}

// Calls change (e) for every event with from <= time(e) < to, in chain order.
template <class Change>
void forEachInPart(FarPtr first, Tick from, Tick to, Change change) {
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    const auto time = static_cast<Tick>(getTime(e));
    if (time >= from && time < to) change(e);
  }
}

// The note-off is found before the note-on changes, as the pair must still agree, and it follows
// even when it lies beyond the part. A bare note-off reached by the walk is left alone.
void setChannelOfNote(FarPtr e) {
  const std::uint8_t kind = getKind(e);
  if (isNoteOn(e)) {
    int open = 0;
    const FarPtr off = findUnchangedNoteOff(e, open);
    setChannel(e, settings.channel);
    if (open == 0) {
      setChannel(off, settings.channel);
      markChangedNoteOff(off);
    }
  } else if (kind >= 0xA0 && kind <= 0xEF) {
    setChannel(e, settings.channel);
  }
}

// Compression, velocity and transposition of one event.
void modifyEvent(FarPtr e) {
  const ModifySettings& m = settings;
  const std::uint8_t kind = getKind(e);
  if (isNoteOn(e)) {
    // Halves the distance from 64 once per compression step: at 1, velocity 100 becomes 82 and 40
    // becomes 52. The velocity offset is added to that result.
    if (m.compressOn) setData2(e, static_cast<std::uint8_t>(((getData2(e) - 64) >> m.compress) + 64));
    // The lower limit is 1, because a note-on with velocity 0 means note-off in MIDI.
    if (m.velocityOn) setData2(e, static_cast<std::uint8_t>(std::clamp(getData2(e) + m.velocity, 1, 127)));
    if (m.transposeOn) {
      int open = 0;
      const FarPtr off = findUnchangedNoteOff(e, open);
      transpose(e, m.transpose);
      if (open == 0) {
        transpose(off, m.transpose);
        // Transposing by 2 turns 60 into 62; without the mark, a later original note 62 could take
        // this note-off for its own.
        markChangedNoteOff(off);
      }
    }
  } else if (m.transposeOn && kind >= 0xA0 && kind <= 0xAF) {
    // Polyphonic pressure carries its note number in data 1, so it must move along with the notes.
    transpose(e, m.transpose);
  }
}

}  // namespace

ModifySettings& modifySettings() { return settings; }

void modifyTrack(Tick from, Tick to, int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  // Times change and the track is re-sorted: the engine skips it meanwhile.
  takeTrackOutOfPlayback(pattern, track);
  setWaitCursor();
  const FarPtr first = record.firstEvent;
  const ModifySettings& m = settings;
  // The channel first, so that quantize pairs each note with its note-off on the new channel.
  if (m.channelOn) {
    forEachInPart(first, from, to, [](FarPtr e) { setChannelOfNote(e); });
    clearChangedMarks(first);
  }
  // Quantize in one pass over the part instead of note by note, as quantizing a single note
  // searches the track from its start.
  if (m.quantizeOn) quantizeTrackPart(first, from, to, m.quantize == MODIFY_QUANTIZE_NO ? 0 : m.quantize);
  forEachInPart(first, from, to, [](FarPtr e) { modifyEvent(e); });
  clearChangedMarks(first);
  sortTrack(first);
  releaseEditedTrackNotes(pattern, track);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

void modifyTrackConfirmed(int pattern, int track, Tick left, Tick right) {
  keepUndoCopy(pattern, track);
  if (settings.partModify) {
    // Locators in the wrong order change nothing, though the undo copy has been made by then.
    if (right >= left) modifyTrack(left, right, pattern, track);
  } else {
    modifyTrack(0, static_cast<Tick>(MAX_TICK), pattern, track);
  }
  syncEditorAfterEdit(pattern, track);
}

void freezeTrackParams(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  const FarPtr first = record.firstEvent;
  // With the track channel off the events keep their own channels; the other parameters are still
  // applied.
  if (record.channel != CHANNEL_OFF) applyChannel(first, record.channel);
  applyTrackParameters(record, first);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

void freezeTrackParamsCommand() {
  const EngineState& s = engineState();
  const int pattern = s.currentPattern, track = s.currentTrack;
  if (!currentTrackMayChange()) return;
  if (!confirmed("Freeze track parameters?")) return;
  // Kept here because freezeTrackParams itself makes no undo copy.
  keepUndoCopy(pattern, track);
  freezeTrackParams(pattern, track);
  if (trackCommandHooks().redrawTrackView) trackCommandHooks().redrawTrackView();
}
