// Recording from "Loopback In 1" through the program's start and the take-over at the stop, on
// the manual clock: naming, overdub order, replace with undo, punch with its pull-in and its
// cleared range, cycle takes, system exclusive reports and refusals, memory running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/song_structure.h"
#include "shell/engine_link.h"
#include "tests/processing/processing_fixture.h"

namespace {

// The helpers drive a recording as a user would: record() arms it, runTo() and playNote() move the
// clock and feed MIDI bytes, and stop() or poll() ends it. Since the clock moves in milliseconds
// and not in ticks, the tests build their expected events from the positions actually reached, not
// from those asked for.
class TakeOver : public ProcessingFixture {
 protected:
  // ASSERT_EQ returns without a value, so this helper has to be void. A failure leaves the helper,
  // not the test that called it.
  void record(int mode) {
    int armed = 0;
    program([&] { armed = startRecording(mode); });
    ASSERT_EQ(armed, 1);
  }
  void stop() {
    program([] { transportStop(); });
  }
  // Moves the clock on until the song position has reached `tick`; returns the position then.
  Tick runTo(Tick tick) {
    // The limit of 60000 steps keeps a stopped transport from hanging the test; the position
    // returned is then still below the tick. If the position is already past the tick, the clock
    // does not move at all, so a test in cycle mode has to wait for the jump back before it asks
    // for an earlier position.
    for (int ms = 0; now() < tick && ms < 60000; ++ms) advance(1);
    return now();
  }
  // A note played on channel `channel` from the position reached at `on` to that at `off`.
  ChainEvent playNote(Tick on, Tick off, int note, int channel, ChainEvent* noteOffOut) {
    // The channel goes into the low four bits of the status byte, so channel 3 sends 0x93 and
    // later 0x83. The events handed back carry the ticks at which the bytes were fed, which lets a
    // test compare them directly with the stored track.
    const Tick at = runTo(on);
    feed({0x90 | channel, note, 100});
    const Tick until = runTo(off);
    feed({0x80 | channel, note, 0});
    *noteOffOut = noteOff(until, channel, note, 0);
    return noteOn(at, channel, note, 100);
  }
  // The poll of the program's 10 ms timer, with the transport's reactions.
  void poll() {
    // The hooks call the program's own functions: a recording that runs out of memory ends through
    // transportStop(), and a finished punch through finishRecording(), which leaves playback
    // running.
    struct Hooks : EngineLinkHooks {
      void stopTransport() override { transportStop(); }
      void finishPunch() override { finishRecording(); }
    } hooks;
    program([&] { pollEngine(hooks); });
  }
  // The field is cleared first, so a shorter text leaves nothing of the previous name behind it.
  // The text must not be longer than the field.
  static void nameTrack(int pattern, int t, const char* text) {
    TrackRecord& r = trackRecord(pattern, t);
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, text, std::strlen(text));
  }
  // Takes live in the tracks of TAKE_PATTERN while a recording runs; after the take-over none of
  // them may still hold data.
  static bool takesReleased() {
    for (int i = 0; i < TRACKS_PER_PATTERN; ++i)
      if (track(TAKE_PATTERN, i).hasData) return false;
    return true;
  }
};

// The channel here is the one expected on the track afterwards: a recording from the mixer moves
// it from 2 to 16, an ordinary one leaves it at 2.
struct NamingCase {
  bool mixer;
  const char* name;
  int channel;
};

TEST_F(TakeOver, AnEmptyTrackIsNamedAndItsEventsKeepTheirChannels) {
  for (const NamingCase c : {NamingCase{false, " recorded ", 2}, NamingCase{true, "mixer data", 16}}) {
    SCOPED_TRACE(c.name);
    EngineState& s = engineState();
    s.currentTrack = 2;
    // A lambda without a capture can read a static local, so the hook follows the value set for
    // each case.
    static bool mixer;
    mixer = c.mixer;
    setRecordingHooks({[] { return mixer; }, [] { return 0; }, nullptr, nullptr});
    // The second case finds the first one's recording on the track. Without the release the track
    // would not be empty, and askRecordMode() would have a reason to ask about the old data.
    if (track(0, 2).hasData) releaseTestTrack(0, 2);
    track(0, 2).channel = 2;
    record(askRecordMode());
    EXPECT_EQ(+s.tickPos, SONG_START - 768) << "one bar of count-in";
    ChainEvent off;
    // The note is played on channel 3 while the track is set to 2, so an event rewritten to the
    // track's channel would show up in the comparison below.
    const ChainEvent on = playNote(SONG_START + 100, SONG_START + 200, 60, 3, &off);
    stop();
    EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{on, off}));
    EXPECT_EQ(name(0, 2), c.name);
    EXPECT_EQ(+track(0, 2).channel, c.channel);
    EXPECT_EQ(+s.recording, 0);
    EXPECT_EQ(+s.currentPattern, 0);
    EXPECT_TRUE(poolOk());
  }
}

