/*
 * Takes the transport from stop into recording. startRecording first has an earlier recording
 * taken over, then works out the pattern, the start tick and the count-in, asks its questions,
 * clears the track in replace mode and hands over to the engine through the shared EngineState.
 * The flags that arm the input and run the transport are stored last, after the write position,
 * the locate and the clock messages. For a cycle recording the take pattern is emptied and given
 * the record track's parameters before takes are switched on.
 */
#include "processing/recording.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "model/engine_state.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "processing/internal_recording.h"
#include "model/transport.h"
#include "platform/windowing/message_box.h"
#include "processing/track_undo.h"

namespace {

// One past the channels 0 to 15; with this value the take-over leaves the channels of cycle takes
// as they were recorded.
constexpr std::uint8_t CHANNEL_OFF = 16;
constexpr Tick MAX_COUNT_IN = 3072;

RecordingHooks hooks;

EngineState& st() { return engineState(); }

int currentTrackIndex() { return std::clamp<int>(st().currentTrack, 0, TRACKS_PER_PATTERN - 1); }

void startWait() { std::this_thread::sleep_for(std::chrono::milliseconds(START_WAIT_MS)); }

// Clock receivers are told where the recording starts, as Play tells them.
void announceStart(Tick start) {
  EngineState& s = st();
  if (!s.clockOut) return;
  if (start == SONG_START) {
    requestSingleMessage(MIDI_START, 0, 0, 0);
    startWait();
    s.clockDelay = 0;
  } else {
    // The position must go out before Continue, because Continue resumes a receiver from the song
    // position it already holds.
    songPositionOut(start);
    startWait();
    requestSingleMessage(MIDI_CONTINUE, 0, 0, 0);
  }
}

}  // namespace

void prepareTakePattern(const TrackRecord& record) {
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) {
    if (trackRecord(TAKE_PATTERN, i).hasData) releaseTrack(TAKE_PATTERN, i);
    TrackRecord& take = trackRecord(TAKE_PATTERN, i);
    // The parameters are written after the release, since releasing resets the record.
    take.velocity = record.velocity;
    take.channel = record.channel;
    take.quantize = record.quantize;
    take.transpose = record.transpose;
    take.compress = record.compress;
    take.port = record.port;
    take.hasData = 0;
    take.mute = 0;
  }
}

void setRecordingHooks(const RecordingHooks& newHooks) { hooks = newHooks; }
const RecordingHooks& recordingHooks() { return hooks; }

int recordingPattern() {
  const EngineState& s = st();
  if (s.songMode) {
    if (s.editParallel) return PARALLEL_PATTERN;
    return std::clamp<int>(entryRecord(std::clamp<int>(s.songPosition, 0, ARRANGEMENT_END)).patternNo, 0,
                           PATTERN_COUNT - 1);
  }
  return std::clamp<int>(s.currentPattern, 0, PATTERN_COUNT - 1);
}

int askRecordMode() {
  if (!trackRecord(recordingPattern(), currentTrackIndex()).hasData) return RECORD_REPLACE;
  switch (messageBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel)) {
    case BoxAnswer::Yes:
      return RECORD_OVERDUB;
    case BoxAnswer::No:
      return RECORD_REPLACE;
    default:
      return RECORD_NONE;
  }
}

