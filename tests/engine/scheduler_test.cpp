// The playback scheduler on the manual clock: steps and ticks, the layers with their track
// parameters, loops, the arrangement, cycle and takes, tempo, signature and metronome.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "model/time_base.h"
#include "tests/engine/playback_fixture.h"

namespace {

using SchedulerTest = PlaybackFixture;

// A beat is 192 ticks and a bar four of them. At 120 beats per minute a beat lasts 500 ms and a
// bar 2000 ms, so the times given to advance convert at 0.384 ticks a millisecond.
constexpr Tick BEAT = 192;
constexpr Tick BAR = 768;

// Milliseconds from the start of playback to tick t at 120 beats per minute: 384 ticks a second.
double idealMs(Tick t) { return (t - SONG_START) * 1000.0 / 384.0; }

// Keeps the messages whose high nibble matches kind, whatever their channel. A note-on with
// velocity 0 ends a note, so it is left out: for 0x90, {0x93, 60, 100} stays and {0x93, 60, 0}
// goes.
std::vector<Sent> only(const std::vector<Sent>& all, int kind) {
  std::vector<Sent> out;
  for (const Sent& m : all)
    if ((m.status & 0xF0) == kind && !(kind == 0x90 && m.data2 == 0)) out.push_back(m);
  return out;
}

// Times are measured from the engine's own clock, which is ahead of the loopback clock when
// playback starts. playFrom ends on a timer deadline, so the first advance(6) takes in one
// callback of three 2-ms steps.
TEST_F(SchedulerTest, EachSixMsCallbackRunsThreeStepsAndNotesLeaveOnTime) {
  std::vector<ChainEvent> events;
  for (int beat = 0; beat < 8; ++beat) {
    events.push_back(noteOn(SONG_START + beat * BEAT, 0, 60 + beat, 100));
    events.push_back(noteOff(SONG_START + beat * BEAT + 96, 0, 60 + beat));
  }
  installTrack(0, 0, events);
  playFrom(SONG_START);
  EngineState& s = engineState();
  // The engine's clock, where the song's clock starts: tick 3072 is due at this engine time.
  const std::uint32_t start = static_cast<std::uint32_t>(s.engineClockMs);
  EXPECT_GT(start, loopbackClock()) << "the engine clock has caught up with the system clock";

  advance(6);  // one callback
  EXPECT_EQ(static_cast<std::uint32_t>(s.engineClockMs), start + 6);
  // 3145 and 11375/15625 of a 1/4096 tick a step: three steps carry two whole ones.
  EXPECT_EQ(+s.subTickPos, (static_cast<std::uint32_t>(SONG_START) << 12) + 3 * 3145 + 2);
  // 9437 / 4096 is 2.3 ticks; tickPos names the next tick to process, so it stands at 3074.
  EXPECT_EQ(+s.tickPos, SONG_START + 2) << "ticks 3072 and 3073 are processed";

  advance(4200);
  const std::vector<Sent> ons = only(sent(PORT_A), 0x90);
  ASSERT_EQ(ons.size(), 8u);
  for (int beat = 0; beat < 8; ++beat) {
    const double late = (ons[beat].timeMs - start) - idealMs(SONG_START + beat * BEAT);
    EXPECT_GE(late, 0.0) << "beat " << beat;
    EXPECT_LT(late, 8.0) << "beat " << beat << ": within a step and a callback";
    EXPECT_EQ(ons[beat].data1, 60 + beat);
  }
  // About 2.3 ticks a callback: 4206 ms are 701 callbacks.
  EXPECT_NEAR(s.tickPos - SONG_START, 701 * 3 * 3145.728 / 4096.0, 2.0);
}

TEST_F(SchedulerTest, ALateNoteOnIsSilentButALateNoteOffIsSent) {
  installTrack(0, 0, {noteOn(3100, 0, 60, 100), noteOff(3110, 0, 60), noteOn(3200, 0, 62, 100)});
  // playFrom would also start the engine, so the locate is done alone and the cursor is moved
  // while playback is still stopped.
  program([] { locate(SONG_START); });
  // The cursor is left behind the track's position, as after a jump past its events.
  EngineState& s = engineState();
  track(0, 0).playEvent = track(0, 0).firstEvent;
  // Ticks 3100 and 3110 now lie behind the position, while 3200 is 50 ticks, about 130 ms, ahead
  // and so inside the 200 ms below. The note-off goes out although its note-on was passed over.
  s.trackPosMain[0] = 3150;
  sharedStore(&s.stopped, std::int16_t{0});
  advance(200);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x80, 60, 64}, {0x90, 62, 100}}));
}

