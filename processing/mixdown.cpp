/*
 * Folds the tracks of a pattern downwards into the lowest one with data, in a chain of pairwise
 * merges. With data on tracks 2, 5 and 9, track 9 goes into 5 and then 5 into 2. Name, quantize
 * and loop are reset only if at least one merge succeeded.
 */
#include "processing/mixdown.h"

#include <cstring>

#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "model/track_merge.h"
#include "platform/windowing/message_box.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

void mixdownPattern() {
  if (refusedDuringRecording()) return;
  if (!confirmed("Mixdown will merge all tracks in this pattern!")) return;
  mixdownTracks(engineState().currentPattern);
}

void mixdownTracks(int pattern) {
  EngineState& s = engineState();
  int src = TRACKS_PER_PATTERN - 1, dst = TRACKS_PER_PATTERN - 2, result = -1;
  while (dst >= 0) {
    const TrackRecord& d = trackRecord(pattern, dst);
    const TrackRecord& r = trackRecord(pattern, src);
    if (!d.hasData) {
      --dst;
      continue;
    }
    if (!r.hasData) {
      --src;
      continue;
    }
    if (dst >= src) {
      --dst;
      continue;
    }
    // Checked before each merge, as the target grows with every step and earlier merges are not
    // taken back.
    if (r.chunkCount + d.chunkCount + 2 >= s.freeChunks) {
      messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Exclamation, BoxButtons::Ok);
      break;
    }
    if (!mergeTrackInto(pattern, src, pattern, dst, true)) break;
    result = dst;
    src = dst;
    --dst;
  }
  if (result < 0) return;

  TrackRecord& mixed = trackRecord(pattern, result);
  const int paused = pauseForEdit();
  // The copy takes exactly the field's size, so the literal is padded with spaces to fill it.
  std::memcpy(mixed.name, "mixdown   ", sizeof mixed.name);
  mixed.quantize = 0;
  mixed.loopEnd = MAX_POSITION;
  relocateEditedTrack(pattern, result);
  resumeAfterEdit(paused);
  s.currentPattern = static_cast<std::int16_t>(pattern);
  s.currentTrack = static_cast<std::int16_t>(result);
  showTrackAfterEdit(pattern, result);
}