TEST_F(TakeOver, OverdubMergesWithTheNewEventFirstOnEqualTimes) {
  std::vector<ChainEvent> old;
  // One controller on each of 300 ticks means that the recorded note is bound to meet an old event
  // on its own tick. The value t % 128 ties each controller to its tick, so the neighbours of the
  // new note can be checked exactly.
  for (Tick t = SONG_START + 100; t < SONG_START + 400; ++t) old.push_back(controller(t, 1, 1, t % 128));
  installTrack(0, 0, old);
  nameTrack(0, 0, "Old part  ");
  windowing.expectBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel,
                      BoxAnswer::Yes);
  const int mode = askRecordMode();
  ASSERT_EQ(mode, RECORD_OVERDUB);
  record(mode);
  ChainEvent off;
  const ChainEvent on = playNote(SONG_START + 200, SONG_START + 300, 60, 0, &off);
  stop();

  const std::vector<ChainEvent> merged = events(0, 0);
  // The size check shows that nothing was lost or doubled. The neighbours are then read through
  // the iterator: about a hundred old events lie before the note-on, so at - 1 exists, and the
  // controller of the same tick has to follow it.
  ASSERT_EQ(merged.size(), old.size() + 2);
  const auto at = std::find(merged.begin(), merged.end(), on);
  ASSERT_NE(at, merged.end());
  EXPECT_EQ(*(at + 1), controller(on.time, 1, 1, on.time % 128)) << "the old event of the same tick comes after";
  EXPECT_EQ((at - 1)->time, on.time - 1);
  EXPECT_NE(std::find(merged.begin(), merged.end(), off), merged.end());
  EXPECT_EQ(name(0, 0), "Old part  ") << "a merge keeps the old name";
  EXPECT_TRUE(takesReleased());
  EXPECT_TRUE(poolOk());

  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 0), old);
  EXPECT_TRUE(poolOk());
}

// Undo swaps the two versions, so performing it twice returns to the recording. The old track
// comes back with the last of its ten name characters turned into an exclamation mark, while the
// recording comes back under its plain name.
TEST_F(TakeOver, ReplaceKeepsTheOldTrackForUndoAndASecondUndoBringsTheRecordingBack) {
  const std::vector<ChainEvent> old = {noteOn(SONG_START, 0, 40, 90), noteOff(SONG_START + 700, 0, 40)};
  installTrack(0, 0, old);
  nameTrack(0, 0, "Old part  ");
  windowing.expectBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel,
                      BoxAnswer::No);
  record(askRecordMode());
  ChainEvent off;
  const ChainEvent on = playNote(SONG_START + 300, SONG_START + 350, 72, 0, &off);
  stop();
  const std::vector<ChainEvent> recording = {on, off};
  EXPECT_EQ(events(0, 0), recording);
  EXPECT_EQ(name(0, 0), " recorded ");
  EXPECT_TRUE(poolOk());

  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 0), old);
  EXPECT_EQ(name(0, 0), "Old part !");
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 0), recording);
  EXPECT_EQ(name(0, 0), " recorded ");
  EXPECT_TRUE(poolOk());
}

