#include "processing/quantize.h"

#include <algorithm>

#include "model/engine_state.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/message_box.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"

std::int16_t quantizeTendency = 0;

namespace {

constexpr int LAST_BOUND = 32000;
constexpr int OFFSET_MIN = -128;
constexpr int OFFSET_MAX = 127;
constexpr int FULL_STRENGTH = 100;

// {upper bound, grid point} within one period, in rising order.
struct Capture {
  int bound;
  int point;
};
struct CaptureTable {
  const Capture* pairs;
  int count;
};

constexpr Capture T48[] = {{8, 0},     {24, 16},   {40, 32},   {56, 48},   {72, 64},   {88, 80},          {104, 96},
                           {120, 112}, {136, 128}, {152, 144}, {168, 160}, {184, 176}, {LAST_BOUND, 192}};
constexpr Capture T32[] = {{12, 0},   {36, 24},   {60, 48},   {84, 72},        {108, 96},
                           {132, 120}, {156, 144}, {180, 168}, {LAST_BOUND, 192}};
constexpr Capture T24_TIGHT[] = {{16, 0}, {48, 32}, {80, 64}, {112, 96}, {144, 128}, {176, 160}, {LAST_BOUND, 192}};
constexpr Capture T24_SMART[] = {{16, 0},    {40, 32},   {56, 48},   {80, 64},        {112, 96},
                                 {132, 128}, {152, 144}, {176, 160}, {LAST_BOUND, 192}};
constexpr Capture T16_TIGHT[] = {{24, 0}, {72, 48}, {120, 96}, {168, 144}, {LAST_BOUND, 192}};
constexpr Capture T16_SMART[] = {{24, 0}, {56, 48}, {80, 64}, {112, 96}, {136, 128}, {168, 144}, {LAST_BOUND, 192}};
constexpr Capture T12_TIGHT[] = {{32, 0}, {96, 64}, {160, 128}, {LAST_BOUND, 192}};
constexpr Capture T12_SMART[] = {{32, 0}, {80, 64}, {112, 96}, {160, 128}, {LAST_BOUND, 192}};
constexpr Capture T8_TIGHT[] = {{48, 0}, {144, 96}, {240, 192}, {336, 288}, {LAST_BOUND, 384}};
constexpr Capture T8_SMART[] = {{48, 0}, {112, 96}, {160, 128}, {224, 192}, {272, 256}, {336, 288}, {LAST_BOUND, 384}};
constexpr Capture T6_TIGHT[] = {{64, 0}, {192, 128}, {320, 256}, {LAST_BOUND, 384}};
constexpr Capture T6_SMART[] = {{64, 0}, {160, 128}, {224, 192}, {320, 256}, {LAST_BOUND, 384}};
constexpr Capture T4_TIGHT[] = {{96, 0}, {288, 192}, {480, 384}, {672, 576}, {LAST_BOUND, 768}};
constexpr Capture T4_SMART[] = {{96, 0}, {224, 192}, {320, 256}, {448, 384}, {544, 512}, {672, 576}, {LAST_BOUND, 768}};

template <int N>
constexpr CaptureTable table(const Capture (&pairs)[N]) {
  return {pairs, N};
}

CaptureTable tableFor(int value, QuantizeMode mode) {
  const bool smart = mode == QuantizeMode::Smart;
  switch (value) {
    case 4: return smart ? table(T4_SMART) : table(T4_TIGHT);
    case 6: return smart ? table(T6_SMART) : table(T6_TIGHT);
    case 8: return smart ? table(T8_SMART) : table(T8_TIGHT);
    case 12: return smart ? table(T12_SMART) : table(T12_TIGHT);
    case 16: return smart ? table(T16_SMART) : table(T16_TIGHT);
    case 24: return smart ? table(T24_SMART) : table(T24_TIGHT);
    case 32: return table(T32);
    default: return table(T48);
  }
}

struct Prepared {
  int value = 48;
  int gridStep = 16;
  int tendencyLimit = 10;
  int period = 192;
  CaptureTable captures = table(T48);
};
Prepared prepared;

QuantizeHooks hooks;

bool usesTendency(int value) { return value > 8; }

// The song offset of step 2: in song mode outside the parallel pattern, the current entry's
// start relative to the song start.
Tick songOffset() {
  const EngineState& s = engineState();
  if (!s.songMode || s.currentPattern == PARALLEL_PATTERN) return 0;
  return entryStart(std::clamp<int>(s.songPosition, 0, ARRANGEMENT_END)) - entryStart(0);
}

// The last signature event of the signature in force whose time is below `before`, or its first.
FarPtr governingSignature(Tick before) {
  const FarPtr first = engineState().signatureInForce.firstEvent;
  FarPtr found = first;
  if (first == 0) return 0;
  for (FarPtr e = first; !isChainEnd(e) && static_cast<Tick>(getTime(e)) < before; e = nextEvent(e)) found = e;
  return found;
}

// The shift quantizeNote gives a note at tick e (before the limits of shiftNote).
int quantizeShift(Tick e, int value) {
  const Tick f = songOffset();
  const FarPtr signature = governingSignature(e + f);
  const Signature sig = signatureOf(signature);
  const Tick bar = sig.numerator * (TICKS_PER_WHOLE / sig.denominator);
  Tick m = (signature != 0 && !isChainEnd(signature) ? static_cast<Tick>(getTime(signature)) : SONG_START) - f;
  if (bar > 0 && m + bar <= e) m += (e - m) / bar * bar;
  const Tick p = e >= m ? e - m : e;
  const int r = static_cast<int>(p % prepared.period);
  const int h = r / std::max(prepared.gridStep / 2, 1);

  const bool tendency = usesTendency(value);
  const int bias = tendency ? quantizeTendency : 0;
  int point = prepared.captures.pairs[prepared.captures.count - 1].point;
  for (int i = 0; i < prepared.captures.count; ++i) {
    if (prepared.captures.pairs[i].bound + bias > r) {
      point = prepared.captures.pairs[i].point;
      break;
    }
  }
  int t = r - point;
  if (tendency) {
    const int limited = std::clamp(quantizeTendency + t, -prepared.tendencyLimit, prepared.tendencyLimit);
    quantizeTendency = static_cast<std::int16_t>(limited / 2);
  }
  const int strength = songSettings().quantizeStrength;
  if (strength != FULL_STRENGTH) t = t * strength / FULL_STRENGTH;
  const int swing = songSettings().swingFactor;
  if (swing != 0) {
    const int w = swing * 96 / (3 * value);
    const bool triplet = value % 3 == 0;
    if (triplet ? (h % 6 == 3 || h % 6 == 4) : (h % 4 == 1 || h % 4 == 2)) t -= w;
  }
  return -t;
}

// The part of a shift that the offset can hold and that keeps both times in the song.
int limitShift(int shift, Tick earliest, Tick latest) {
  shift = std::clamp(shift, OFFSET_MIN, OFFSET_MAX);
  shift = std::max<int>(shift, -earliest);
  return std::min<int>(shift, static_cast<int>(MAX_TICK) - latest);
}

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

template <class Visit>
void forEachNoteOn(FarPtr first, Visit visit) {
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e)) visit(e);
}

}  // namespace