// While the device refuses everything (its queue full behind a stalled server), the note-offs
// and the pedal's release that playback sends are lost to it: the notes stay listed and the pedal
// held, and the stop's notes-off ends them once the device takes messages again. Every note-on
// that reached the device is followed by its note-off, and the pedal goes up.
TEST_F(SchedulerTest, ReleasesADeviceRefusedGoOutWithTheStopsNotesOff) {
  std::vector<ChainEvent> events = {controller(SONG_START, 0, 64, 127)};
  // Notes start every 48 ticks (125 ms) and last 24 (62.5 ms). By 280 ms three have started, at 0,
  // 125 and 250 ms, and two have ended, at 62.5 and 187.5 ms.
  for (int i = 0; i < 12; ++i) {
    events.push_back(noteOn(SONG_START + i * 48, 0, 60 + i, 100));
    events.push_back(noteOff(SONG_START + i * 48 + 24, 0, 60 + i));
  }
  events.push_back(controller(SONG_START + 10 * 48, 0, 64, 0));
  installTrack(0, 0, events);
  playFrom(SONG_START);
  EngineState& s = engineState();
  advance(280);  // notes 60-62 on, 60 and 61 off
  setLoopbackQueueFull(true);
  advance(1200);  // the rest, pedal up included, refused
  sharedStore(&s.stopped, std::int16_t{1}, std::memory_order_seq_cst);
  // The request is raised outside program(), so the helper thread does not serve it and only the
  // advance calls below give the engine steps. It stays set while the releases are refused, which
  // lets a later step finish the work.
  sharedStore(&s.reqAllNotesOff, std::uint8_t{1});
  advance(30);
  EXPECT_EQ(+s.reqAllNotesOff, 1) << "not done while the device refuses";
  setLoopbackQueueFull(false);
  advance(30);
  EXPECT_EQ(+s.reqAllNotesOff, 0);

  const std::vector<Bytes> got = bytes(PORT_A);
  int notesOn = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].status != 0x90) continue;
    ++notesOn;
    // The search starts at the note-on itself, so a release sent before it cannot count.
    const auto off = std::find(got.begin() + static_cast<long>(i), got.end(), Bytes{0x80, got[i].data1, 64});
    EXPECT_NE(off, got.end()) << "note " << got[i].data1 << " was released";
  }
  EXPECT_EQ(notesOn, 3);
  EXPECT_EQ(got.back(), (Bytes{0xB0, 64, 0})) << "the pedal goes up after the notes";
}

TEST_F(SchedulerTest, ALoopedTrackReplaysItsBarAndReleasesItsNotesAtEachWrap) {
  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100), controller(SONG_START, 0, 64, 127),
                      noteOn(SONG_START + 2 * BEAT, 0, 64, 90), noteOff(SONG_START + BAR + 100, 0, 60)});
  // loopEnd is the last tick inside the loop: 3072 to 3839 is 768 ticks, or 2000 ms. The note-off
  // for 60 lies at 3940, beyond it, and 64 has none, so both releases in the expected list come
  // from the wrap, as does the pedal's.
  track(0, 0).loopEnd = SONG_START + BAR - 1;
  playFrom(SONG_START);
  advance(2 * 2000 + 1200);  // two wraps and the first half of the third bar
  const std::vector<Bytes> bar = {{0x90, 60, 100}, {0xB0, 64, 127}, {0x90, 64, 90}, {0x80, 60, 64}, {0x80, 64, 64},
                                  {0xB0, 64, 0}};
  std::vector<Bytes> expected;
  for (int pass = 0; pass < 2; ++pass) expected.insert(expected.end(), bar.begin(), bar.end());
  // The third pass has run 1200 ms and its last event, at beat 2, falls at 1000 ms, so the first
  // three messages appear once more without their releases.
  expected.insert(expected.end(), bar.begin(), bar.begin() + 3);
  EXPECT_EQ(bytes(PORT_A), expected);
  const Tick p = engineState().trackPosMain[0];
  EXPECT_GE(p, SONG_START);
  EXPECT_LT(p, SONG_START + BAR);
}

