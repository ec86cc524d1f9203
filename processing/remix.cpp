/*
 * Splits a track by copying it whole into an empty track of the same pattern and filtering the
 * copy down to one pitch or one channel. The public entry points check and ask through refused(),
 * then call the remix proper, which can also be called alone. What was copied out is deleted from
 * the source only after its copy exists, so a failed copy leaves those events on the source. A
 * source left without events is released, and the source track becomes current again at the end.
 */
#include "processing/remix.h"

#include <cstdio>
#include <cstring>

#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/name_tables.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "platform/windowing/message_box.h"
#include "processing/copy_functions.h"
#include "processing/filter_track.h"
#include "processing/track_command.h"
#include "processing/track_playback.h"

namespace {

constexpr int NAME_CHARS = 10;

// True means stop. The memory rule is tested last, after the user has agreed: a source of 10
// chunks needs 3 * 10 + 34 = 64 free, so 63 is refused.
bool refused(const char* question) {
  const EngineState& s = engineState();
  if (refusedDuringRecording() || refusedWithoutData(s.currentPattern, s.currentTrack)) return true;
  if (!confirmed(question)) return true;
  const TrackRecord& source = trackRecord(s.currentPattern, s.currentTrack);
  if (s.freeChunks < 3 * source.chunkCount + 34) {
    messageBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok);
    return true;
  }
  return false;
}

// A chain may begin with a slot that is not an event; that one slot is stepped over before looking
// for the end.
bool holdsNoEvent(const TrackRecord& t) {
  FarPtr e = t.firstEvent;
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  return isChainEnd(e);
}

// The track's sounding notes are released while its chain still exists, and playback is paused
// around both steps.
void releaseFromPlayback(int pattern, int track) {
  const int paused = pauseForEdit();
  releaseEditedTrackNotes(pattern, track);
  releaseTrack(pattern, track);
  resumeAfterEdit(paused);
}

// The remix runs its own conditions; the user's condition and note-length test of the Delete
// dialog are as before afterwards.
class KeptFilterSettings {
 public:
  // Both settings are saved before the body clears the length test, which would otherwise carry
  // over into the remix. The destructor restores them on every return path.
  KeptFilterSettings() : condition_(eventCondition()), length_(noteLengthTest()) { noteLengthTest() = {}; }
  ~KeptFilterSettings() {
    eventCondition() = condition_;
    noteLengthTest() = length_;
  }

 private:
  EventCondition condition_;
  NoteLengthTest length_;
};

EventCondition remixCondition(std::uint8_t mode, std::int16_t kindIndex, std::uint8_t low, std::uint8_t high) {
  EventCondition c;
  c.deleteMode = mode;
  c.kindIndex = kindIndex;
  c.kindLow = low;
  c.kindHigh = high;
  return c;
}

void showSource(int pattern, int source) {
  EngineState& s = engineState();
  s.currentPattern = static_cast<std::int16_t>(pattern);
  s.currentTrack = static_cast<std::int16_t>(source);
  showTrackAfterEdit(pattern, source);
}

}  // namespace

void remixByNote() {
  if (refused("Remix by note numbers to tracks?")) return;
  const EngineState& s = engineState();
  remixTrackByNote(s.currentPattern, s.currentTrack);
}

