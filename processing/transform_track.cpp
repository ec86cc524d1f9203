/*
 * Rewrites the matching events of one track where they lie in its chain. transformTrack stores the
 * condition, takes the track out of playback and passes the matching events in the time range to
 * transformEvent, which first replaces bytes and then computes on the result. The track returns to
 * playback before the optional check, and is re-located afterwards with the engine paused. The
 * settings are program-wide, so they must be filled in before the call.
 */
#include "processing/transform_track.h"

#include <algorithm>

#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/cursor.h"
#include "processing/track_playback.h"

namespace {

TransformSettings storedSettings;
TransformTrackCheck trackCheck = nullptr;

constexpr int KEEP = -1;
constexpr int OTHER_BYTE = -2;

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

void transformEvent(const TransformSettings& t, FarPtr e) {
  const bool on = isNoteOn(e);
  FarPtr off = 0;
  if (on) {
    // The search starts from the note-on as it stands, so it must run before any byte changes. If
    // open stays nonzero, off remains 0 and the note-on changes alone.
    int open = 0;
    const FarPtr found = findNoteOff(e, open);
    if (open == 0) off = found;
  }
  if (t.resultChannel != KEEP) {
    if (off != 0) setKind(off, byte((getKind(off) & 0xF0) + t.resultChannel));
    setKind(e, byte((getKind(e) & 0xF0) + t.resultChannel));
  }
  // Both bytes are read before either is written, so -2 in both settings swaps them: 60/100
  // becomes 100/60.
  const int d1 = getData1(e);
  const int d2 = getData2(e);
  if (t.resultData1 != KEEP) {
    const int v = t.resultData1 == OTHER_BYTE ? d2 : t.resultData1;
    if (off != 0) setData1(off, byte(v));
    setData1(e, byte(v));
  }
  if (t.resultData2 != KEEP) {
    int v = t.resultData2 == OTHER_BYTE ? d1 : t.resultData2;
    if (on && v == 0) v = 1;  // a note-on never turns into a note-off
    setData2(e, byte(v));
  }
  // The low nibble keeps the channel: resultKind 8 on channel nibble 5 gives 0x60 + 0x80 + 5 =
  // 0xE5.
  if (t.resultKind > KIND_ALL_CHAN_EVENTS) setKind(e, byte(0x60 + t.resultKind * 16 + (getKind(e) & 0x0F)));
  const bool stillOn = isNoteOn(e);
  if (t.processValue1 != KEEP) {
    setData1(e, byte(processValue(getData1(e), t.processValue1, t.processOp1)));
    if (on && stillOn && off != 0) setData1(off, byte(processValue(getData1(off), t.processValue1, t.processOp1)));
  }
  if (t.processValue2 != KEEP) {
    int v = processValue(getData2(e), t.processValue2, t.processOp2);
    // Velocity 20 minus 30 is limited to 0, which would read as a note-off, so 1 is stored.
    if (stillOn && v == 0) v = 1;
    setData2(e, byte(v));
  }
}

}  // namespace

TransformSettings& transformSettings() { return storedSettings; }
void setTransformTrackCheck(TransformTrackCheck check) { trackCheck = check; }

int processValue(int value, int operand, int op) {
  // 50 percent of 65 gives 32, and 150 percent of 100 gives 150, limited to 127.
  int v = value;
  if (op == OP_ADD) v = value + operand;
  else if (op == OP_SUBTRACT) v = value - operand;
  else if (op == OP_PERCENT) v = value * operand / 100;
  return std::clamp(v, 0, 127);
}

int transformTrack(const EventCondition& condition, Tick from, Tick to, int pattern, int track) {
  eventCondition() = condition;
  const EventCondition& c = eventCondition();
  const TransformSettings& t = storedSettings;
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData || record.firstEvent == 0) return 0;
  setWaitCursor();
  const bool playing = sharedLoad(&engineState().stopped) == 0;
  const int had = takeTrackOutOfPlayback(pattern, track);
  // A stopped engine holds no note of the track.
  if (playing) releaseEditedTrackNotes(pattern, track);
  for (FarPtr e = record.firstEvent; !isChainEnd(e); e = nextEvent(e)) {
    const std::uint8_t kind = getKind(e);
    if (!isEventKind(kind) || kind == 0xF0 || kind == 0xF3) continue;
    const Tick time = static_cast<Tick>(getTime(e));
    if (time < from || time >= to || !conditionMatches(c, e)) continue;
    // Such a note-off is changed together with its note-on in transformEvent; handling it here as
    // well would compute its pitch twice.
    if (c.kindIndex == KIND_NOTE && isNoteOff(e) && c.data2High > 0) continue;
    transformEvent(t, e);
  }
  sharedStore(&record.hasData, static_cast<std::uint8_t>(had), std::memory_order_seq_cst);
  if (trackCheck) trackCheck(pattern, track);
  // The pause begins after the check, so the engine is not held while the check asks its question.
  const int paused = pauseForEdit();
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
  setArrowCursor();
  return 1;
}