// A track of channel OFF plays its events on their own channels: at the wrap it releases the
// pedals its events held down there (and only those).
TEST_F(SchedulerTest, ATrackOfChannelOffReleasesThePedalsItsEventsHeldAtAWrap) {
  installTrack(0, 0, {controller(SONG_START, 3, 64, 127), controller(SONG_START, 5, 64, 100),
                      controller(SONG_START + 10, 6, 64, 127), controller(SONG_START + 20, 6, 64, 0),
                      noteOn(SONG_START + BEAT, 3, 60, 100), noteOff(SONG_START + 2 * BEAT, 3, 60)});
  // Channel 16 is the OFF setting, under which the event's own channel is sent. Channel 6 lifts
  // its pedal at the loop's tick 20, so the wrap has pedals to release on channels 3 and 5 alone.
  track(0, 0).channel = 16;
  track(0, 0).loopEnd = SONG_START + BAR - 1;
  playFrom(SONG_START);
  advance(2000 + 100);  // past the first wrap
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB3, 64, 127}, {0xB5, 64, 100}, {0xB6, 64, 127}, {0xB6, 64, 0},
                                               {0x93, 60, 100}, {0x83, 60, 64}, {0xB3, 64, 0}, {0xB5, 64, 0},
                                               {0xB3, 64, 127}, {0xB5, 64, 100}, {0xB6, 64, 127}, {0xB6, 64, 0}}));
}

TEST_F(SchedulerTest, ATrackOfChannelOffReleasesThePedalItsEventsHeldAtAnEntrySwitch) {
  EngineState& s = engineState();
  s.songMode = 1;
  const Tick handOver = entryRecord(0).endTick;
  installTrack(0, 0, {controller(handOver - 100, 2, 64, 127)});
  track(0, 0).channel = 16;
  playFrom(handOver - 150);
  // The round limit ends the loop after 2 seconds of engine time if the hand-over does not come,
  // so the test fails instead of hanging. The pedal's release must carry channel 2, taken from the
  // event, as the track's channel is OFF.
  for (int i = 0; i < 1000 && s.tickPos <= handOver + 2; ++i) advance(2);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB2, 64, 127}, {0xB2, 64, 0}}));
}

TEST_F(SchedulerTest, InSongModeAnEntryHandsOverEarlyByItsSuccessorsPreStart) {
  EngineState& s = engineState();
  s.songMode = 1;
  entryRecord(1).preStart = BEAT;
  // Entry 0 ends at 9216 and its successor's preStart is 192, so the successor takes over at 9024
  // and starts at 3072 - 192 = 2880.
  const Tick handOver = entryRecord(0).endTick - BEAT;  // 9024
  installTrack(0, 2, {noteOn(9000, 2, 40, 100)});      // still sounding at the hand-over
  installTrack(1, 0, {noteOn(2880, 0, 50, 100), noteOn(SONG_START, 0, 51, 100)});
  // With a delay of 10 this track starts at 2870, so its event at 2875 falls 5 ticks after the
  // hand-over, later than the at most 3 ticks checked below.
  installTrack(1, 1, {noteOn(2880 - 10 + 5, 1, 52, 100)});
  track(1, 1).delay = 10;
  playFrom(9000);
  // Up to and including the hand-over tick (a callback processes at most three ticks).
  for (int i = 0; i < 1000 && s.tickPos <= handOver; ++i) advance(2);
  // tickPos is the next tick to process, so it is 1 ahead once the hand-over tick is done, and up
  // to 3 if the same callback ran on.
  const Tick past = s.tickPos - handOver;
  ASSERT_GE(past, 1);
  ASSERT_LE(past, 3);
  EXPECT_EQ(+s.songPosition, 1);
  EXPECT_EQ(+s.curEntry, entryAt(1));
  EXPECT_EQ(+s.curPatternShown, 1);
  EXPECT_EQ(+s.trackPosMain[0], 2880 + past) << "the successor starts at 3072 - preStart";
  EXPECT_EQ(+s.trackPosMain[1], 2880 - 10 + past) << "minus the track's delay";
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x92, 40, 100}, {0x82, 40, 64}, {0x90, 50, 100}}));
  advance(600);
  EXPECT_EQ(bytes(PORT_A).back(), (Bytes{0x90, 51, 100})) << "its 3072 plays at the old entry's end";
}

