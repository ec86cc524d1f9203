#include "engine/scheduler.h"

#include <algorithm>
#include <climits>

#include "model/engine_state.h"
#include "engine/output.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/multimedia.h"

namespace {

constexpr Tick PUNCH_IN_EARLY = 23;
constexpr Tick PUNCH_OUT_AFTER = 24;
constexpr std::uint8_t TEMPO_EVENT = 0xF1;
constexpr std::uint8_t SIGNATURE_EVENT = 0xF2;
constexpr std::uint8_t SYSEX_EVENT = 0xF0;
constexpr std::uint8_t MIDI_CLOCK = 0xF8;
constexpr std::uint8_t CONTROLLER = 0xB0;
constexpr std::uint8_t SUSTAIN_PEDAL = 64;
constexpr std::uint8_t CHANNEL_OFF = 16;

int housekeepingCounter = 0;

// The song clock to 1/15625 of its 1/4096 tick ("fine" units): subTickPos and the fraction
// carried until it makes a whole 1/4096 tick, so that the rounding of the step never adds up.
// The last advance: the step that began at fromMs moved the clock from fromFine at `rate` fine
// units a step, so a tick reached in it has its ideal time where the exact clock crossed it.
constexpr std::int64_t FINE = TICK_STEP_FRACTION_ONE;
struct ClockAdvance {
  bool advanced;
  std::uint32_t fromMs;
  std::int64_t fromFine;
  std::int64_t rate;
  std::uint32_t fractionCarried;
};
ClockAdvance lastAdvance;

std::int64_t fineOfTick(Tick t) { return (static_cast<std::int64_t>(t) << SUBTICK_BITS) * FINE; }
std::int64_t clockRate() {
  const EngineState& s = engineState();
  return static_cast<std::int64_t>(sharedLoad(&s.tickStep)) * FINE +
         std::min<std::int64_t>(sharedLoad(&s.tickStepFraction), FINE - 1);
}

// A tempo change at tick t (reached in the last advance) takes effect where the clock crossed t:
// the part of the advance beyond t is run again at the new rate.
void changeRateAtTick(Tick t, std::int64_t oldRate) {
  EngineState& s = engineState();
  ClockAdvance& a = lastAdvance;
  const std::int64_t newRate = clockRate();
  const std::int64_t at = fineOfTick(t);
  const std::int64_t now = static_cast<std::int64_t>(sharedLoad(&s.subTickPos)) * FINE + a.fractionCarried;
  if (!a.advanced || oldRate <= 0 || newRate <= 0 || now <= at || at < a.fromFine) return;
  const std::int64_t moved = at + (now - at) * newRate / oldRate;
  sharedStore(&s.subTickPos, static_cast<std::uint32_t>(moved / FINE));
  a.fractionCarried = static_cast<std::uint32_t>(moved % FINE);
  sharedStore(&s.tickTarget, static_cast<Tick>(sharedLoad(&s.subTickPos) >> SUBTICK_BITS));
  a.fromFine = at - (at - a.fromFine) * newRate / oldRate;
  a.rate = newRate;
}

EngineState& st() { return engineState(); }

ArrangementEntry& entryAtFar(FarPtr entry) { return *reinterpret_cast<ArrangementEntry*>(farToHost(entry)); }
PatternRecord* patternAtFar(FarPtr pattern) {
  return pattern == 0 ? nullptr : reinterpret_cast<PatternRecord*>(farToHost(pattern));
}
int entryIndexOf(FarPtr entry) {
  return static_cast<int>((static_cast<std::int64_t>(entry) - static_cast<std::int64_t>(st().arrangement)) /
                          static_cast<std::int64_t>(sizeof(ArrangementEntry)));
}

// The per-track arrays of the record are not at their natural alignment: read and written
// through the packed record.
Tick layerPosition(int layer, int t) {
  const EngineState& s = st();
  return layer == 0 ? s.trackPosMain[t] : layer == 1 ? s.trackPosParallel[t] : s.trackPosTake[t];
}
void setLayerPosition(int layer, int t, Tick p) {
  EngineState& s = st();
  if (layer == 0) s.trackPosMain[t] = p;
  else if (layer == 1) s.trackPosParallel[t] = p;
  else s.trackPosTake[t] = p;
}

// The program pauses the engine (stopped = 1) and then waits for timerBusy to clear; the timer
// sets timerBusy and then reads stopped. Both sides store and then load, sequentially consistent,
// so at least one sees the other. Clearing stopped (release) publishes what the program wrote
// while the engine stood still, and this load (acquire and more) makes it visible to the pass.
bool isStopped() { return sharedLoad(&st().stopped, std::memory_order_seq_cst) != 0; }
// The program takes a track out of playback by clearing hasData and then waiting for the pass to
// end: the same hand-shake as stopped.
bool hasData(const TrackRecord& track) { return sharedLoad(&track.hasData, std::memory_order_seq_cst) != 0; }
void stopEngineHere() { sharedStore(&st().stopped, std::int16_t{1}); }

// --- Playing one event ---------------------------------------------------------------------

// Sends a channel event of the track being played, transformed by the track's parameters (the
// cur... fields) and the entry's transposition.
void playChannelEvent(FarPtr event, int layer, int track) {
  EngineState& s = st();
  const std::uint8_t kind = getKind(event);
  const std::uint8_t type = kind & 0xF0;
  const int port = s.curPort != 0 ? 1 : 0;

  std::uint8_t status = kind;
  if ((s.curChannel & 0x10) == 0) status = static_cast<std::uint8_t>(type | (s.curChannel & 0x0F));
  const int channel = status & 0x0F;
  if (port == 0) sharedStore(&s.lastStatusA, status);
  else sharedStore(&s.lastStatusB, status);

  int data1 = getData1(event);
  int data2 = getData2(event);
  if (type == 0x80 || type == 0x90 || type == 0xA0) {
    data1 += s.curTranspose;
    const std::uint8_t* noTranspose = port == 0 ? s.noTransposeA : s.noTransposeB;
    if (s.songMode && noTranspose[channel] == 0) data1 += s.entryTranspose;
    data1 = std::clamp(data1, 0, 127);
    s.curNote = static_cast<std::uint8_t>(data1);
  }
  if (type == 0x90 && data2 != 0) {
    if (s.curCompress != 0) data2 = ((data2 - 64) >> std::min<int>(s.curCompress, 7)) + 64;
    data2 = std::clamp(data2 + s.curVelocity, 1, 127);
  }
  if (s.meterLayer) {
    sharedStore(&s.trackActivity[track], std::uint8_t{1});
    sharedStore(&s.trackLevel[track], static_cast<std::uint8_t>(type == 0x90 ? data2 : 128));
  }

  const MixerPort& mixer = s.mixer[port];
  if (mixer.chanMute[channel] != 0) return;
  if (mixer.anySolo != 0 && mixer.chanSolo[channel] == 0) return;

  const auto d1 = static_cast<std::uint8_t>(data1);
  const auto d2 = static_cast<std::uint8_t>(data2);
  const bool sent = sendEcho(port, status, d1, d2);
  // A release the device refused is remembered as still sounding (or held), for the next flush.
  if (type == CONTROLLER && d1 == SUSTAIN_PEDAL && (sent || d2 >= 64)) noteTrackSustain(layer, track, port, channel, d2);
  if (type == 0x80 || type == 0x90) addSoundingNote(trackNoteList(layer, track), port, status, d1, d2, sent);
  if (type == 0x90) sharedStore(&s.chanNoteSeen[port][channel], std::int16_t{1});
}

// --- One layer -----------------------------------------------------------------------------

struct Layer {
  int index;  // 0 main, 1 parallel, 2 take
  FarPtr entry;
  const std::uint8_t* enable;
};

void playLayer(const Layer& layer) {
  EngineState& s = st();
  if (layer.entry == 0) return;
  const ArrangementEntry& entry = entryAtFar(layer.entry);
  PatternRecord* pattern = patternAtFar(entry.pattern);
  if (pattern == nullptr) return;
  const std::int32_t dropMask = entry.dropMask;

  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    TrackRecord& track = pattern->tracks[i];
    Tick p = layerPosition(layer.index, i);
    if (hasData(track)) {
      const bool silent = track.mute != 0 || layer.enable[i] != 1 || ((dropMask >> i) & 1) != 0;
      FarPtr event = track.playEvent;
      while (event != 0) {
        const std::uint8_t kind = getKind(event);
        if (!isEventKind(kind)) break;  // END, or the chain ran out of chunks
        const Tick time = static_cast<Tick>(getTime(event));
        if (time > p) break;
        if (time < p && kind >= 0x90 && kind <= 0xEF) {
          // Late (the cursor jumped past its time): no sound, but note-offs still go out.
          event = nextEvent(event);
          continue;
        }
        if (!silent) {
          s.curVelocity = track.velocity;
          s.curChannel = track.channel;
          s.curTranspose = track.transpose;
          s.curCompress = track.compress;
          s.curPort = track.port;
          s.curTrackIndex = static_cast<std::uint8_t>(i);
          if (kind <= 0xEF) {
            playChannelEvent(event, layer.index, i);
          } else if (kind == SYSEX_EVENT) {
            event = sendSysex(event, track.port, s.meterLayer ? i : -1);
          }
        }
        event = nextEvent(event);
      }
      track.playEvent = event;
      if (p == track.loopEnd) {
        flushNotes(trackNoteList(layer.index, i));
        releaseTrackSustain(layer.index, i, track.port, track.channel);
        track.playEvent = seekTime(track.firstEvent, SONG_START);
        p = SONG_START - 1;
      }
    }
    setLayerPosition(layer.index, i, p + 1);
  }
}

