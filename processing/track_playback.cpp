/*
 * Keeps the engine off a track's chain during an edit, then renews its position and silences its
 * notes in the layer playing its pattern, if one does.
 */
#include "processing/track_playback.h"

#include "model/engine_state.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/song_records.h"

namespace {

// The layer that plays the pattern, or -1.
int layerOf(int pattern) {
  if (pattern == PARALLEL_PATTERN) return LAYER_PARALLEL;
  if (pattern == playingPattern()) return LAYER_MAIN;
  return -1;
}

}  // namespace

int takeTrackOutOfPlayback(int pattern, int track) {
  TrackRecord& t = trackRecord(pattern, track);
  const int had = t.hasData;
  // Cleared before the wait: a pass starting later skips the track, and one already under way is
  // waited for.
  sharedStore(&t.hasData, std::uint8_t{0}, std::memory_order_seq_cst);
  waitForTimerPass();
  return had;
}

void relocateEditedTrack(int pattern, int track) {
  const int layer = layerOf(pattern);
  if (layer >= 0) relocateTrack(track, static_cast<PlayLayer>(layer));
}

void releaseEditedTrackNotes(int pattern, int track) {
  const int layer = layerOf(pattern);
  if (layer >= 0) requestTrackNotesOff(layer, track);
}