TEST_F(SchedulerTest, ACycleJumpsBackOnlyWhenItIsAtLeast191TicksLong) {
  EngineState& s = engineState();
  for (Tick length : {190, 191}) {
    SCOPED_TRACE(length);
    sharedStore(&s.stopped, std::int16_t{1});
    s.cycle = 1;
    s.cycleJumped = 0;
    s.leftLocator = SONG_START;
    s.rightLocator = SONG_START + length;
    playFrom(SONG_START);
    // Without a jump the loop runs on to tick 3272, beyond either right locator (3262 or 3263), so
    // a short cycle is seen to be passed, not merely unfinished.
    for (int i = 0; i < 1000 && s.tickPos < SONG_START + 200 && !s.cycleJumped; ++i) advance(2);
    EXPECT_EQ(+s.cycleJumped, length == 191 ? 1 : 0);
    if (length == 191) {
      EXPECT_LT(+s.tickPos, SONG_START + 5) << "back at the left locator";
    } else {
      EXPECT_GE(+s.tickPos, SONG_START + 200) << "played on past the right locator";
    }
  }
}

// Writes one recorded note into the recording chain, as the input path would.
void recordNote(Tick time, int note) {
  EngineState& s = engineState();
  FarPtr at = s.recWrite;
  // A failed put ends this helper only; the calling test carries on, as a fatal assertion returns
  // from the function it stands in.
  ASSERT_EQ(putSlot(at, toSlots(noteOn(static_cast<std::uint32_t>(time), 0, note, 100))[0]), 1);
  s.recWrite = at;
  s.takeHasData = 1;
}

TEST_F(SchedulerTest, CycleRecordingStoresEachTakeAndPlaysItOnTheNextPass) {
  EngineState& s = engineState();
  s.cycle = 1;
  s.leftLocator = SONG_START;
  s.rightLocator = SONG_START + 2 * BEAT;
  s.takeRecording = 1;
  s.recWrite = beginChain();
  playFrom(SONG_START);
  recordNote(3100, 70);
  // Read before the wrap, which stores this chain as the take's events and gives recStart a fresh
  // one; the same address must turn up in the take's track.
  const FarPtr firstTake = s.recStart;
  for (int i = 0; i < 1000 && !s.cycleJumped; ++i) advance(2);
  EXPECT_EQ(+track(TAKE_PATTERN, 0).hasData, 1);
  EXPECT_EQ(+track(TAKE_PATTERN, 0).firstEvent, firstTake);
  EXPECT_EQ(+s.takeIndex, 1);
  EXPECT_EQ(+s.takeMask, 1);
  EXPECT_EQ(+s.takeHasData, 0);
  EXPECT_NE(+s.recStart, firstTake) << "the next take is written into fresh chunks";
  EXPECT_EQ(+s.recWrite, +s.recStart);
  EXPECT_EQ(+s.stopped, 0);
  clearSent();
  // The recorded tick 3100 lies 28 ticks, about 73 ms, into the second pass, so 200 ms reaches it.
  advance(200);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x90, 70, 100}})) << "the take layer plays the stored take";
}