// --- Punch, cycle, arrangement ----------------------------------------------------------------

void punchIn() {
  EngineState& s = st();
  if (s.recArmed) return;  // once per run
  int pattern = s.currentPattern;
  Tick offset = 0;
  if (s.songMode && !s.editParallel) {
    int entry = s.recordEntry;
    if (s.recordByLocator) {
      entry = entryAtPosition(s.leftLocator).entry;
      pattern = entryRecord(std::clamp(entry, 0, ARRANGEMENT_END)).patternNo;
    }
    entry = std::clamp(entry, 0, ARRANGEMENT_END);
    offset = entryRecord(entry - 1).endTick - SONG_START;
  }
  pattern = std::clamp(pattern, 0, PATTERN_COUNT - 1);
  const int trackIndex = std::clamp<int>(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  TrackRecord& track = trackRecord(pattern, trackIndex);
  s.recordPattern = static_cast<std::int16_t>(pattern);
  s.recordOffset = offset;
  if (!hasData(track)) track.channel = CHANNEL_OFF;
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  s.recTrack = static_cast<std::int16_t>(trackIndex);
  s.recTrackMuteSaved = track.mute;
  track.mute = 1;
  flushNotes(trackNoteList(s.editParallel ? 1 : 0, trackIndex));
  s.sysexBytesIn = 0;
  s.sysexStarted = 0;
  s.sysexOpen = 0;
  sharedStore(&s.recording, std::int16_t{1});
  sharedStore(&s.clickRecording, std::uint8_t{1});
  sharedStore(&s.recordingActive, std::uint8_t{1});
  sharedStore(&s.recArmed, std::int16_t{1});
  sharedStore(&s.punchState, std::int16_t{1});
}

void punchOut() {
  EngineState& s = st();
  if (!s.recArmed || !s.recordingActive) return;  // only a punch-in of this run is undone
  sharedStore(&s.recordingActive, std::uint8_t{0});
  sharedStore(&s.clickRecording, std::uint8_t{0});
  const int pattern = std::clamp<int>(s.recordPattern, 0, PATTERN_COUNT - 1);
  const int trackIndex = std::clamp<int>(s.recTrack, 0, TRACKS_PER_PATTERN - 1);
  trackRecord(pattern, trackIndex).mute = s.recTrackMuteSaved;
  sharedStore(&s.punchState, std::int16_t{2});
}

// Stores the take just recorded and re-seeks the takes; false when that stopped the engine.
bool storeTake() {
  EngineState& s = st();
  if (s.takeHasData) {
    if (!terminateChain(s.recWrite)) {
      stopEngineHere();
      s.takeStopped = 1;
      return false;
    }
    const int index = std::min<int>(s.takeIndex, TRACKS_PER_PATTERN - 1);
    TrackRecord& take = trackRecord(TAKE_PATTERN, index);
    take.firstEvent = s.recStart;
    take.playEvent = s.recStart;
    sharedStore(&take.hasData, std::uint8_t{1});
    detachChain();
    s.recWrite = s.recStart;
    s.writeChunk = s.freeFirst;
    s.takeHasData = 0;
    // The program clears the bits it has handled at the same time.
    std::atomic_ref<std::int16_t>(s.takeMask).fetch_or(static_cast<std::int16_t>(1 << index));
    if (s.takeIndex >= 15) {
      stopEngineHere();
      s.takeStopped = 1;
      return false;
    }
    ++s.takeIndex;
  }
  const Tick at = std::max<Tick>(s.leftLocator - s.recordOffset, 0);
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (!hasData(take)) continue;
    take.playEvent = seekTime(take.firstEvent, static_cast<std::uint32_t>(at));
    flushNotes(trackNoteList(2, i));
    s.trackPosTake[i] = at;
  }
  return true;
}

