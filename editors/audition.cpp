/*
 * Turns an event of the edited track into one MIDI message and requests it from the engine.
 * auditionEvent sorts by event kind: sounding notes go through auditionNote, which applies
 * transposition, compression and velocity, while other channel events take only the track's
 * channel and port.
 */
#include "editors/audition.h"

#include <algorithm>

#include "editors/editor_frame.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/song_records.h"
#include "model/song_structure.h"

namespace {

// Null for the tempo and signature editors; the callers then leave pitch, velocity and channel
// alone and use port 0.
const TrackRecord* editedTrack() {
  if (!editsMidiTrack()) return nullptr;
  return &trackRecord(editPattern, engineState().currentTrack);
}

std::uint8_t withTrackChannel(std::uint8_t kind, const TrackRecord* t) {
  // A track channel of 16 or more leaves the event's own channel in place. With track channel 5,
  // kind 0x93 becomes 0x95.
  if (t == nullptr || t->channel >= 16) return kind;
  return static_cast<std::uint8_t>((kind & 0xF0) | (t->channel & 0x0F));
}

}  // namespace

void auditionNote(std::uint8_t kind, int pitch, int velocity) {
  const TrackRecord* t = editedTrack();
  const EngineState& s = engineState();
  const std::uint8_t status = withTrackChannel(static_cast<std::uint8_t>(0x90 | (kind & 0x0F)), t);
  int note = pitch;
  int v = velocity;
  int port = 0;
  if (t != nullptr) {
    port = t->port != 0 ? 1 : 0;
    note += t->transpose;
    const std::uint8_t* drums = port == 0 ? s.noTransposeA : s.noTransposeB;
    // The song entry's transposition is added only in song mode, for patterns below
    // PARALLEL_PATTERN, and not on a channel flagged in the port's no-transpose list.
    if (s.songMode && editPattern < PARALLEL_PATTERN && drums[status & 0x0F] == 0)
      note += entryRecord(s.recordEntry).transpose;
    // Each compression step halves the distance from 64: velocity 100 with compression 1 gives 36
    // >> 1 = 18, so 82.
    if (t->compress != 0) v = ((v - 64) >> std::min<int>(t->compress, 7)) + 64;
    v += t->velocity;
  }
  // Velocity is kept at 1 or more, because a note-on with velocity 0 would act as a note-off.
  requestSingleMessage(status, static_cast<std::uint8_t>(std::clamp(note, 0, 127)),
                       static_cast<std::uint8_t>(std::clamp(v, 1, 127)), static_cast<std::uint8_t>(port));
}

void auditionEvent(FarPtr event) {
  if (event == 0 || !isEventKind(getKind(event))) return;
  const std::uint8_t kind = getKind(event);
  if (kind >= 0x90 && kind <= 0x9F && getData2(event) != 0) {
    auditionNote(kind, getData1(event), getData2(event));
    return;
  }
  if (kind < 0xA0 || kind > 0xEF) return;
  const TrackRecord* t = editedTrack();
  const int port = t != nullptr && t->port != 0 ? 1 : 0;
  requestSingleMessage(withTrackChannel(kind, t), getData1(event), getData2(event), static_cast<std::uint8_t>(port));
}