void remixTrackByNote(int pattern, int source) {
  KeptFilterSettings kept;
  bool used[TRACKS_PER_PATTERN];
  // A snapshot taken before any copy. The source holds data and so is marked used, which keeps it
  // from being chosen as its own target.
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) used[t] = trackRecord(pattern, t).hasData != 0;
  bool pitches[128] = {};
  int remaining = 0;
  // Counts each pitch once: notes 60, 64, 60 give remaining = 2.
  for (FarPtr e = trackRecord(pattern, source).firstEvent; !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e) || pitches[getData1(e)]) continue;
    pitches[getData1(e)] = true;
    ++remaining;
  }
  int pitch = 0;
  // While remaining is above 0, a marked pitch is still ahead at or above `pitch`, so the search
  // inside ends within the array.
  for (int i = 0; i < TRACKS_PER_PATTERN && remaining > 0; ++i) {
    if (used[i]) continue;
    while (!pitches[pitch]) ++pitch;
    if (!copyTrack(pattern, source, pattern, i)) break;
    EventCondition c = remixCondition(KEEP_EVENTS, KIND_NOTE, 0x90, 0x9F);
    c.data1Low = c.data1High = static_cast<std::int16_t>(pitch);
    filterTrack(c, 0, static_cast<Tick>(MAX_TICK), pattern, i);
    const std::string note = noteName(pitch);
    // Overwrites characters 6 to 9 of the name, so noteName must return at least four characters.
    std::memcpy(trackRecord(pattern, i).name + NAME_CHARS - 4, note.data(), 4);
    // The same condition, turned from keep to delete, takes the copied pitch off the source.
    c.deleteMode = DELETE_EVENTS;
    filterTrack(c, 0, static_cast<Tick>(MAX_TICK), pattern, source);
    ++pitch;
    --remaining;
  }
  if (holdsNoEvent(trackRecord(pattern, source))) {
    releaseFromPlayback(pattern, source);
    messageBox("Source track deleted!", BoxIcon::Exclamation, BoxButtons::Ok);
  }
  if (remaining > 0)
    messageBox("Not enough tracks for all\ndifferent pitches to be extracted!", BoxIcon::Exclamation, BoxButtons::Ok);
  showSource(pattern, source);
}

void remixByChannel() {
  if (refused("Remix by midichannels to new tracks?")) return;
  const EngineState& s = engineState();
  remixTrackByChannel(s.currentPattern, s.currentTrack);
}

void remixTrackByChannel(int pattern, int source) {
  KeptFilterSettings kept;
  bool used[TRACKS_PER_PATTERN];
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) used[t] = trackRecord(pattern, t).hasData != 0;
  EventCondition c = remixCondition(KEEP_EVENTS, KIND_ALL_CHAN_EVENTS, 0x90, 0xEF);
  int t = 0, channel = 0;
  // The track index moves on only when a channel had events. With events on channels 0 and 2, the
  // first empty track takes channel 0; the next is filled for channel 1, found empty and released,
  // then takes channel 2.
  while (t < TRACKS_PER_PATTERN && channel < 16) {
    if (used[t]) {
      ++t;
      continue;
    }
    if (!copyTrack(pattern, source, pattern, t)) break;
    c.channelLow = c.channelHigh = static_cast<std::int16_t>(channel);
    filterTrack(c, 0, static_cast<Tick>(MAX_TICK), pattern, t);
    TrackRecord& target = trackRecord(pattern, t);
    if (holdsNoEvent(target)) {
      releaseFromPlayback(pattern, t);  // the track serves the next channel
    } else {
      used[t] = true;
      target.channel = static_cast<std::uint8_t>(channel);
      char number[3];
      // Channel 0 gives " 1" and channel 9 gives "10"; only these two characters are copied, not
      // the terminator.
      std::snprintf(number, sizeof number, "%2d", channel + 1);
      std::memcpy(target.name + NAME_CHARS - 2, number, 2);
      ++t;
    }
    ++channel;
    showTrackAfterEdit(pattern, t < TRACKS_PER_PATTERN ? t : source);
  }
  if (channel > 0) {
    // One pass removes every channel handled so far. If the loop stopped at channel 5, channels 0
    // to 4 go and 5 to 15 stay on the source.
    c.deleteMode = DELETE_EVENTS;
    c.channelLow = 0;
    c.channelHigh = static_cast<std::int16_t>(channel - 1);
    filterTrack(c, 0, static_cast<Tick>(MAX_TICK), pattern, source);
  }
  // Tests the channel and not the track: channel 15 may have filled the last track, and the remix
  // is still complete.
  if (channel == 16) {
    if (holdsNoEvent(trackRecord(pattern, source))) {
      releaseFromPlayback(pattern, source);
      messageBox("Source track deleted!", BoxIcon::Exclamation, BoxButtons::Ok);
    } else {
      // The text is exactly ten characters, so the extra byte copies its terminator.
      std::memcpy(trackRecord(pattern, source).name, " Special  ", NAME_CHARS + 1);
      messageBox("Only special events left on source track!", BoxIcon::Exclamation, BoxButtons::Ok);
    }
  } else {
    messageBox("Out of tracks!\nNot all channels could be remixed!", BoxIcon::Exclamation, BoxButtons::Ok);
  }
  showSource(pattern, source);
}