// The early note is moved as a whole. Pressed at left - 10 and released at left + 100, it would
// start at left and end at left + 110, still 110 ticks long. The test computes this from the
// positions actually reached.
TEST_F(TakeOver, ANotePlayedJustBeforeThePunchInStartsOnItAndKeepsItsLength) {
  EngineState& s = engineState();
  const Tick left = SONG_START + 768;
  s.leftLocator = left;
  s.rightLocator = left + 768;
  s.punch = 1;
  s.currentTrack = 1;
  // Playback alone is started here, without record(): with punch set, the engine arms the
  // recording itself as it nears the left locator.
  program([] { transportPlay(); });
  const Tick early = runTo(left - 10);
  // The clock may overshoot the tick asked for, so this makes sure that the note really came
  // before the locator; otherwise there would be no pull-in to test.
  ASSERT_LT(early, left);
  ASSERT_EQ(+s.recArmed, 1) << "the engine punched in 23 ticks before the left locator";
  feed({0x90, 60, 100});
  const Tick release = runTo(left + 100);
  feed({0x80, 60, 0});
  // The right locator is at left + 768, so this runs 32 ticks past it and lets the punch-out
  // happen before poll() looks for it.
  runTo(left + 800);
  ASSERT_EQ(+s.punchState, 2);
  poll();  // the punch-out ends the recording; playback goes on
  EXPECT_EQ(+s.stopped, 0);
  EXPECT_EQ(events(0, 1), (std::vector<ChainEvent>{noteOn(left, 0, 60, 100), noteOff(release + (left - early), 0, 60, 0)}));
  EXPECT_EQ(+track(0, 1).channel, 16) << "the punch-in gave the empty track channel 16";
  EXPECT_EQ(name(0, 1), " recorded ");
  EXPECT_EQ(+track(0, 1).mute, 0);
  EXPECT_EQ(+s.punch, 0);
  EXPECT_EQ(+s.recording, 0);
  EXPECT_TRUE(poolOk());
}

TEST_F(TakeOver, APunchWithNothingPlayedClearsTheRangeAndUndoGivesItBack) {
  EngineState& s = engineState();
  const Tick left = SONG_START + 768;
  const Tick right = left + 768;
  // The first note reaches into the range, so it is kept but cut to end at left - 1. The
  // controller and the note on pitch 52 lie inside and go, the system exclusive message inside
  // stays, and the note after the right locator is untouched.
  const std::vector<ChainEvent> old = {
      noteOn(left - 100, 0, 50, 90), controller(left + 10, 0, 7, 1), noteOff(left + 60, 0, 50),
      sysex(left + 100, {1, 2, 3, 0xF7}), noteOn(left + 200, 0, 52, 90), noteOff(left + 300, 0, 52),
      noteOn(right + 10, 0, 53, 90), noteOff(right + 50, 0, 53)};
  installTrack(0, 0, old);
  s.leftLocator = left;
  s.rightLocator = right;
  s.punch = 1;
  program([] { transportPlay(); });
  runTo(right + 20);
  poll();
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(left - 100, 0, 50, 90), noteOff(left - 1, 0, 50),
                                                   sysex(left + 100, {1, 2, 3, 0xF7}), noteOn(right + 10, 0, 53, 90),
                                                   noteOff(right + 50, 0, 53)}));
  EXPECT_EQ(+track(0, 0).mute, 0) << "the record track's mute is back";
  EXPECT_EQ(+s.punch, 0);
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 0), old);
  EXPECT_TRUE(poolOk());
}

