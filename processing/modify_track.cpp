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

void modifyNote(FarPtr first, FarPtr on) {
  const ModifySettings& m = settings;
  int open = 0;
  const FarPtr off = findUnchangedNoteOff(on, open);
  const bool found = open == 0;
  if (m.channelOn) {
    setChannel(on, m.channel);
    if (found) setChannel(off, m.channel);
  }
  if (m.quantizeOn) {
    unquantizeNote(first, on);
    if (m.quantize != MODIFY_QUANTIZE_NO) quantizeNote(first, on, m.quantize);
  }
  if (m.compressOn) setData2(on, static_cast<std::uint8_t>(((getData2(on) - 64) >> m.compress) + 64));
  if (m.velocityOn) setData2(on, static_cast<std::uint8_t>(std::clamp(getData2(on) + m.velocity, 1, 127)));
  if (m.transposeOn) {
    transpose(on, m.transpose);
    if (found) transpose(off, m.transpose);
  }
  if (found && (m.channelOn || m.transposeOn)) markChangedNoteOff(off);
}

}  // namespace

ModifySettings& modifySettings() { return settings; }

void modifyTrack(Tick from, Tick to, int pattern, int track) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return;
  // Times change and the track is re-sorted: the engine skips it meanwhile.
  takeTrackOutOfPlayback(pattern, track);
  setWaitCursor();
  quantizeTendency = 0;
  if (settings.quantizeOn && settings.quantize != MODIFY_QUANTIZE_NO) prepareQuantize(settings.quantize);
  const FarPtr first = record.firstEvent;
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    const auto time = static_cast<Tick>(getTime(e));
    if (time < from || time >= to) continue;
    const std::uint8_t kind = getKind(e);
    if (isNoteOn(e)) {
      modifyNote(first, e);
    } else if (kind >= 0xA0 && kind <= 0xEF) {
      if (settings.channelOn) setChannel(e, settings.channel);
      if (settings.transposeOn && kind <= 0xAF) transpose(e, settings.transpose);
    }
  }
  clearChangedMarks(first);
  sortTrack(first);
  releaseEditedTrackNotes(pattern, track);
  returnTrackToPlayback(pattern, track);
  setArrowCursor();
}

void modifyTrackConfirmed(int pattern, int track, Tick left, Tick right) {
  keepUndoCopy(pattern, track);
  if (settings.partModify) {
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
  keepUndoCopy(pattern, track);
  freezeTrackParams(pattern, track);
  if (trackCommandHooks().redrawTrackView) trackCommandHooks().redrawTrackView();
}
