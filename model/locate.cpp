#include "model/locate.h"

#include <algorithm>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"

namespace {

ChaseFunction chaseFunction = nullptr;

// Indexes from the record address records; a damaged song must not send them past their tables.
int validPattern(int pattern) { return std::clamp(pattern, 0, PATTERN_COUNT - 1); }
int validEntry(int entry) { return std::clamp(entry, 0, ARRANGEMENT_END); }

void pointEntriesAtPatterns() {
  for (int i = 0; i <= ARRANGEMENT_END; ++i) {
    ArrangementEntry& e = entryRecord(i);
    e.pattern = trackAt(validPattern(e.patternNo), 0);
  }
}

// Positions one track at layer position x: its counter is x, and for a track with data the
// cursor is the first event at or after x - delay folded into its loop, the counter the folded
// position.
struct TrackPlace {
  Tick position;
  FarPtr cursor;  // 0 for a track without data: its cursor is left alone
};

TrackPlace placeTrack(const TrackRecord& track, Tick x) {
  if (!track.hasData) return {x, 0};
  Tick p = x - track.delay;
  const FarPtr cursor = loopedSeek(track.firstEvent, p, track.loopEnd);
  return {p, cursor};
}

// The per-track arrays of the state record are not at their natural alignment: they are written
// through the packed record, element by element, never through a plain pointer.
void setTrackPos(PlayLayer layer, int t, Tick v) {
  EngineState& s = engineState();
  if (layer == LAYER_MAIN) s.trackPosMain[t] = v;
  else s.trackPosParallel[t] = v;
}

void setRestart(PlayLayer layer, int t, const TrackPlace& place) {
  EngineState& s = engineState();
  if (layer == LAYER_MAIN) {
    s.restartPosMain[t] = place.position;
    if (place.cursor) s.restartEventMain[t] = place.cursor;
  } else {
    s.restartPosParallel[t] = place.position;
    if (place.cursor) s.restartEventParallel[t] = place.cursor;
  }
}

void positionLayer(PlayLayer layer, int pattern, Tick x) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    TrackRecord& track = trackRecord(pattern, t);
    const TrackPlace place = placeTrack(track, x);
    setTrackPos(layer, t, place.position);
    if (place.cursor) track.playEvent = place.cursor;
  }
}

void positionRestart(PlayLayer layer, int pattern, Tick x) {
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) setRestart(layer, t, placeTrack(trackRecord(pattern, t), x));
}

// The metronome's state at a position and the next signature change to apply.
struct SignatureState {
  FarPtr cursor;
  std::int16_t beatTicks;
  std::int16_t beatsPerBar;
  std::int16_t beatIndex;
  std::int16_t tickInBeat;
};

SignatureState signatureStateAt(Tick a) {
  const FarPtr at = signatureAt(a);
  const Signature sig = signatureOf(at);
  const bool isChange = at != 0 && !isChainEnd(at);
  const Tick changeTime = isChange ? static_cast<Tick>(getTime(at)) : SONG_START;
  const Tick beat = sig.beatLength();
  const Tick bar = sig.numerator * beat;
  Tick m = a - changeTime;
  if (m < 0) m = bar + m % bar;
  SignatureState st;
  st.cursor = isChange ? nextEvent(at) : at;
  st.beatTicks = static_cast<std::int16_t>(beat);
  st.beatsPerBar = static_cast<std::int16_t>(sig.numerator);
  st.beatIndex = static_cast<std::int16_t>((m / beat) % sig.numerator);
  st.tickInBeat = static_cast<std::int16_t>(((a - changeTime) % beat + beat) % beat);
  return st;
}

// What plays at a: the main layer's entry, pattern and pattern position. In song mode the
// entries are first pointed at their patterns.
struct MainLayerAt {
  int entry;
  int pattern;
  Tick position;
};

MainLayerAt mainLayerAt(Tick a) {
  const EngineState& s = engineState();
  if (!s.songMode) return {validEntry(s.songPosition), validPattern(s.currentPattern), a};
  pointEntriesAtPatterns();
  const EntryPosition at = entryAtPosition(a);
  return {at.entry, validPattern(entryRecord(at.entry).patternNo), at.patternPosition};
}

// The pattern the main layer plays: the pattern of the entry playing.
int mainLayerPattern() {
  const EngineState& s = engineState();
  if (s.curEntry == 0) return validPattern(s.currentPattern);
  const std::int64_t offset = static_cast<std::int64_t>(entryRecord(entryIndex(s.curEntry)).pattern) -
                              static_cast<std::int64_t>(s.trackTable);
  if (offset < 0 || offset % static_cast<std::int64_t>(sizeof(PatternRecord)) != 0) return validPattern(s.currentPattern);
  return validPattern(static_cast<int>(offset / static_cast<std::int64_t>(sizeof(PatternRecord))));
}

}  // namespace

EntryPosition entryAtPosition(Tick position) {
  int i = 0;
  while (i < ARRANGEMENT_END && entryRecord(i).endTick <= position) ++i;
  int d = i;
  if (i < ARRANGEMENT_END && entryRecord(i).endTick - position < entryRecord(i + 1).preStart) d = i + 1;
  const Tick inPattern = d >= 1 ? position - entryRecord(d - 1).endTick + SONG_START : position;
  return {d, inPattern};
}

void setChaseFunction(ChaseFunction compute) { chaseFunction = compute; }

