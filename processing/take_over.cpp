#include "processing/take_over.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "model/engine_state.h"
#include "model/chain_edit.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/free_chain.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/track_transforms.h"
#include "platform/windowing/message_box.h"
#include "processing/filter_track.h"
#include "processing/quantize.h"
#include "processing/recording.h"
#include "processing/track_playback.h"
#include "processing/track_undo.h"

namespace {

constexpr int MERGE_TRACK = 23;        // of the take pattern: a recording into a track with data
constexpr int LAST_TAKE_TRACK = 22;
constexpr int CLOSE_NOTES_RESERVE = 3;  // closing notes leaves more than this many chunks free
constexpr int TAKE_MERGE_RESERVE = 10;
constexpr std::uint8_t CHANNEL_OFF = 16;
constexpr std::uint8_t CLOSING_VELOCITY = 64;
constexpr auto INPUT_PASS_WAIT = std::chrono::milliseconds(200);

constexpr char RECORDED_NAME[] = " recorded ";
constexpr char MIXER_NAME[] = "mixer data";
constexpr const char* NO_MEMORY_LEFT = "No memory left! Increase the requested memory\namount with MIDI/Memory Setup.";
constexpr const char* NOT_ENOUGH_MEMORY =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";
constexpr const char* SYSEX_INCOMPLETE = "SYS EX message incomplete!\nRecording will not be stored!";

EngineState& st() { return engineState(); }

// The messages of one take-over, shown once the engine runs again.
struct Report {
  const char* errors[3] = {};
  int count = 0;
  char kept[96] = {};  // where a recording that could not be merged was kept
  void add(const char* text) {
    if (count < 3) errors[count++] = text;
  }
};

// The punch or drop-in range, in the record pattern's time: [start, end), and a second piece
// [extraStart, extraEnd) when a drop-in ran across a cycle jump; notes still held are closed at
// closeAt, where recording ended.
struct Range {
  bool active = false;
  Tick start = 0;
  Tick end = 0;
  Tick extraStart = 0;
  Tick extraEnd = 0;
  Tick closeAt = 0;
};

// After recordingActive was cleared, an input pass that began before may still be storing. The
// input callback sets inputBusy and then reads recordingActive; this side stores and then loads,
// both sequentially consistent, so at least one of them sees the other.
void waitForInputPass() {
  const auto giveUp = std::chrono::steady_clock::now() + INPUT_PASS_WAIT;
  while (sharedLoad(&st().inputBusy, std::memory_order_seq_cst) != 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
}

int chunksFrom(FarPtr first) {
  int n = 0;
  for (FarPtr chunk = first - FIRST_EVENT_OFFSET; chunk != 0; chunk = getLink(chunk + LINK_NEXT_OFFSET)) ++n;
  return n;
}

// The takes were cut off the free chain by the engine without being counted: count them into
// their tracks now, so that freeChunks is exact for everything below.
void countTakes() {
  EngineState& s = st();
  for (int i = 0; i <= LAST_TAKE_TRACK; ++i) {
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (!take.hasData || take.firstEvent == 0) continue;
    const int n = chunksFrom(take.firstEvent);
    s.freeChunks -= n - take.chunkCount;
    take.chunkCount = static_cast<std::int16_t>(n);
  }
}

void releaseTakes() {
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i)
    if (trackRecord(TAKE_PATTERN, i).hasData) releaseTrack(TAKE_PATTERN, i);
}

Range recordedRange() {
  const EngineState& s = st();
  Range range;
  const Tick now = sharedLoad(&s.tickPos);
  if (s.recArmed) {
    const Tick left = s.leftLocator;
    const Tick right = s.rightLocator;
    range = {true, left, (left <= now && now <= right) || left > right ? now : right};
  } else if (s.dropIn == DROP_IN_STARTED) {
    range = {true, s.dropInPos, now};
  } else if (s.dropIn != 0) {
    // The cycle jumped back while dropped in: recorded were the drop-in point to the right
    // locator and the left locator to now, or the whole cycle after a second jump.
    const Tick left = s.leftLocator, right = s.rightLocator, from = s.dropInPos;
    const Tick until = s.dropIn == DROP_IN_STARTED + 1 ? now : right;
    if (until < from) {
      range = {true, left, until, from, right};
    } else {
      range = {true, std::min(left, from), std::max(right, until)};
    }
  }
  range.closeAt = s.dropIn > DROP_IN_STARTED ? now : range.end;
  range.start -= s.recordOffset;
  range.end -= s.recordOffset;
  range.extraStart -= s.recordOffset;
  range.extraEnd -= s.recordOffset;
  range.closeAt -= s.recordOffset;
  return range;
}

FarPtr firstEventOf(FarPtr first) {
  if (isChainEnd(first) || isEventKind(getKind(first))) return first;
  return nextEvent(first);
}

// Clears both pieces of a range in the old track; 0 when the free chain could not take it.
int clearRange(int pattern, int track, const Range& range) {
  int cleared = clearTrackRange(pattern, track, range.start, range.end);
  if (range.extraStart < range.extraEnd)
    cleared = clearTrackRange(pattern, track, range.extraStart, range.extraEnd) && cleared;
  return cleared;
}

// Every note-on still sounding at the range end gets a note-off right behind it at end - 1,
// while more than the reserve of chunks is free; then the track is sorted.
void closeSoundingNotes(int pattern, int track, Tick end) {
  EngineState& s = st();
  TrackRecord& record = trackRecord(pattern, track);
  for (FarPtr e = firstEventOf(record.firstEvent); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    int open = 0;
    findNoteOff(e, open);
    if (open == 0) continue;
    if (s.freeChunks <= CLOSE_NOTES_RESERVE) break;
    const FarPtr at = nextSlot(e);
    const int took = insertSlot(at);
    if (took < 0) break;
    if (took == 1) {
      --s.freeChunks;
      ++record.chunkCount;
    }
    const Tick time = std::max<Tick>(end - 1, static_cast<Tick>(getTime(e)));
    std::uint8_t* slot = farToHost(at);
    slot[0] = getData1(e);
    slot[1] = CLOSING_VELOCITY;
    slot[2] = slot[3] = slot[4] = 0;
    slot[5] = static_cast<std::uint8_t>(getKind(e) - 0x10);
    setTime(at, static_cast<std::uint32_t>(time));
  }
  sortTrack(record.firstEvent);
}

// Events played less than PULL_IN_TICKS before `at` start on it; a moved note keeps its length.
void pullIn(FarPtr first, Tick at) {
  for (FarPtr e = firstEventOf(first); !isChainEnd(e); e = nextEvent(e)) {
    const Tick t = static_cast<Tick>(getTime(e));
    if (t <= at - PULL_IN_TICKS || t >= at) continue;
    if (isNoteOn(e)) {
      int open = 0;
      const FarPtr off = findNoteOff(e, open);
      if (open == 0) setTime(off, static_cast<std::uint32_t>(std::min<Tick>(getTime(off) + (at - t), MAX_TICK)));
    }
    setTime(e, static_cast<std::uint32_t>(at));
  }
}

// Merges every unmuted take (and the recording waiting in track 23) into (a, b), each through a
// new chain (equal times: the take first); 0 when the free chain ran out on the way.
int mergeTakes(int a, int b) {
  EngineState& s = st();
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (!take.hasData || take.mute) continue;
    sortTrack(take.firstEvent);
    TrackRecord& into = trackRecord(a, b);
    const FarPtr other = into.hasData ? into.firstEvent : endSentinel();
    FarPtr writePos = beginChain();
    const FarPtr merged = writePos;
    if (!mergeChains(take.firstEvent, other, writePos)) return 0;
    const FarPtr lastChunk = s.writeChunk;
    detachChain();
    char name[sizeof into.name];
    std::memcpy(name, into.name, sizeof name);
    releaseTrack(a, b);
    into.firstEvent = merged;
    into.playEvent = merged;
    into.hasData = 1;
    countChain(lastChunk, a, b);
    std::memcpy(into.name, name, sizeof name);
    relocateEditedTrack(a, b);
    releaseTrack(TAKE_PATTERN, i);
  }
  return 1;
}