TEST_F(SchedulerTest, TheSixteenthTakeFillsTrack16AndStopsTheTransport) {
  EngineState& s = engineState();
  s.cycle = 1;
  s.leftLocator = SONG_START;
  s.rightLocator = SONG_START + 2 * BEAT;
  s.takeRecording = 1;
  // Index 15 is the last of the sixteen take tracks, so a single wrap, 1000 ms after the start,
  // fills it and stops the transport without fifteen passes before it.
  s.takeIndex = 15;
  s.recWrite = beginChain();
  playFrom(SONG_START);
  recordNote(3100, 70);
  for (int i = 0; i < 1000 && !s.stopped; ++i) advance(2);
  EXPECT_EQ(+s.takeStopped, 1);
  EXPECT_EQ(+track(TAKE_PATTERN, 15).hasData, 1);
  EXPECT_EQ(s.takeMask & 0x8000, 0x8000);
  EXPECT_EQ(+s.cycleJumped, 1);
}

TEST_F(SchedulerTest, TheMetronomeAccentsEachBarAcrossASignatureChange) {
  EngineState& s = engineState();
  // The first bar has four beats from 3072 and 3/4 begins at 3840, so the accents fall on beats 0,
  // 4 and 7. Beat 7 is due at 3500 ms and beat 8 not until 4000.
  const BuiltChain map = buildChain({signatureEvent(SONG_START, 4, 4), signatureEvent(SONG_START + BAR, 3, 4)});
  s.signatureInForce.firstEvent = map.first;
  s.signatureTrackOn = 1;
  s.clickPlaying = 1;
  playFrom(SONG_START);
  advance(3700);  // beats 0 to 7
  std::vector<int> velocities;
  for (const Sent& m : sent(PORT_A)) {
    EXPECT_EQ(m.status, 0x99);
    EXPECT_EQ(m.data1, 37);
    if (m.data2 != 0) velocities.push_back(m.data2);
  }
  EXPECT_EQ(velocities, (std::vector<int>{127, 87, 87, 87, 127, 87, 87, 127}));
  EXPECT_EQ(+s.beatsPerBar, 3);
  EXPECT_EQ(+s.beatTicks, BEAT);
}

TEST_F(SchedulerTest, TempoEventsChangeTheClockStep) {
  EngineState& s = engineState();
  // Done before firstEvent is overwritten, because afterwards the old chain could no longer be
  // reached through the track.
  releaseSpecialTrack(s.tempoTrack);
  // The second tempo falls exactly on beat 1, so the first gap is a full beat at 120 (500 ms) and
  // the later ones are beats at 240 (250 ms).
  const BuiltChain tempo = buildChain({tempoEvent(0, 120), tempoEvent(SONG_START + BEAT, 240)});
  s.tempoTrack.firstEvent = tempo.first;
  s.tempoTrack.chunkCount = static_cast<std::int16_t>(tempo.chunks);
  s.tempoTrackOn = 1;
  std::vector<ChainEvent> beats;
  for (int b = 0; b < 4; ++b) beats.push_back(noteOn(SONG_START + b * BEAT, 0, 60, 100));
  installTrack(0, 0, beats);
  playFrom(SONG_START);
  EXPECT_EQ(+s.tickStep, 3145u);
  advance(1200);
  EXPECT_EQ(+s.tickStep, tickStepForTempo(240));
  EXPECT_EQ(+s.trackTempo, 240);
  const std::vector<Sent> ons = only(sent(PORT_A), 0x90);
  ASSERT_EQ(ons.size(), 4u);
  EXPECT_NEAR(static_cast<double>(ons[1].timeMs - ons[0].timeMs), 500.0, 6.0);
  EXPECT_NEAR(static_cast<double>(ons[2].timeMs - ons[1].timeMs), 250.0, 6.0);
  EXPECT_NEAR(static_cast<double>(ons[3].timeMs - ons[2].timeMs), 250.0, 6.0);
}