namespace {

enum class NotesSounding { perhaps, unlessStartedFromOutside };

void moveEngineTo(Tick position, NotesSounding sounding) {
  EngineState& s = engineState();
  const int paused = pauseForEdit();
  const std::uint8_t recordingWasActive = sharedLoad(&s.recordingActive);
  if (recordingWasActive) sharedStore(&s.recordingActive, std::uint8_t{0});
  // The engine raises these before it runs from outside; only the program's poll takes them.
  if (sounding == NotesSounding::perhaps || sharedLoad(&s.extStarted) != 0 || sharedLoad(&s.extContinued) != 0)
    requestAllNotesOff();

  const Tick a = std::clamp<Tick>(position, 0, MAX_POSITION);
  const MainLayerAt main = mainLayerAt(a);
  if (s.songMode) positionLayer(LAYER_PARALLEL, PARALLEL_PATTERN, a);
  positionLayer(LAYER_MAIN, main.pattern, main.position);

  if (s.tempoTrackOn) {
    const TempoAt tempo = tempoAt(a);
    s.tempoTrack.cursor = tempo.cursor;
    sharedStore(&s.trackTempo, static_cast<std::int16_t>(tempo.tempo));
    setClockTempo(tempo.tempo * 100);
  }
  const SignatureState sig = signatureStateAt(a);
  s.signatureInForce.cursor = sig.cursor;
  s.beatTicks = sig.beatTicks;
  s.beatsPerBar = sig.beatsPerBar;
  s.beatIndex = sig.beatIndex;
  s.tickInBeat = sig.tickInBeat;

  // In pattern mode this makes the entry at songPosition carry the current pattern, so that its
  // dropMask still applies.
  entryRecord(main.entry).pattern = trackAt(main.pattern, 0);
  s.curEntry = entryAt(main.entry);
  sharedStore(&s.subTickPos, static_cast<std::uint32_t>(a) << 12);
  sharedStore(&s.tickTarget, a);
  sharedStore(&s.tickPos, a);
  sharedStore(&s.songPosition, static_cast<std::uint8_t>(main.entry));
  sharedStore(&s.entryPattern, static_cast<std::int16_t>(main.pattern));
  sharedStore(&s.curPatternShown, static_cast<std::uint8_t>(main.pattern));

  if (preferences().chaseEvents && chaseFunction) {
    chaseFunction(a, main.entry, main.pattern);
    requestChase();
  }
  if (s.cycle & 0xFF) prepareCycle();

  // Recording comes back before the engine runs again, so that no tick passes unrecorded.
  if (recordingWasActive) sharedStore(&s.recordingActive, recordingWasActive);
  resumeAfterEdit(paused);
}

}  // namespace

void locate(Tick position) { moveEngineTo(position, NotesSounding::perhaps); }

void locateAtStart(Tick position) { moveEngineTo(position, NotesSounding::unlessStartedFromOutside); }

void prepareCycle() {
  EngineState& s = engineState();
  EnginePauseScope pause;
  const Tick left = std::clamp<Tick>(s.leftLocator, 0, MAX_POSITION);
  const MainLayerAt main = mainLayerAt(left);
  if (s.songMode) positionRestart(LAYER_PARALLEL, PARALLEL_PATTERN, left);
  positionRestart(LAYER_MAIN, main.pattern, main.position);
  if (s.tempoTrackOn) {
    const TempoAt tempo = tempoAt(left);
    s.tempoTrack.restartCursor = tempo.cursor;
    s.tempoTrack.restartTempo = static_cast<std::int16_t>(tempo.tempo);
  }
  const SignatureState sig = signatureStateAt(left);
  s.signatureInForce.restartCursor = sig.cursor;
  s.signatureInForce.restartBeatLength = sig.beatTicks;
  s.signatureInForce.restartBeatsPerBar = sig.beatsPerBar;
  s.signatureInForce.restartBeatIndex = sig.beatIndex;
  s.signatureInForce.restartTickInBeat = sig.tickInBeat;
  s.cycleEntry = entryAt(main.entry);
}

int playingPattern() { return mainLayerPattern(); }

void relocateTrack(int track, PlayLayer layer) {
  if (track < 0 || track >= TRACKS_PER_PATTERN || layer == LAYER_TAKE) return;
  EngineState& s = engineState();
  EnginePauseScope pause;
  const bool mainLayer = layer == LAYER_MAIN;
  const int pattern = mainLayer ? mainLayerPattern() : PARALLEL_PATTERN;
  TrackRecord& record = trackRecord(pattern, track);
  Tick position = sharedLoad(&s.tickPos);
  if (mainLayer && s.songMode && s.curEntry != 0) position = position - entryStart(entryIndex(s.curEntry)) + SONG_START;
  const TrackPlace place = placeTrack(record, position);
  setTrackPos(layer, track, place.position);
  if (place.cursor) record.playEvent = place.cursor;

  if (!(s.cycle & 0xFF)) return;
  const Tick left = std::clamp<Tick>(s.leftLocator, 0, MAX_POSITION);
  Tick restartAt = left;
  if (mainLayer && s.songMode) {
    const EntryPosition at = entryAtPosition(left);
    if (validPattern(entryRecord(at.entry).patternNo) != pattern) return;  // the cycle restarts in another pattern
    restartAt = at.patternPosition;
  }
  setRestart(layer, track, placeTrack(record, restartAt));
}

Tick startPosition(bool forPlay) {
  const EngineState& s = engineState();
  if (forPlay && (s.cycle & 0xFF)) return s.leftLocator;
  if (!s.songMode) return SONG_START;
  const int entry = validEntry(s.songPosition);
  const Tick start = entryStart(entry);
  Tick lead = entryRecord(entry).preStart;
  if (lead > 0) {
    const Tick bar = signatureOf(signatureAt(start - 1)).barLength();
    lead = (lead + bar - 1) / bar * bar;
  }
  return std::max<Tick>(start - lead, 0);
}