// Restarts the cycle at the left locator when tick t is the right locator; false when that
// stopped the engine.
bool cycleCheck(Tick t) {
  EngineState& s = st();
  const Tick left = s.leftLocator;
  if (t != s.rightLocator) return true;
  if (left <= t && t < left + SHORTEST_CYCLE) return true;

  s.cycleJumped = 1;
  // A drop-in running across the jump recorded two stretches; the take-over needs to know.
  if (s.dropIn >= DROP_IN_STARTED && s.dropIn < DROP_IN_JUMPED_TWICE) ++s.dropIn;
  sharedStore(&s.tickPos, left);
  sharedStore(&s.tickTarget, left);
  sharedStore(&s.subTickPos, static_cast<std::uint32_t>(left) << SUBTICK_BITS);
  SpecialTrack& sig = s.signatureInForce;
  s.tickInBeat = sig.restartTickInBeat;
  s.beatTicks = sig.restartBeatLength;
  s.beatsPerBar = sig.restartBeatsPerBar;
  s.beatIndex = sig.restartBeatIndex;
  sig.cursor = sig.restartCursor;
  if (s.tempoTrackOn) {
    s.tempoTrack.cursor = s.tempoTrack.restartCursor;
    sharedStore(&s.trackTempo, s.tempoTrack.restartTempo);
    setClockTempo(std::max<int>(s.tempoTrack.restartTempo, 1) * 100);
  }

  s.curEntry = s.cycleEntry;
  releaseAllSustain();
  if (s.cycleEntry != 0) {
    const ArrangementEntry& entry = entryAtFar(s.cycleEntry);
    if (PatternRecord* pattern = patternAtFar(entry.pattern)) {
      for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
        flushNotes(trackNoteList(0, i));
        if (hasData(pattern->tracks[i])) pattern->tracks[i].playEvent = s.restartEventMain[i];
        s.trackPosMain[i] = s.restartPosMain[i];
      }
    }
    if (s.songMode) {
      sharedStore(&s.curPatternShown, entry.patternNo);
      sharedStore(&s.entryPattern, static_cast<std::int16_t>(entry.patternNo));
      sharedStore(&s.songPosition, entry.position);
    }
  }
  if (s.songMode && s.parallelEntryRestart != 0) {
    if (PatternRecord* parallel = patternAtFar(entryAtFar(s.parallelEntryRestart).pattern)) {
      for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
        flushNotes(trackNoteList(1, i));
        if (hasData(parallel->tracks[i])) parallel->tracks[i].playEvent = s.restartEventParallel[i];
        s.trackPosParallel[i] = s.restartPosParallel[i];
      }
    }
  }
  if (s.takeRecording) return storeTake();
  return true;
}