void setName(TrackRecord& record, const char* name) {
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name - 1));
}

bool takesHoldData();

// The takes (and a recording waiting in track 23) that could not be merged go into free tracks
// of pattern a with the record track's parameters, named " recorded "; muted takes are dropped
// as in a merge. Only pointers move: no memory is needed.
void keepTakesApart(int a, int b, Report& report) {
  const TrackRecord& record = trackRecord(a, b);
  int firstKept = -1, keptCount = 0, free = 0;
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (!take.hasData || take.mute) continue;
    while (free < TRACKS_PER_PATTERN && (free == b || trackRecord(a, free).hasData)) ++free;
    if (free == TRACKS_PER_PATTERN) break;
    TrackRecord& into = trackRecord(a, free);
    into = record;
    into.firstEvent = into.playEvent = take.firstEvent;
    into.chunkCount = take.chunkCount;
    into.hasData = 1;
    into.mute = 0;
    setName(into, RECORDED_NAME);
    take.hasData = 0;
    take.firstEvent = take.playEvent = 0;
    take.chunkCount = 0;
    relocateEditedTrack(a, free);
    if (firstKept < 0) firstKept = free;
    ++keptCount;
  }
  if (keptCount == 0 || takesHoldData()) report.add(NO_MEMORY_LEFT);  // some had no track to go to
  if (keptCount == 1)
    std::snprintf(report.kept, sizeof report.kept, "No memory left to merge the recording!\nIt is kept in track %d.",
                  firstKept + 1);
  else if (keptCount > 1)
    std::snprintf(report.kept, sizeof report.kept,
                  "No memory left to merge the recording!\nIt is kept in %d free tracks from track %d on.", keptCount,
                  firstKept + 1);
}