TEST_F(SchedulerTest, TrackAndEntryParametersTransformEachMessage) {
  EngineState& s = engineState();
  struct Case {
    const char* what;
    ChainEvent event;
    int channel, transpose, velocity, compress, port;
    bool songMode;
    int entryTranspose;
    int noTransposeChannel;  // marked in port A's table, -1 none
    Bytes expected;
  };
  // After the event come channel, transpose, velocity, compress, port, songMode, entryTranspose
  // and noTransposeChannel. Transposes add up: 60 + 5 + 7 = 72; a marked output channel on port A
  // leaves out the entry's 7, so 60 + 2 = 62. Compression 1 moves a velocity halfway to 64: (100 +
  // 64) / 2 = 82 and (20 + 64) / 2 = 42, and the offset of 10 is added after it, giving 92. The
  // lower velocity bound is 1, since a note-on of 0 would end the note.
  const Case cases[] = {
      {"the track's channel replaces the event's", noteOn(3072, 0, 60, 100), 3, 0, 0, 0, 0, false, 0, -1, {0x93, 60, 100}},
      {"channel OFF keeps the event's", noteOn(3072, 5, 60, 100), 16, 0, 0, 0, 0, false, 0, -1, {0x95, 60, 100}},
      {"track transpose", noteOn(3072, 0, 60, 100), 3, 5, 0, 0, 0, false, 0, -1, {0x93, 65, 100}},
      {"entry transpose adds in song mode", noteOn(3072, 0, 60, 100), 3, 5, 0, 0, 0, true, 7, -1, {0x93, 72, 100}},
      {"entry transpose only in song mode", noteOn(3072, 0, 60, 100), 3, 0, 0, 0, 0, false, 7, -1, {0x93, 60, 100}},
      {"a drum channel keeps only the track's transpose", noteOn(3072, 0, 60, 100), 3, 2, 0, 0, 0, true, 7, 3,
       {0x93, 62, 100}},
      {"the table of the output port counts", noteOn(3072, 0, 60, 100), 3, 2, 0, 0, 1, true, 7, 3, {0x93, 69, 100}},
      {"the table is looked up by the output channel", noteOn(3072, 3, 60, 100), 4, 0, 0, 0, 0, true, 7, 3,
       {0x94, 67, 100}},
      {"notes clamp at 127", noteOn(3072, 0, 60, 100), 3, 100, 0, 0, 0, false, 0, -1, {0x93, 127, 100}},
      {"notes clamp at 0", noteOn(3072, 0, 60, 100), 3, -100, 0, 0, 0, false, 0, -1, {0x93, 0, 100}},
      {"polyphonic pressure is transposed", shortEvent(0xA0, 3072, 60, 50), 3, 5, 0, 0, 0, false, 0, -1, {0xA3, 65, 50}},
      {"controllers are not", controller(3072, 0, 60, 50), 3, 5, 10, 1, 0, false, 0, -1, {0xB3, 60, 50}},
      {"compression pulls down towards 64", noteOn(3072, 0, 60, 100), 3, 0, 0, 1, 0, false, 0, -1, {0x93, 60, 82}},
      {"compression pulls up towards 64", noteOn(3072, 0, 60, 20), 3, 0, 0, 1, 0, false, 0, -1, {0x93, 60, 42}},
      {"velocity offset after compression", noteOn(3072, 0, 60, 100), 3, 0, 10, 1, 0, false, 0, -1, {0x93, 60, 92}},
      {"velocity clamps at 1", noteOn(3072, 0, 60, 100), 3, 0, -127, 0, 0, false, 0, -1, {0x93, 60, 1}},
      {"velocity clamps at 127", noteOn(3072, 0, 60, 100), 3, 0, 100, 0, 0, false, 0, -1, {0x93, 60, 127}},
      {"velocity 0 is left alone", noteOn(3072, 0, 60, 0), 3, 0, 10, 1, 0, false, 0, -1, {0x93, 60, 0}},
      {"note-off velocity is left alone", noteOff(3072, 0, 60, 30), 3, 0, 10, 1, 0, false, 0, -1, {0x83, 60, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installTrack(0, 0, {c.event});
    TrackRecord& t = track(0, 0);
    t.channel = static_cast<std::uint8_t>(c.channel);
    t.transpose = static_cast<std::int8_t>(c.transpose);
    t.velocity = static_cast<std::int8_t>(c.velocity);
    t.compress = static_cast<std::uint8_t>(c.compress);
    t.port = static_cast<std::uint8_t>(c.port);
    s.songMode = c.songMode;
    entryRecord(0).transpose = static_cast<std::int8_t>(c.entryTranspose);
    // The whole table is rewritten for each case, so a mark from the case before is gone; with -1
    // no channel matches.
    for (int ch = 0; ch < 16; ++ch) s.noTransposeA[ch] = ch == c.noTransposeChannel;
    for (std::int16_t& seen : s.chanNoteSeen[c.port]) seen = 0;
    s.trackActivity[0] = 0;
    s.trackLevel[0] = 0;
    playFrom(SONG_START);
    clearSent();
    advance(12);
    sharedStore(&s.stopped, std::int16_t{1});
    EXPECT_EQ(bytes(c.port), (std::vector<Bytes>{c.expected}));
    EXPECT_TRUE(bytes(1 - c.port).empty());
    EXPECT_EQ(+s.trackActivity[0], 1);
    const bool noteOnKind = (c.expected.status & 0xF0) == 0x90;
    // The meter takes the velocity as sent, after compression, offset and clamping, or 128 for a
    // message that is not a note-on. The row with velocity 0 counts as a note-on here, so it
    // expects level 0 and its channel marked as seen.
    EXPECT_EQ(+s.trackLevel[0], noteOnKind ? c.expected.data2 : 128);
    EXPECT_EQ(+s.chanNoteSeen[c.port][c.expected.status & 0x0F], noteOnKind ? 1 : 0);
  }
}

TEST_F(SchedulerTest, MutesSolosEnablesAndDropMasksSilenceATrackButPassOverItsEvents) {
  EngineState& s = engineState();
  struct Case {
    const char* what;
    std::function<void()> set;
    bool sounds;
  };
  // Drop masks have one bit per track: 1 drops track 0, which holds the note, and 2 drops track 1.
  // Mixer entries go by port and output channel, 2 here; once anySolo is set, a channel sounds if
  // its own solo is on.
  const Case cases[] = {
      {"nothing set", [] {}, true},
      {"track muted", [] { track(0, 0).mute = 1; }, false},
      {"not enabled (another track soloed)", [&s] { s.playEnableMain[0] = 0; }, false},
      {"dropped at this song position", [] { entryRecord(0).dropMask = 1; }, false},
      {"another track dropped", [] { entryRecord(0).dropMask = 2; }, true},
      {"mixer mutes the channel", [&s] { s.mixer[PORT_A].chanMute[2] = 1; }, false},
      {"mixer mutes the channel on the other port", [&s] { s.mixer[PORT_B].chanMute[2] = 1; }, true},
      {"another channel soloed", [&s] { s.mixer[PORT_A].anySolo = 1; s.mixer[PORT_A].chanSolo[5] = 1; }, false},
      {"this channel soloed", [&s] { s.mixer[PORT_A].anySolo = 1; s.mixer[PORT_A].chanSolo[2] = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100)});
    track(0, 0).channel = 2;
    for (int t = 0; t < 24; ++t) s.playEnableMain[t] = 1;
    entryRecord(0).dropMask = 0;
    for (MixerPort& port : s.mixer) {
      port.anySolo = 0;
      for (int ch = 0; ch < 16; ++ch) port.chanMute[ch] = port.chanSolo[ch] = 0;
    }
    c.set();
    playFrom(SONG_START);
    clearSent();
    advance(12);
    sharedStore(&s.stopped, std::int16_t{1});
    EXPECT_EQ(bytes(PORT_A).size(), c.sounds ? 1u : 0u);
    // The cursor is at the end even where nothing sounded, so lifting a mute later does not bring
    // the old note out.
    EXPECT_EQ(getKind(track(0, 0).playEvent), END) << "the event was passed over";
  }
}

TEST_F(SchedulerTest, AnEntryMarkedStopEndsPlaybackWithItsNotesReleased) {
  EngineState& s = engineState();
  s.songMode = 1;
  entryRecord(1).stop = 1;
  // The note starts 16 ticks before entry 0 ends at 9216 and has no note-off, so the 0x80 expected
  // below comes from the stop.
  installTrack(0, 0, {noteOn(9200, 0, 60, 100)});
  playFrom(9190);
  advance(200);
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.songStopReached, 1);
  EXPECT_EQ(+s.songPosition, 1);
  EXPECT_EQ(+s.curPatternShown, 1);
  EXPECT_EQ(+s.tickPos, 9216) << "the stop entry's first tick is not played";
  // The engine raised this request itself, and the steps that keep running while stopped clear it
  // without help from program().
  EXPECT_EQ(+s.reqAllNotesOff, 0) << "the all-notes-off it asked for has been served";
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 64}}));
}