// The arrangement's progress at tick t; false when an entry marked stop stopped the engine.
bool arrangementStep(Tick t) {
  EngineState& s = st();
  if (s.curEntry == 0) return true;
  const int index = entryIndexOf(s.curEntry);
  if (index < 0 || index >= ARRANGEMENT_END) {
    s.entryTranspose = entryAtFar(s.curEntry).transpose;
    return true;  // the end entry never hands over
  }
  const ArrangementEntry& current = entryAtFar(s.curEntry);
  s.entryTranspose = current.transpose;
  const FarPtr nextFar = s.curEntry + sizeof(ArrangementEntry);
  const ArrangementEntry& next = entryAtFar(nextFar);
  if (t != current.endTick - next.preStart) return true;

  if (PatternRecord* pattern = patternAtFar(current.pattern)) {
    for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
      const TrackRecord& track = pattern->tracks[i];
      if (!hasData(track)) continue;
      flushNotes(trackNoteList(0, i));
      releaseTrackSustain(0, i, track.port, track.channel);
    }
  }
  s.curEntry = nextFar;
  if (next.stop) {
    stopEngineHere();
    sharedStore(&s.reqAllNotesOff, std::uint8_t{1});
    sharedStore(&s.songStopReached, std::uint8_t{1});
    sharedStore(&s.curPatternShown, next.patternNo);
    sharedStore(&s.songPosition, next.position);
    return false;
  }
  sharedStore(&s.curPatternShown, next.patternNo);
  sharedStore(&s.entryPattern, static_cast<std::int16_t>(next.patternNo));
  sharedStore(&s.songPosition, next.position);
  s.entryTranspose = next.transpose;
  if (PatternRecord* pattern = patternAtFar(next.pattern)) {
    for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
      TrackRecord& track = pattern->tracks[i];
      if (!hasData(track)) continue;
      const Tick p = std::max<Tick>(SONG_START - next.preStart - track.delay, 0);
      track.playEvent = seekTime(track.firstEvent, static_cast<std::uint32_t>(p));
      s.trackPosMain[i] = p;
    }
  }
  return true;
}

