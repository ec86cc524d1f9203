#include "processing/quantize.h"

#include <algorithm>
#include <cstring>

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

// Notes of one channel and pitch pair first in, first out: a note-on closes with the first
// note-off of its channel and pitch that no earlier open note-on takes. Unlike the nested pairing
// of findNoteOff this keeps each note with its own note-off after quantize has moved notes of one
// pitch past each other's note-offs and the track was sorted, so the shifts stored in the pair
// are found again.
bool sameKey(FarPtr a, std::uint8_t channel, std::uint8_t pitch) {
  return (getKind(a) & 0x0F) == channel && getData1(a) == pitch;
}

// The note-off of `noteOn` when `openBefore` note-ons of its key are still open where it stands;
// open = 0 when found, 1 when the chain ended first.
FarPtr noteOffAfter(FarPtr noteOn, int openBefore, int& open) {
  const std::uint8_t channel = getKind(noteOn) & 0x0F;
  const std::uint8_t pitch = getData1(noteOn);
  FarPtr p = noteOn;
  while (!isChainEnd(p)) {
    p = nextEvent(p);
    if (isChainEnd(p) || !isNoteOff(p) || !sameKey(p, channel, pitch)) continue;
    if (openBefore-- == 0) {
      open = 0;
      return p;
    }
  }
  open = 1;
  return p;
}

FarPtr ownNoteOff(FarPtr first, FarPtr noteOn, int& open) {
  const std::uint8_t channel = getKind(noteOn) & 0x0F;
  const std::uint8_t pitch = getData1(noteOn);
  int openBefore = 0;
  for (FarPtr e = firstEventOf(first); e != noteOn && !isChainEnd(e); e = nextEvent(e)) {
    if (!sameKey(e, channel, pitch)) continue;
    if (isNoteOn(e)) ++openBefore;
    else if (isNoteOff(e) && openBefore > 0) --openBefore;
  }
  return noteOffAfter(noteOn, openBefore, open);
}

// Every note-on of the track in chain order with its own note-off, in one pass.
template <class Visit>
void forEachNote(FarPtr first, Visit visit) {
  static std::uint16_t openNotes[16][128];  // program thread only
  std::memset(openNotes, 0, sizeof openNotes);
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    const bool on = isNoteOn(e);
    if (!on && !isNoteOff(e)) continue;
    std::uint16_t& count = openNotes[getKind(e) & 0x0F][getData1(e) & 0x7F];
    if (on) {
      int open = 0;
      const FarPtr off = noteOffAfter(e, count, open);
      visit(e, off, open);
      if (count < 0xFFFF) ++count;
    } else if (count > 0) {
      --count;
    }
  }
}

// Where a shifted note of one key may go so that the notes of its key keep their order (ons
// among ons, offs among offs), which keeps the first-in, first-out pairing after the sort.
struct KeyOrder {
  Tick onMin = 0;
  Tick offMin = 0;
  Tick onMax = MAX_TICK;
  Tick offMax = MAX_TICK;
};

void shiftPair(FarPtr noteOn, FarPtr off, int open, int shift, const KeyOrder& order) {
  const Tick onTime = static_cast<Tick>(getTime(noteOn));
  const Tick offTime = open == 0 ? static_cast<Tick>(getTime(off)) : onTime;
  shift = limitShift(shift, std::min(onTime, offTime), std::max(onTime, offTime));
  const int low = std::max(order.onMin - onTime, open == 0 ? order.offMin - offTime : order.onMin - onTime);
  const int high = std::min(order.onMax - onTime, open == 0 ? order.offMax - offTime : order.onMax - onTime);
  if (low <= high) shift = std::clamp(shift, low, high);
  else shift = 0;  // the neighbours already cross: do not move it further
  const auto offset = static_cast<std::uint8_t>(shift & 0xFF);
  setNoteOnOffset(noteOn, offset);
  setTime(noteOn, static_cast<std::uint32_t>(onTime + shift));
  if (open == 0) {
    setNoteOffOffset(off, offset);
    setTime(off, static_cast<std::uint32_t>(offTime + shift));
  }
}