TEST_F(SchedulerTest, TheClockStopsOnceAtTheLargestPosition) {
  EngineState& s = engineState();
  playFrom(MAX_POSITION - 10);
  advance(100);
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.maxLengthReached, 1);
  EXPECT_LT(s.tickPos, MAX_POSITION + 1);
  s.maxLengthReached = 0;  // the program's poll took it
  advance(100);
  EXPECT_EQ(+s.maxLengthReached, 0) << "while stopped the clock does not report it again";
}

TEST_F(SchedulerTest, PunchInAtTheLeftLocatorAndOutAtTheRight) {
  EngineState& s = engineState();
  s.punch = 1;
  s.leftLocator = SONG_START + BEAT;
  s.rightLocator = SONG_START + 2 * BEAT;
  s.currentTrack = 5;
  // This note has no note-off, so it still sounds when the punch-in mutes the track, and the 0x85
  // below is the release that goes with the mute.
  installTrack(0, 5, {noteOn(SONG_START, 5, 60, 100)});
  playFrom(SONG_START);
  for (int i = 0; i < 1000 && s.tickPos <= s.leftLocator - 23; ++i) advance(2);
  EXPECT_EQ(+s.punchState, 1) << "from 23 ticks before the left locator";
  EXPECT_EQ(+s.recordingActive, 1);
  EXPECT_EQ(+s.recording, 1);
  EXPECT_EQ(+s.clickRecording, 1);
  EXPECT_EQ(+s.recTrack, 5);
  EXPECT_EQ(+track(0, 5).mute, 1) << "the record track is muted";
  EXPECT_EQ(+s.recWrite, +s.recStart);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x95, 60, 100}, {0x85, 60, 64}})) << "its sounding notes released";
  for (int i = 0; i < 1000 && s.tickPos <= s.rightLocator; ++i) advance(2);
  EXPECT_EQ(+s.punchState, 2);
  EXPECT_EQ(+s.recordingActive, 0);
  EXPECT_EQ(+track(0, 5).mute, 0) << "its mute is restored";
}