// --- Tempo, signature, metronome ------------------------------------------------------------

void tempoTrackStep(Tick t) {
  EngineState& s = st();
  FarPtr cursor = s.tempoTrack.cursor;
  const std::int64_t oldRate = clockRate();
  bool changed = false;
  while (cursor != 0 && getKind(cursor) == TEMPO_EVENT && static_cast<Tick>(getTime(cursor)) == t) {
    changed = true;
    const int tempo = getByte0(cursor);
    sharedStore(&s.trackTempo, static_cast<std::int16_t>(tempo));
    // A tempo of 0 (only in a damaged song) would stop the clock for good.
    setClockTempo(std::max(tempo, 1) * 100);
    cursor = nextEvent(cursor);
  }
  s.tempoTrack.cursor = cursor;
  if (changed) changeRateAtTick(t, oldRate);
}

void signatureTrackStep(Tick t) {
  EngineState& s = st();
  const FarPtr cursor = s.signatureInForce.cursor;
  if (cursor == 0 || getKind(cursor) != SIGNATURE_EVENT || static_cast<Tick>(getTime(cursor)) != t) return;
  int numerator = getData1(cursor);
  int denominator = getData2(cursor);
  if (numerator < 1 || denominator < 1 || denominator > TICKS_PER_WHOLE) numerator = denominator = 4;
  s.beatTicks = static_cast<std::int16_t>(TICKS_PER_WHOLE / denominator);
  s.beatsPerBar = static_cast<std::int16_t>(numerator);
  s.beatIndex = 0;
  s.tickInBeat = 0;
  s.signatureInForce.cursor = nextEvent(cursor);
}

void metronome() {
  EngineState& s = st();
  if (s.tickInBeat == 0 && (sharedLoad(&s.clickRecording) || s.clickPlaying) && s.clickOn) {
    const int velocity = s.beatIndex == 0 ? s.clickVelocity : std::max(s.clickVelocity - 40, 1);
    const auto status = static_cast<std::uint8_t>(0x90 | (s.clickChannel & 0x0F));
    sendEcho(s.clickPort, status, s.clickNote & 0x7F, static_cast<std::uint8_t>(velocity & 0x7F));
    sendEcho(s.clickPort, status, s.clickNote & 0x7F, 0);
  }
  if (++s.tickInBeat >= s.beatTicks) {
    s.tickInBeat = 0;
    if (++s.beatIndex >= s.beatsPerBar) s.beatIndex = 0;
  }
}

}  // namespace

void processTick() {
  EngineState& s = st();
  Tick t = sharedLoad(&s.tickPos);
  parseQueuedInput();

  if (s.punch) {
    if (s.leftLocator - PUNCH_IN_EARLY <= t && t <= s.leftLocator) punchIn();
    if (t > s.leftLocator + PUNCH_OUT_AFTER && t == s.rightLocator) punchOut();
  }
  if (s.cycle & 0xFF) {
    if (!cycleCheck(t)) return;
    t = sharedLoad(&s.tickPos);  // the left locator after a jump
  }
  if (s.tempoTrackOn) tempoTrackStep(t);
  if (s.signatureTrackOn) signatureTrackStep(t);

  s.entryTranspose = 0;
  if (s.songMode && !arrangementStep(t)) return;

  if (s.clockOut && t % CLOCK_TICKS == 0 && s.clockDelay == 0) sendPlain(0, MIDI_CLOCK, 0, 0);

  const bool editParallel = s.editParallel == 1;
  s.meterLayer = editParallel ? 0 : 1;
  playLayer({0, s.curEntry, s.playEnableMain});
  if (s.songMode) {
    s.entryTranspose = 0;
    s.meterLayer = editParallel ? 1 : 0;
    playLayer({1, s.parallelEntry, s.playEnableParallel});
  }
  if (s.takeRecording) {
    s.entryTranspose = 0;
    s.meterLayer = 0;
    playLayer({2, s.takeEntry, s.playEnableTake});
  }

  metronome();
  parseQueuedInput();

  sharedStore(&s.tickPos, t + 1);
  if (s.clockDelay != 0) s.clockDelay = s.clockDelay - 1;
  if (s.extTickBudget > SCHAR_MIN) s.extTickBudget = static_cast<std::int8_t>(s.extTickBudget - 1);
}