// The order a single note keeps: between the note-ons of its key before and after it in the chain
// and their note-offs.
KeyOrder neighbourOrder(FarPtr first, FarPtr noteOn) {
  const std::uint8_t channel = getKind(noteOn) & 0x0F;
  const std::uint8_t pitch = getData1(noteOn);
  KeyOrder order;
  FarPtr before = 0;
  for (FarPtr e = firstEventOf(first); e != noteOn && !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e) && sameKey(e, channel, pitch)) before = e;
  FarPtr after = 0;
  for (FarPtr e = nextEvent(noteOn); !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e) && sameKey(e, channel, pitch)) {
      after = e;
      break;
    }
  int open = 0;
  if (before != 0) {
    order.onMin = order.offMin = static_cast<Tick>(getTime(before));
    const FarPtr off = ownNoteOff(first, before, open);
    if (open == 0) order.offMin = static_cast<Tick>(getTime(off));
  }
  if (after != 0) {
    order.onMax = static_cast<Tick>(getTime(after));
    const FarPtr off = ownNoteOff(first, after, open);
    if (open == 0) order.offMax = static_cast<Tick>(getTime(off));
  }
  return order;
}

void unquantizePair(FarPtr noteOn, FarPtr off, int open) {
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

}  // namespace

void setQuantizeHooks(const QuantizeHooks& newHooks) { hooks = newHooks; }
const QuantizeHooks& quantizeHooks() { return hooks; }

void prepareQuantize(int value) {
  if (value < 1) value = 48;
  prepared.value = value;
  prepared.gridStep = static_cast<int>(TICKS_PER_WHOLE) / value;
  prepared.tendencyLimit = 2 * prepared.gridStep / 3;
  prepared.period = value > 8 ? 192 : value >= 5 ? 384 : 768;
  prepared.captures = tableFor(value, preferences().quantizeMode);
}

void shiftNote(FarPtr first, FarPtr noteOn, int shift) {
  int open = 0;
  const FarPtr off = ownNoteOff(first, noteOn, open);
  shiftPair(noteOn, off, open, shift, neighbourOrder(first, noteOn));
}

void quantizeNote(FarPtr first, FarPtr noteOn, int value) {
  if (value < 1) return;
  shiftNote(first, noteOn, quantizeShift(static_cast<Tick>(getTime(noteOn)), value));
}

void unquantizeNote(FarPtr first, FarPtr noteOn) {
  int open = 0;
  const FarPtr off = ownNoteOff(first, noteOn, open);
  unquantizePair(noteOn, off, open);
}

void quantizeTrack(FarPtr first, int value) {
  if (first == 0) return;
  setWaitCursor();
  quantizeTrackPart(first, 0, MAX_TICK + 1, value);
  setArrowCursor();
}

void quantizeTrackPart(FarPtr first, Tick from, Tick to, int value) {
  if (first == 0) return;
  auto inPart = [from, to](FarPtr on) {
    const auto t = static_cast<Tick>(getTime(on));
    return from <= t && t < to;
  };
  forEachNote(first, [&inPart](FarPtr on, FarPtr off, int open) {
    if (inPart(on)) unquantizePair(on, off, open);
  });
  if (value != 0) {
    // In played order, so that the tendency follows the player and each note is placed after the
    // notes of its key before it.
    sortTrack(first);
    static Tick lastOn[16][128], lastOff[16][128];  // program thread only
    for (auto& row : lastOn) std::fill(std::begin(row), std::end(row), -1);
    quantizeTendency = 0;
    prepareQuantize(value);
    forEachNote(first, [value, &inPart](FarPtr on, FarPtr off, int open) {
      const int channel = getKind(on) & 0x0F, pitch = getData1(on) & 0x7F;
      if (inPart(on)) {
        KeyOrder order;
        if (lastOn[channel][pitch] >= 0) {
          order.onMin = lastOn[channel][pitch];
          order.offMin = lastOff[channel][pitch];
        }
        shiftPair(on, off, open, quantizeShift(static_cast<Tick>(getTime(on)), value), order);
      }
      lastOn[channel][pitch] = static_cast<Tick>(getTime(on));
      lastOff[channel][pitch] = open == 0 ? static_cast<Tick>(getTime(off)) : lastOn[channel][pitch];
    });
  }
  sortTrack(first);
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
  if (!(hooks.editorShown && hooks.editorShown() && hooks.takeEditorSnapshot && hooks.takeEditorSnapshot()))
    saveTrackUndo(pattern, track);
  takeTrackOutOfPlayback(pattern, track);
  releaseEditedTrackNotes(pattern, track);
  setWaitCursor();
  forEachNote(record.firstEvent, [](FarPtr on, FarPtr off, int open) {
    clearNoteOnOffset(on);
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