bool takesHoldData() {
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i)
    if (trackRecord(TAKE_PATTERN, i).hasData) return true;
  return false;
}

int takeChunks() {
  int n = 0;
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    const TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    if (take.hasData) n += take.chunkCount;
  }
  return n;
}


// Step 4: something was recorded into (a, b). False when the recording was refused.
bool takeOverChain(int a, int b, const Range& range, Report& report) {
  EngineState& s = st();
  sharedStore(&s.currentPattern, static_cast<std::int16_t>(a));
  sharedStore(&s.curPatternShown, static_cast<std::uint8_t>(a));
  if (s.sysexOpen != 0) {
    report.add(SYSEX_INCOMPLETE);
    return false;
  }
  if (!terminateChain(s.recWrite) || getLink(s.writeChunk + LINK_NEXT_OFFSET) == 0) {
    report.add(NO_MEMORY_LEFT);
    return false;
  }
  const FarPtr recorded = s.recStart;
  const FarPtr lastChunk = s.writeChunk;
  detachChain();

  TrackRecord& record = trackRecord(a, b);
  const bool merging = record.hasData != 0;
  const int destPattern = merging ? TAKE_PATTERN : a;
  const int destTrack = merging ? MERGE_TRACK : b;
  if (merging && trackRecord(TAKE_PATTERN, MERGE_TRACK).hasData) releaseTrack(TAKE_PATTERN, MERGE_TRACK);
  TrackRecord& dest = trackRecord(destPattern, destTrack);
  countChain(lastChunk, destPattern, destTrack);
  if (merging) saveTrackUndo(a, b);
  dest.firstEvent = recorded;
  dest.playEvent = recorded;
  dest.hasData = 1;

  if (range.active) {
    if (merging && !clearRange(a, b, range)) report.add(NOT_ENOUGH_MEMORY);
    closeSoundingNotes(destPattern, destTrack, range.closeAt);
  }
  if (record.quantize != 0) quantizeTrack(dest.firstEvent, record.quantize);
  if (!s.takeRecording) pullIn(dest.firstEvent, range.active ? range.start : SONG_START);
  s.punch = 0;
  sortTrack(dest.firstEvent);

  if (s.takeRecording && record.channel != CHANNEL_OFF) {
    for (int i = 0; i <= LAST_TAKE_TRACK; ++i) {
      const TrackRecord& take = trackRecord(TAKE_PATTERN, i);
      if (take.hasData) applyChannel(take.firstEvent, record.channel);
    }
    applyChannel(dest.firstEvent, record.channel);
  }
  // Without takes (and no recording waiting in track 23) there is nothing to merge or to check.
  // The merged chain holds the record track's events and every take's: what does not fit stays
  // in tracks of its own.
  if (takesHoldData()) {
    const int need = takeChunks() + (record.hasData ? record.chunkCount : 0) + TAKE_MERGE_RESERVE;
    if (need >= s.freeChunks || !mergeTakes(a, b)) keepTakesApart(a, b, report);
  }
  if (!merging) {
    const RecordingHooks& hooks = recordingHooks();
    setName(record, hooks.mixerShown && hooks.mixerShown() ? MIXER_NAME : RECORDED_NAME);
  }
  // Located last: quantize and the sorts above move the slots a cursor would point at.
  relocateEditedTrack(a, b);
  if (recordingHooks().redrawTrackRow) recordingHooks().redrawTrackRow(a, b);
  return true;
}

}  // namespace