MidiTime idealTimeOfTick(Tick t, std::uint32_t stepMs) {
  const ClockAdvance& a = lastAdvance;
  if (a.advanced && a.fromMs + ENGINE_STEP_MS == stepMs && a.rate > 0) {
    const std::int64_t into = fineOfTick(t) - a.fromFine;
    if (into > 0 && into <= a.rate) {
      // into / rate of a step, in 2^-32 ms: into < 2^28 and 2 << 32 = 2^33 keep it in 64 bits.
      const auto fraction = static_cast<std::uint64_t>(
          (static_cast<unsigned __int128>(into) * (std::uint64_t{ENGINE_STEP_MS} << 32)) / static_cast<std::uint64_t>(a.rate));
      return midiTimeOfMs(a.fromMs) + fraction;
    }
  }
  // Reached otherwise (the first tick after a start, a locate or a jump): now.
  return midiTimeOfMs(stepMs);
}

void runEngineStep() {
  EngineState& s = st();
  const auto stepMs = static_cast<std::uint32_t>(s.engineClockMs);
  const SendWhen outside = setSendTiming({SendTiming::behindPlayback, 0});
  while (!isStopped() &&
         static_cast<std::uint32_t>(sharedLoad(&s.tickTarget)) >= static_cast<std::uint32_t>(sharedLoad(&s.tickPos))) {
    setSendTiming({SendTiming::stamped, idealTimeOfTick(sharedLoad(&s.tickPos), stepMs)});
    processTick();
  }
  setSendTiming({SendTiming::behindPlayback, 0});

  parseQueuedInput();
  if (++housekeepingCounter >= HOUSEKEEPING_EVERY_STEPS) {
    outputHousekeeping();
    singleMessageService();
    housekeepingCounter = 0;
  }

  const bool advance = !isStopped() && (!s.extSync || s.extTickBudget > 0);
  lastAdvance.advanced = advance;
  if (advance) {
    // The exact step is tickStep and a fraction; the fraction is carried, so that the clock's
    // rounding never adds up.
    const std::uint32_t from = sharedLoad(&s.subTickPos);
    lastAdvance.fromMs = stepMs;
    lastAdvance.fromFine = static_cast<std::int64_t>(from) * FINE + lastAdvance.fractionCarried;
    lastAdvance.rate = clockRate();
    std::uint32_t step = sharedLoad(&s.tickStep);
    lastAdvance.fractionCarried += std::min<std::uint32_t>(sharedLoad(&s.tickStepFraction), TICK_STEP_FRACTION_ONE - 1);
    if (lastAdvance.fractionCarried >= TICK_STEP_FRACTION_ONE) {
      lastAdvance.fractionCarried -= TICK_STEP_FRACTION_ONE;
      ++step;
    }
    const std::uint32_t clock = from + step;
    sharedStore(&s.subTickPos, clock);
    const Tick target = static_cast<Tick>(clock >> SUBTICK_BITS);
    sharedStore(&s.tickTarget, target);
    if (target >= MAX_POSITION) {
      sharedStore(&s.maxLengthReached, std::uint8_t{1});
      stopEngineHere();
    }
  }
  sharedStore(&s.engineClockMs, s.engineClockMs + static_cast<std::int32_t>(ENGINE_STEP_MS));
  setSendTiming(outside);
}

void runTimerPass() {
  EngineState& s = st();
  parseQueuedInput();
  const SendWhen outside = setSendTiming({SendTiming::behindPlayback, 0});
  if (sharedLoad(&s.chaseRequest, std::memory_order_acquire)) {
    sendChase();
    sharedStore(&s.chaseRequest, std::uint8_t{0}, std::memory_order_release);
  }
  setSendTiming(outside);
  // A step runs once the millisecond clock has reached its start, so that the ticks due by then
  // leave at once rather than a clock reading later.
  while (static_cast<std::int32_t>(systemMilliseconds() - static_cast<std::uint32_t>(sharedLoad(&s.engineClockMs))) >= 0)
    runEngineStep();
}

void resetScheduler() {
  housekeepingCounter = 0;
  lastAdvance = {};
}