// The range runs from the drop-in near tick 400 to the drop-out near 900, counted from SONG_START.
// The old controller at 600 falls inside and goes, and the notes at 100 and 1500 lie outside. The
// held note gets a note-off of velocity 64 one tick before the drop-out.
TEST_F(TakeOver, AReplacingDropInClearsItsRangeAndClosesTheNoteStillHeld) {
  EngineState& s = engineState();
  const std::vector<ChainEvent> old = {noteOn(SONG_START + 100, 0, 40, 90), noteOff(SONG_START + 200, 0, 40),
                                       controller(SONG_START + 600, 0, 7, 3), noteOn(SONG_START + 1500, 0, 41, 90),
                                       noteOff(SONG_START + 1600, 0, 41)};
  installTrack(0, 0, old);
  playFrom(SONG_START);
  runTo(SONG_START + 400);
  // A drop-in with Shift held, as the transport panel starts it while playing.
  s.recordPattern = 0;
  s.recordOffset = 0;
  // Writing starts again at the beginning of the recording chain, with the first free chunk as the
  // next one to take.
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  s.sysexBytesIn = s.sysexStarted = s.sysexOpen = 0;
  s.clickRecording = 1;
  s.recording = 1;
  s.dropInPos = now();
  s.dropIn = 1;
  s.recTrack = 0;
  // The mute state has to be saved before it is overwritten, because the take-over puts this value
  // back on the track.
  s.recTrackMuteSaved = track(0, 0).mute;
  track(0, 0).mute = 1;
  // The flag goes up last, when the write position, the drop-in position and the record track are
  // already set.
  sharedStore(&s.recordingActive, std::uint8_t{1});
  const Tick at = runTo(SONG_START + 700);
  feed({0x90, 72, 100});  // still held at the drop-out
  const Tick until = runTo(SONG_START + 900);
  // finishRecording() is called directly, since stop() would end playback too.
  program([] { finishRecording(); });
  EXPECT_EQ(+s.stopped, 0) << "a drop-out leaves the transport running";
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(SONG_START + 100, 0, 40, 90), noteOff(SONG_START + 200, 0, 40),
                                                   noteOn(at, 0, 72, 100), noteOff(until - 1, 0, 72, 64),
                                                   noteOn(SONG_START + 1500, 0, 41, 90), noteOff(SONG_START + 1600, 0, 41)}));
  EXPECT_EQ(+track(0, 0).mute, 0);
  EXPECT_EQ(+s.dropIn, 0);
  EXPECT_EQ(+s.recording, 0);
  EXPECT_TRUE(poolOk());
}

// A replacing drop-in whose drop-out comes after the cycle jumped back: both stretches it ran
// over are cleared in the old track and both notes played are kept.
TEST_F(TakeOver, ADropInAcrossACycleJumpKeepsWhatWasPlayedAndClearsBothStretches) {
  EngineState& s = engineState();
  const Tick left = SONG_START, right = SONG_START + 1536;
  // The drop-in comes near 800 and the drop-out near 600 after the jump, so the stretches 800 to
  // 1536 and 0 to 600 are cleared. The controllers at 100, 500 and 1300 go, and the one at 700
  // lies in the gap and stays.
  const std::vector<ChainEvent> old = {controller(SONG_START + 100, 0, 7, 1), controller(SONG_START + 500, 0, 7, 2),
                                       controller(SONG_START + 700, 0, 7, 3), controller(SONG_START + 1300, 0, 7, 4)};
  installTrack(0, 0, old);
  // The merged takes carry the record track's channel, so channel 0 keeps the notes equal to what
  // was played.
  track(0, 0).channel = 0;
  s.cycle = 1;
  s.leftLocator = left;
  s.rightLocator = right;
  program([] { prepareCycle(); });
  playFrom(SONG_START);
  runTo(SONG_START + 800);
  // A drop-in with Shift held and cycle on, as the transport panel starts it while playing.
  s.recordPattern = 0;
  s.recordOffset = 0;
  s.takeIndex = 0;
  s.takeMask = 0;
  for (int i = 0; i < TRACKS_PER_PATTERN; ++i) track(TAKE_PATTERN, i).channel = 0;
  s.takeRecording = 1;
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  s.sysexBytesIn = s.sysexStarted = s.sysexOpen = 0;
  s.clickRecording = 1;
  s.recording = 1;
  s.dropInPos = now();
  s.dropIn = 1;
  s.recTrack = 0;
  s.recTrackMuteSaved = track(0, 0).mute;
  track(0, 0).mute = 1;
  sharedStore(&s.recordingActive, std::uint8_t{1});
  const Tick dropInAt = now();
  ChainEvent firstOff;
  const ChainEvent firstOn = playNote(SONG_START + 1000, SONG_START + 1100, 60, 0, &firstOff);
  // The second note is asked for at an earlier position than the first. Without this wait for the
  // jump, runTo() would return at once and the note would still fall into the first pass.
  for (int ms = 0; s.takeIndex == 0 && ms < 10000; ++ms) advance(1);
  ASSERT_EQ(+s.takeIndex, 1) << "the pass before the jump is a take";
  EXPECT_EQ(+s.dropIn, 2) << "the engine counted the jump back";
  ChainEvent secondOff;
  const ChainEvent secondOn = playNote(SONG_START + 200, SONG_START + 300, 62, 0, &secondOff);
  const Tick dropOutAt = runTo(SONG_START + 600);
  // A drop-out position below the drop-in position is what makes two stretches of the range,
  // instead of a single one between them.
  ASSERT_LT(dropOutAt, dropInAt);
  program([] { finishRecording(); });
  std::vector<ChainEvent> expected = {firstOn, firstOff, secondOn, secondOff, controller(SONG_START + 700, 0, 7, 3)};
  // The list above is in playing order, but the track is in time order: the second pass's note
  // near 200 comes before the old controller at 700 and the first pass's note near 1000.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const ChainEvent& x, const ChainEvent& y) { return x.time < y.time; });
  EXPECT_EQ(events(0, 0), expected) << "cleared: the left locator to the drop-out and the drop-in to the right locator";
  EXPECT_EQ(+track(0, 0).mute, 0);
  EXPECT_EQ(+s.dropIn, 0);
  EXPECT_TRUE(takesReleased());
  EXPECT_TRUE(poolOk());
}