int clearTrackRange(int pattern, int track, Tick start, Tick end) {
  TrackRecord& record = trackRecord(pattern, track);
  if (!record.hasData) return 1;
  EnginePauseScope pause;
  bool moved = false;
  for (FarPtr e = firstEventOf(record.firstEvent); !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e) || static_cast<Tick>(getTime(e)) >= start) continue;
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    if (open != 0 || static_cast<Tick>(getTime(off)) < start) continue;
    setTime(off, static_cast<std::uint32_t>(std::max<Tick>(start - 1, 0)));
    moved = true;
  }
  if (moved) sortTrack(record.firstEvent);
  EventCondition condition;
  condition.deleteMode = DELETE_EVENTS;
  condition.kindIndex = KIND_ALL_CHAN_EVENTS;  // system exclusive and text stay
  condition.kindLow = 0x90;
  condition.kindHigh = 0xEF;
  return filterTrack(condition, start, end, pattern, track);
}

void takeOverRecording() {
  EngineState& s = st();
  if (sharedLoad(&s.recording) == 0 && !s.recArmed && !s.dropIn) return;
  waitForInputPass();
  const int paused = pauseForEdit();
  countTakes();
  const int a = std::clamp<int>(s.recordPattern, 0, PATTERN_COUNT - 1);
  const int b = std::clamp<int>(s.currentTrack, 0, TRACKS_PER_PATTERN - 1);
  Report report;

  Range range = recordedRange();
  bool something = s.somethingRecorded != 0;
  if (range.active) {
    const int recTrack = std::clamp<int>(s.recTrack, 0, TRACKS_PER_PATTERN - 1);
    trackRecord(a, recTrack).mute = s.recTrackMuteSaved;
    if (range.end < range.start) {
      s.recArmed = 0;
      s.dropIn = 0;
      range.active = false;
      something = false;
    }
  }
  if (range.active && !something) {
    if (trackRecord(a, b).hasData) {
      saveTrackUndo(a, b);
      if (!clearRange(a, b, range)) report.add(NOT_ENOUGH_MEMORY);
    }
    s.punch = 0;
  }
  const bool stored = something && takeOverChain(a, b, range, report);

  releaseTakes();
  s.takeRecording = 0;
  sharedStore(&s.recording, std::int16_t{0});
  s.recArmed = 0;
  s.dropIn = 0;
  sharedStore(&s.somethingRecorded, std::uint8_t{0});
  sharedStore(&s.takeHasData, std::uint8_t{0});
  resumeAfterEdit(paused);

  for (int i = 0; i < report.count; ++i) messageBox(report.errors[i], BoxIcon::Stop, BoxButtons::Ok);
  if (report.kept[0] != '\0') messageBox(report.kept, BoxIcon::Exclamation, BoxButtons::Ok);
  if (stored && s.sysexBytesIn > 0) {
    char text[80];
    std::snprintf(text, sizeof text, "SYSEX recorded!\n%d bytes in %d chunks", static_cast<int>(s.sysexBytesIn),
                  static_cast<int>(s.sysexStarted));
    messageBox(text, BoxIcon::Information, BoxButtons::Ok);
  }
}

void finishRecording() {
  EngineState& s = st();
  sharedStore(&s.recordingActive, std::uint8_t{0}, std::memory_order_seq_cst);
  sharedStore(&s.recordPending, std::uint8_t{0});
  sharedStore(&s.clickRecording, std::uint8_t{0});
  takeOverRecording();
}