void setQuantizeHooks(const QuantizeHooks& newHooks) { hooks = newHooks; }

void prepareQuantize(int value) {
  if (value < 1) value = 48;
  prepared.value = value;
  prepared.gridStep = static_cast<int>(TICKS_PER_WHOLE) / value;
  prepared.tendencyLimit = 2 * prepared.gridStep / 3;
  prepared.period = value > 8 ? 192 : value >= 5 ? 384 : 768;
  prepared.captures = tableFor(value, preferences().quantizeMode);
}

void shiftNote(FarPtr noteOn, int shift) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  const Tick onTime = static_cast<Tick>(getTime(noteOn));
  const Tick offTime = open == 0 ? static_cast<Tick>(getTime(off)) : onTime;
  shift = limitShift(shift, std::min(onTime, offTime), std::max(onTime, offTime));
  const auto offset = static_cast<std::uint8_t>(shift & 0xFF);
  setNoteOnOffset(noteOn, offset);
  setTime(noteOn, static_cast<std::uint32_t>(onTime + shift));
  if (open == 0) {
    setNoteOffOffset(off, offset);
    setTime(off, static_cast<std::uint32_t>(offTime + shift));
  }
}

void quantizeNote(FarPtr noteOn, int value) {
  if (value < 1) return;
  shiftNote(noteOn, quantizeShift(static_cast<Tick>(getTime(noteOn)), value));
}

void unquantizeNote(FarPtr noteOn) {
  int open = 0;
  const FarPtr off = findNoteOff(noteOn, open);
  std::uint8_t offset = getNoteOnOffset(noteOn);
  if (open == 0) offset = static_cast<std::uint8_t>(offset | getNoteOffOffset(off));
  const int shift = static_cast<std::int8_t>(offset);
  auto back = [shift](FarPtr slot) {
    const Tick t = static_cast<Tick>(getTime(slot)) - shift;
    setTime(slot, static_cast<std::uint32_t>(std::clamp<Tick>(t, 0, MAX_TICK)));
  };
  if (open == 0) {
    back(off);
    clearNoteOffOffset(off);
  }
  back(noteOn);
  clearNoteOnOffset(noteOn);
}

void quantizeTrack(FarPtr first, int value) {
  if (first == 0) return;
  setWaitCursor();
  forEachNoteOn(first, [](FarPtr on) { unquantizeNote(on); });
  if (value != 0) {
    quantizeTendency = 0;
    prepareQuantize(value);
    forEachNoteOn(first, [value](FarPtr on) { quantizeNote(on, value); });
  }
  sortTrack(first);
  setArrowCursor();
}

Tick snapToGrid(Tick position, int value) {
  if (value < 1) return position;
  quantizeTendency = 0;
  prepareQuantize(value);
  return position + limitShift(quantizeShift(position, value), position, position);
}

void setTrackQuantize(int pattern, int track, int value) {
  if (sharedLoad(&engineState().recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  TrackRecord& record = trackRecord(pattern, track);
  record.quantize = static_cast<std::uint8_t>(value);
  if (!record.hasData) return;
  takeTrackOutOfPlayback(pattern, track);
  quantizeTrack(record.firstEvent, value);
  const int paused = pauseForEdit();
  record.hasData = 1;
  releaseEditedTrackNotes(pattern, track);
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
}

void freezeQuantize(int pattern, int track) {
  if (sharedLoad(&engineState().recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) {
    messageBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok);
    return;
  }
  if (messageBox("Freeze quantize?", BoxIcon::Question, BoxButtons::OkCancel) != BoxAnswer::Ok) return;
  if (hooks.editorShown && hooks.editorShown()) {
    if (hooks.takeEditorSnapshot) hooks.takeEditorSnapshot();
  } else {
    saveTrackUndo(pattern, track);
  }
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  forEachNoteOn(record.firstEvent, [](FarPtr on) {
    clearNoteOnOffset(on);
    int open = 0;
    const FarPtr off = findNoteOff(on, open);
    if (open == 0) clearNoteOffOffset(off);
  });
  const int paused = pauseForEdit();
  record.hasData = 1;
  relocateEditedTrack(pattern, track);
  resumeAfterEdit(paused);
  setArrowCursor();
  record.quantize = 0;
  if (hooks.redrawTrackList) hooks.redrawTrackList();
}