// An overdub into a long track when memory is tight: the merge would need the old track's
// chunks too, so the recording is kept in a track of its own and the message says which.
TEST_F(TakeOver, AnOverdubThatCannotBeMergedIsKeptInAFreeTrack) {
  EngineState& s = engineState();
  std::vector<ChainEvent> old;
  // With 32 events to a chunk, 640 events and the END take 21 chunks, more than the 16 left free
  // below, so there is no room for a copy of the old track.
  for (int i = 0; i < 640; ++i) old.push_back(controller(SONG_START + i, 1, 7, i % 128));
  installTrack(0, 0, old);
  // Track 1 is occupied, so the first free track is index 2, which the message counts from one as
  // track 3.
  installTrack(0, 1, {noteOn(SONG_START, 0, 40, 1)});
  nameTrack(0, 0, "Old part  ");
  ASSERT_GT(+track(0, 0).chunkCount, 15);
  std::vector<FarPtr> held;
  while (s.freeChunks > 16) held.push_back(takeChunk());
  windowing.expectBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel,
                      BoxAnswer::Yes);
  record(askRecordMode());
  ChainEvent off;
  const ChainEvent on = playNote(SONG_START + 200, SONG_START + 300, 60, 0, &off);
  // Two separate shortages are reported in this order: first there is no room for the undo copy,
  // then none for the merge. The boxes are set up after the start because they belong to the stop.
  windowing.expectBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  windowing.expectBox("No memory left to merge the recording!\nIt is kept in track 3.", BoxIcon::Exclamation,
                      BoxButtons::Ok, BoxAnswer::Ok);
  stop();
  EXPECT_EQ(events(0, 0), old) << "the old track as it was";
  EXPECT_EQ(name(0, 0), "Old part  ");
  EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{on, off}));
  EXPECT_EQ(name(0, 2), " recorded ");
  EXPECT_TRUE(takesReleased());
  // Each held chunk is released as a chain of one, addressed by its first event and not by the
  // chunk's start, so the pool has them back before its last check.
  for (FarPtr c : held) releaseChain(c + FIRST_EVENT_OFFSET, 1);
  EXPECT_TRUE(poolOk());
}

// Quantizing moves the note as a whole and can be undone. Pressed at exactly 205, the note goes to
// (205 + 24) / 48 * 48 = 192, a shift of -13, and a release at 260 goes to 247. Setting the
// quantize value back to 0 has to restore both played ticks.
TEST_F(TakeOver, TheTracksQuantizeAppliesToTheRecordingWhichKeepsItsPlayedTiming) {
  track(0, 0).quantize = 16;
  record(RECORD_REPLACE);
  ChainEvent off;
  const ChainEvent on = playNote(SONG_START + 205, SONG_START + 260, 60, 0, &off);
  stop();
  // Tight sixteenths from a tendency of 0: the nearest multiple of 48, halves going up.
  const Tick grid = SONG_START + (static_cast<Tick>(on.time) - SONG_START + 24) / 48 * 48;
  const int shift = grid - static_cast<Tick>(on.time);
  const std::vector<ChainEvent> quantized = events(0, 0);
  ASSERT_EQ(quantized.size(), 2u);
  EXPECT_EQ(quantized[0].time, static_cast<std::uint32_t>(grid));
  EXPECT_EQ(quantized[1].time, off.time + shift);
  EXPECT_TRUE(poolOk());
  program([] { setTrackQuantize(0, 0, 0); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{on, off}));
}

