/*
 * Does the main view's periodic work: quantizes newly stored takes, updates the meters when no
 * button is held, and follows a pattern change reported in curPatternShown. That field and
 * takeMask are shared with the engine and are cleared atomically, so a report arriving meanwhile
 * isn't lost.
 */
#include "views/main_view_tick.h"

#include <atomic>

#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "processing/quantize.h"
#include "processing/track_playback.h"
#include "views/arrangement_list.h"
#include "views/main_field_table.h"
#include "views/track_list.h"
#include "views/window_host.h"

namespace {

constexpr std::uint8_t NO_PATTERN_SHOWN = 255;

void invalidateField(int id) {
  const Rect r = mainFieldRect(id);
  if (WindowHost* host = windowHost()) host->invalidate(&r, false);
}

}  // namespace

void quantizeStoredTakes() {
  EngineState& s = engineState();
  const std::int16_t mask = sharedLoad(&s.takeMask);
  if (mask == 0) return;
  for (int k = 0; k < 16; ++k) {
    const std::int16_t bit = static_cast<std::int16_t>(1 << k);
    if ((mask & bit) == 0) continue;
    // Cleared before the work, so a take stored again meanwhile sets its bit anew for the next
    // tick. Mask 5 becomes 4 after track 0, then 0 after track 2.
    std::atomic_ref<std::int16_t>(s.takeMask).fetch_and(static_cast<std::int16_t>(~bit));
    TrackRecord& take = trackRecord(TAKE_PATTERN, k);
    if (!take.hasData || take.quantize == 0) continue;
    // The take layer may be playing: the take leaves playback while its notes move.
    takeTrackOutOfPlayback(TAKE_PATTERN, k);
    quantizeTrack(take.firstEvent, take.quantize);
    requestTrackNotesOff(LAYER_TAKE, k);
    const Tick at = s.trackPosTake[k];  // not at its natural alignment: read through the record
    // Quantizing may have moved notes, so the play position is looked up again before hasData is
    // set.
    take.playEvent = seekTime(take.firstEvent, static_cast<std::uint32_t>(at));
    sharedStore(&take.hasData, std::uint8_t{1}, std::memory_order_seq_cst);
  }
}

void mainViewTick(int code) {
  quantizeStoredTakes();
  if (code == 0) updateTrackMeters();
  EngineState& s = engineState();
  const std::uint8_t shown = sharedLoad(&s.curPatternShown);
  if (shown == NO_PATTERN_SHOWN) return;
  // Even when the selection stays put, the fields are repainted and the report is cleared.
  if (!(s.songMode != 0 && s.editParallel != 0) && sharedLoad(&s.recording) == 0) selectPattern(shown);
  invalidateField(FIELD_ENTRY_MUTE_STRIP);
  invalidateField(FIELD_ARRANGEMENT_PANEL);
  std::uint8_t expected = shown;
  // If 3 was read and the engine has since written 4, the exchange fails and 4 waits for the next
  // tick.
  std::atomic_ref<std::uint8_t>(s.curPatternShown).compare_exchange_strong(expected, NO_PATTERN_SHOWN);
}