int startRecording(int mode) {
  EngineState& s = st();
  if (mode == RECORD_NONE) return 0;
  transportStopEngine(false);  // takes an earlier recording over first

  const int track = currentTrackIndex();
  // Read only after the stop above: the take-over can change the current pattern and fill the
  // record track.
  const int pattern = recordingPattern();
  TrackRecord& record = trackRecord(pattern, track);
  if (hooks.mixerShown && hooks.mixerShown()) {
    if (hooks.mixerPort && record.port != hooks.mixerPort()) {
      messageBox("Mixer and current track\nmust have the same\nport setting!", BoxIcon::Stop, BoxButtons::Ok);
      return 0;
    }
    if (!record.hasData) {
      record.channel = CHANNEL_OFF;
      sharedStore(&s.thruChannel, CHANNEL_OFF);
    }
  }
  s.punch = 0;
  if (s.internalRecPort != 0) {
    const BoxAnswer answer = messageBox(
        "This is an INTERNAL RECORDING!\nAll sounding tracks will be\nrecorded to current track!\nIs this what you "
        "want?\nNO will turn it off!",
        BoxIcon::Question, BoxButtons::YesNo);
    if (answer == BoxAnswer::No) {
      setInternalRecording(false);
    } else {
      s.midiThru = 0;
      preferences().resetOnStop = false;
      s.clickOn = 0;
    }
  }
  s.recordPattern = static_cast<std::int16_t>(pattern);

  const bool cycle = (s.cycle & 0xFF) != 0;
  Tick start = SONG_START;
  if (cycle) {
    s.takeIndex = 0;
    s.takeMask = 0;
    prepareTakePattern(record);
    start = s.leftLocator;
    s.takeRecording = 1;
  }

  s.recordOffset = 0;
  const int entry = std::clamp<int>(s.songPosition, 0, ARRANGEMENT_END);
  const Tick entryBegin = entryStart(entry);
  const Tick bar = std::max<Tick>(signatureOf(signatureAt(entryBegin - 1)).barLength(), 1);
  const Tick preStart = entryRecord(entry).preStart;
  // Rounds the pre-start up to whole bars: with bars of 1536 ticks, 2000 becomes (2000 + 1535) /
  // 1536 = 2 bars, or 3072 ticks.
  const Tick leadIn = preStart > 0 ? (preStart + bar - 1) / bar * bar : 0;
  if (s.songMode) {
    if (!cycle) start = entryBegin - leadIn;
    if (!s.editParallel) {
      // The take-over subtracts this offset from its punch and drop-in ranges to turn song time
      // into pattern time. It stays 0 for the parallel pattern.
      s.recordOffset = entryBegin - SONG_START;
      if (cycle && (s.leftLocator < entryBegin || entryRecord(entry).endTick < s.rightLocator) &&
          messageBox("Locators are outside current arrange position!\nStart recording anyway?", BoxIcon::Question,
                     BoxButtons::YesNo) != BoxAnswer::Yes) {
        s.takeRecording = 0;
        s.recordOffset = 0;
        return 0;
      }
    }
  }
  // Two bars of 1536 ticks just fit the limit of 3072; two bars of 2304 would be 4608 and are cut
  // to 3072.
  const Tick countIn = std::min<Tick>(bar * (preferences().countIn2Bars ? 2 : 1), MAX_COUNT_IN);
  // In song mode without cycle, a pre-start that is not a whole number of bars gets no count-in,
  // because the rounding already leaves time: 2000 ticks in bars of 1536 start 1072 ticks early.
  if (!(s.songMode && !cycle && preStart % bar != 0)) start -= countIn;

  if (mode == RECORD_REPLACE && record.hasData) {
    // The undo copy must be taken first, as the release gives up the track's events.
    saveTrackUndo(pattern, track);
    releaseTrack(pattern, track);  // the engine is stopped
  }

  // Recording writes straight into the free chain. This comes after the releases above, which
  // return chunks to that chain, so freeFirst is current.
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  start = std::max<Tick>(start, 0);
  locate(start);
  sharedStore(&s.curPatternShown, static_cast<std::uint8_t>(pattern));
  if (hooks.showPattern) hooks.showPattern(pattern);
  announceStart(start);

  s.sysexBytesIn = 0;
  s.sysexStarted = 0;
  s.sysexOpen = 0;
  sharedStore(&s.somethingRecorded, std::uint8_t{0});
  sharedStore(&s.takeHasData, std::uint8_t{0});
  sharedStore(&s.clickRecording, std::uint8_t{1});
  // Stored after the cleared flags with release order, so that a thread that reads 1 here with
  // acquire order also sees those flags and the write position.
  sharedStore(&s.recording, std::int16_t{1}, std::memory_order_release);
  if (s.extSync) {
    // The first clock after the external start arms the input.
    sharedStore(&s.posChangedExternally, std::int16_t{1});
    return 1;
  }
  // Input is opened before the transport is let go, so that the first ticks are not lost.
  sharedStore(&s.recordingActive, std::uint8_t{1}, std::memory_order_release);
  sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);
  return 1;
}