TEST_F(SchedulerTest, InSongModeTheParallelPatternPlaysUntransposedBesideTheEntry) {
  EngineState& s = engineState();
  s.songMode = 1;
  entryRecord(0).transpose = 12;
  installTrack(0, 0, {noteOn(SONG_START + 10, 0, 60, 100)});
  installTrack(PARALLEL_PATTERN, 3, {noteOn(SONG_START + 10, 3, 50, 90)});
  s.editParallel = 1;  // the parallel layer's meters are shown
  playFrom(SONG_START);
  advance(100);
  // Both notes fall on tick 3082 and the main layer's goes first. Its 60 gains the entry's 12, the
  // parallel 50 does not.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x90, 72, 100}, {0x93, 50, 90}}));
  // trackActivity is indexed by track and shared by the layers, so editParallel decides which
  // layer shows in it.
  EXPECT_EQ(+s.trackActivity[3], 1);
  EXPECT_EQ(+s.trackActivity[0], 0) << "the main layer's meters are not shown";
  // Pattern mode leaves the parallel pattern out.
  s.songMode = 0;
  installTrack(0, 0, {noteOn(SONG_START + 10, 0, 60, 100)});
  playFrom(SONG_START);
  clearSent();
  advance(100);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x90, 60, 100}}));
}

}  // namespace