// Three passes between the locators on a track of channel 4; each pass plays one note.
class CycleRecording : public TakeOver {
 protected:
  // Returns the events in playing order, two for each pass, so pass n starts at index 2 * n. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<ChainEvent> recordThreePasses(bool muteSecondTake) {
    EngineState& s = engineState();
    s.cycle = 1;
    s.leftLocator = SONG_START;
    s.rightLocator = SONG_START + 768;
    s.currentTrack = 3;
    track(0, 3).channel = 3;
    record(RECORD_REPLACE);
    EXPECT_EQ(+s.takeRecording, 1);
    std::vector<ChainEvent> played;
    // The passes are deliberately not in rising order: appending the takes one after another would
    // give 100, 500, 300, while a correct merge gives 100, 300, 500.
    const Tick at[3] = {SONG_START + 100, SONG_START + 500, SONG_START + 300};
    for (int pass = 0; pass < 3; ++pass) {
      ChainEvent off;
      const ChainEvent on = playNote(at[pass], at[pass] + 50, 60 + pass, 0, &off);
      played.push_back(on);
      played.push_back(off);
      if (pass < 2) {
        // The next note may lie at an earlier position, so the clock first has to run through the
        // jump back, seen by the take index moving on. The third pass needs no wait because the
        // stop ends it.
        for (int ms = 0; s.takeIndex == pass && ms < 10000; ++ms) advance(1);
        EXPECT_EQ(+s.takeIndex, pass + 1) << "the pass is stored as take " << pass + 1;
      }
    }
    // Bits 0 and 1 stand for the two finished passes; the third is still being recorded and is not
    // yet a take.
    EXPECT_EQ(+s.takeMask, 3);
    // The mute has to be set before the stop, because the stop merges the takes.
    if (muteSecondTake) track(TAKE_PATTERN, 1).mute = 1;
    stop();
    return played;
  }
  // The merged track carries the record track's channel.
  static std::vector<ChainEvent> onChannel4(std::vector<ChainEvent> evs) {
    // The upper four bits hold the event type and stay, and the lower four become 3, which is
    // channel 4 counted from one: 0x90 turns into 0x93.
    for (ChainEvent& e : evs) e.kind = static_cast<std::uint8_t>((e.kind & 0xF0) | 3);
    std::stable_sort(evs.begin(), evs.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
    return evs;
  }
};

TEST_F(CycleRecording, ThreePassesGiveTwoTakesAndAreMergedAtTheStop) {
  const std::vector<ChainEvent> played = recordThreePasses(false);
  EXPECT_EQ(events(0, 3), onChannel4(played));
  EXPECT_EQ(name(0, 3), " recorded ");
  EXPECT_TRUE(takesReleased());
  EXPECT_EQ(+engineState().takeRecording, 0);
  EXPECT_TRUE(poolOk());
}

TEST_F(CycleRecording, AMutedTakeIsDropped) {
  std::vector<ChainEvent> played = recordThreePasses(true);
  played.erase(played.begin() + 2, played.begin() + 4);  // the second pass
  EXPECT_EQ(events(0, 3), onChannel4(played));
  EXPECT_TRUE(takesReleased());
  EXPECT_TRUE(poolOk());
}

TEST_F(TakeOver, SystemExclusiveIsReportedAndAnUnfinishedMessageRefusesTheRecording) {
  record(RECORD_REPLACE);
  runTo(SONG_START + 50);
  const Tick at = now();
  // Twelve bytes are fed and reported, but the stored event holds eleven: the leading 0xF0 is left
  // out and the closing 0xF7 is kept.
  feed({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x01, 0x02, 0x03, 0xF7});
  posted();
  windowing.expectBox("SYSEX recorded!\n12 bytes in 1 chunks", BoxIcon::Information, BoxButtons::Ok, BoxAnswer::Ok);
  stop();
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{sysex(at, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x01, 0x02, 0x03, 0xF7})}));
  EXPECT_TRUE(poolOk());

  // The second recording goes to another, empty track, so the refusal can be seen by that track
  // having no data. The complete note-on that cut the message short is dropped with the rest.
  engineState().currentTrack = 1;
  record(RECORD_REPLACE);
  runTo(SONG_START + 50);
  feed({0xF0, 0x43, 0x10, 0x90, 60, 100});  // the note cuts the message short
  posted();
  windowing.expectBox("SYS EX message incomplete!\nRecording will not be stored!", BoxIcon::Stop, BoxButtons::Ok,
                      BoxAnswer::Ok);
  stop();
  EXPECT_EQ(+track(0, 1).hasData, 0);
  EXPECT_EQ(+engineState().recording, 0);
  EXPECT_TRUE(poolOk());
}

