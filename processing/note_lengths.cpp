/*
 * Rewrites note-off times in place and leaves note-ons alone. changeNoteLengthsConfirmed takes the
 * undo copy and picks the range; changeNoteLengths then takes the track out of playback, edits,
 * sorts and returns it. Both read the one shared settings object, so it must be filled in first.
 */
#include "processing/note_lengths.h"

#include <algorithm>

#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/song_records.h"
#include "platform/windowing/cursor.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

LengthSettings settings;

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

// With on = 100 and v = 50, Maximum turns an off of 200 into 150 but keeps 120. The result is not
// yet limited.
Tick newNoteOff(Tick on, Tick off, Tick v) {
  switch (settings.operation) {
    case LengthOperation::Fixed:
      return on + v;
    case LengthOperation::Maximum:
      return on + v < off ? on + v : off;
    case LengthOperation::Minimum:
      return off < on + v ? on + v : off;
    case LengthOperation::Add:
      return off + v;
    case LengthOperation::Sub:
      return off - v;
  }
  return off;
}

}  // namespace

LengthSettings& lengthSettings() { return settings; }

void changeNoteLengths(Tick from, Tick to, int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  const FarPtr first = record.firstEvent;
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    const auto on = static_cast<Tick>(getTime(e));
    if (on < from || on >= to) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    // A note-on without a note-off has no length to change.
    if (open != 0) continue;
    const Tick moved = newNoteOff(on, static_cast<Tick>(getTime(off)), settings.value);
    // Sub can pass the note-on: on 100, off 150, v 80 gives 70, which is raised to 100.
    setTime(off, static_cast<std::uint32_t>(std::clamp<Tick>(moved, on, static_cast<Tick>(MAX_TICK))));
  }
  // Moved note-offs may now be out of time order, so sort before playback resumes.
  sortTrack(first);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

void changeNoteLengthsConfirmed(int pattern, int track, Tick left, Tick right) {
  keepUndoCopy(pattern, track);
  if (settings.partChange) {
    if (right >= left) changeNoteLengths(left, right, pattern, track);
  } else {
    changeNoteLengths(0, static_cast<Tick>(MAX_TICK), pattern, track);
  }
  syncEditorAfterEdit(pattern, track);
}
