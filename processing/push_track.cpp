/*
 * Shifts a whole track by one signed distance, cut down beforehand so the outermost event stops at
 * the limit. Since all events move equally, their order and spacing survive and no sort is needed.
 * pushTrackConfirmed adds the editor update.
 */
#include "processing/push_track.h"

#include <algorithm>

#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/song_records.h"
#include "model/track_transforms.h"
#include "platform/windowing/cursor.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

PushSettings settings;

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

}  // namespace

PushSettings& pushSettings() { return settings; }

void pushTrack(int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  const FarPtr first = firstEventOf(record.firstEvent);
  // Leaves before the undo copy, so a track without events does not replace it.
  if (isChainEnd(first)) return;
  keepUndoCopy(pattern, track);
  setWaitCursor();
  Tick amount = settings.amount;
  Tick shift;
  if (settings.backward) {
    // The first event is the earliest: at tick 100, a push of 300 back becomes 100.
    amount = std::min(amount, static_cast<Tick>(getTime(first)));
    shift = -amount;
  } else {
    // The event before the chain end is the latest and limits a forward push.
    const auto last = static_cast<Tick>(getTime(prevEvent(trackEnd(first))));
    if (last + amount > static_cast<Tick>(MAX_TICK)) amount = static_cast<Tick>(MAX_TICK) - last;
    shift = amount;
  }
  const int paused = pauseForEdit();
  applyTimeShift(first, shift);
  setArrowCursor();
  if (paused) {
    releaseEditedTrackNotes(pattern, track);
    relocateEditedTrack(pattern, track);
  }
  resumeAfterEdit(paused);
}

void pushTrackConfirmed(int pattern, int track) {
  pushTrack(pattern, track);
  syncEditorAfterEdit(pattern, track);
}