TEST_F(TakeOver, RecordingMemoryRunningOutStopsTheTransportAndKeepsWhatWasWritten) {
  EngineState& s = engineState();
  std::vector<FarPtr> held;
  while (s.freeChunks > 6) held.push_back(takeChunk());
  record(RECORD_REPLACE);
  runTo(SONG_START);
  for (int i = 0; i < 200; ++i) {
    // The note number counts up, so a lost or misplaced event would show in the kept track. The
    // velocity starts at 1 because a note-on of velocity 0 means a note-off in MIDI.
    feed({0x90, i % 128, 1 + i % 100});
    advance(1);
  }
  EXPECT_EQ(+s.recordSpace, 0);
  poll();
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.recordSpace, 1);
  const std::vector<ChainEvent> kept = events(0, 0);
  // Of the six free chunks five are filled, and one of their 160 places goes to the END, which
  // leaves 159 events. The 200 notes fed are enough to reach that limit.
  ASSERT_EQ(kept.size(), static_cast<std::size_t>((6 - 1) * 32 - 1));
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].byte0, i % 128) << i;
  for (FarPtr c : held) releaseChain(c + FIRST_EVENT_OFFSET, 1);
  EXPECT_TRUE(poolOk());
}

// The refusals are tried one after another, each with its own cause, and the track must still hold
// its two events after them.
TEST_F(TakeOver, TheStartRefusesWithItsQuestionsAndMessages) {
  EngineState& s = engineState();
  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100), noteOff(SONG_START + 10, 0, 60)});
  windowing.expectBox("Record will delete old track! Use overdub instead?", BoxIcon::Question, BoxButtons::YesNoCancel,
                      BoxAnswer::Cancel);
  EXPECT_EQ(askRecordMode(), RECORD_NONE);
  EXPECT_EQ(startRecording(RECORD_NONE), 0);

  // The mixer is the source here and its port hook gives 1, which does not match the current
  // track; the naming test gives 0 with the mixer on and is let through.
  setRecordingHooks({[] { return true; }, [] { return 1; }, nullptr, nullptr});
  windowing.expectBox("Mixer and current track\nmust have the same\nport setting!", BoxIcon::Stop, BoxButtons::Ok,
                      BoxAnswer::Ok);
  // Starting from 1 makes sure that the 0 checked below comes from the call.
  int armed = 1;
  program([&] { armed = startRecording(RECORD_REPLACE); });
  EXPECT_EQ(armed, 0);
  // The hooks are cleared so that the port refusal cannot hide the questions about the locators.
  setRecordingHooks({});

  s.songMode = 1;
  s.cycle = 1;
  s.songPosition = 1;  // entry 1 starts at 9216; the locators lie before it
  windowing.expectBox("Locators are outside current arrange position!\nStart recording anyway?", BoxIcon::Question,
                      BoxButtons::YesNo, BoxAnswer::No);
  program([&] { armed = startRecording(RECORD_REPLACE); });
  EXPECT_EQ(armed, 0);
  EXPECT_EQ(+s.recording, 0);
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(events(0, 0).size(), 2u) << "a refused start changes no track";

  // A left locator a bar before the entry (inside the four bars before it) is outside too.
  s.leftLocator = 9216 - 768;
  // The range now runs from 8448 to 9984 across the entry's start at 9216, so a left locator
  // before the entry is enough for the question, even with the right one behind its start.
  s.rightLocator = 9216 + 768;
  windowing.expectBox("Locators are outside current arrange position!\nStart recording anyway?", BoxIcon::Question,
                      BoxButtons::YesNo, BoxAnswer::No);
  program([&] { armed = startRecording(RECORD_REPLACE); });
  EXPECT_EQ(armed, 0);
  EXPECT_EQ(+s.recording, 0);
  EXPECT_TRUE(poolOk());
}

}  // namespace
