// The input path's other customers on the manual clock: external sync (start, continue, stop,
// clock with its tempo measurement, song position pointer), the step collector, and internal
// recording of the engine's own output.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/midi_input_fixture.h"

namespace {

using MidiSync = MidiInputFixture;
using StepInput = MidiInputFixture;
using InternalRecording = MidiInputFixture;

std::vector<PostedMessage> only(const std::vector<PostedMessage>& all, std::uint32_t message) {
  std::vector<PostedMessage> out;
  for (const PostedMessage& m : all)
    if (m.message == message) out.push_back(m);
  return out;
}

// A start byte posts one MSG_LOCATE and sets extStarted, but stopped stays 1 until a clock byte
// comes. Each clock then allows eight ticks, so 24 clocks make the 192 ticks of a quarter note.
TEST_F(MidiSync, StartThenOneClockRunsEightTicksAndNoMoreWithoutClocks) {
  EngineState& s = engineState();
  s.extSync = 1;
  program([] { locate(SONG_START); });
  alignToTimer();
  feed({0xFA});
  const std::vector<PostedMessage> locates = only(posted(), MSG_LOCATE);
  ASSERT_EQ(locates.size(), 1u);
  EXPECT_EQ(locates[0].lParam, SONG_START);
  EXPECT_EQ(+s.extStarted, 1);
  EXPECT_EQ(+s.posChangedExternally, 1);
  EXPECT_EQ(+s.stopped, 1) << "the start only arms; the first clock starts";

  advance(100);
  EXPECT_EQ(now(), SONG_START);
  feed({0xF8});
  EXPECT_EQ(+s.stopped, 0);
  // Near 113 beats per minute 200 ms would be about 72 ticks, so halting at 8 shows that the
  // clocks received, not the elapsed time, limit the song.
  advance(200);
  EXPECT_EQ(now(), SONG_START + 8) << "one clock is eight ticks";
  advance(1000);
  EXPECT_EQ(now(), SONG_START + 8) << "no more clocks, no more ticks";
}

// A clock lasts 60000 / (24 * tempo) ms, so the tempo is 2500 divided by the milliseconds between
// two clocks: 2500 / 25 = 100. extTempo holds that value plus one.
TEST_F(MidiSync, ClocksAtAHundredBeatsPerMinuteSetThePaceAndTheMeasuredTempo) {
  EngineState& s = engineState();
  s.extSync = 1;
  program([] { locate(SONG_START); });
  alignToTimer();
  feed({0xFA});
  const int clocks = 30;
  for (int i = 0; i < clocks; ++i) {
    feed({0xF8});
    // The first clock has no earlier one to measure from. 2500 / 22 is 113 in integers, so
    // extTempo becomes 114.
    if (i == 0) EXPECT_EQ(+s.extTempo, 2500 / 22 + 1) << "the first clock assumes 22 ms";
    advance(25);  // 24 clocks a quarter note at 100 beats per minute
  }
  advance(100);
  EXPECT_EQ(now(), SONG_START + 8 * clocks) << "the budget, not the step, sets the pace";
  EXPECT_EQ(+s.extTempo, 100 + 1);

  // After a stop the master's clock goes on: the song stays where it stopped.
  feed({0xFC});
  EXPECT_EQ(+s.extStoppedFlag, 1);
  for (int i = 0; i < 10; ++i) {
    feed({0xF8});
    advance(25);
  }
  EXPECT_EQ(now(), SONG_START + 8 * clocks);

  // Continue resumes from there without a locate.
  posted();
  // The start's MSG_LOCATE was taken off the queue just above, so one found after this byte would
  // come from the continue itself.
  feed({0xFB});
  EXPECT_EQ(+s.extContinued, 1);
  EXPECT_TRUE(only(posted(), MSG_LOCATE).empty());
  feed({0xF8});
  advance(100);
  EXPECT_EQ(now(), SONG_START + 8 * clocks + 8);
}

// Note 60 arrives after the start but before the first clock and is dropped; note 62 follows the
// clock in the same feed and is kept. It is stamped SONG_START because no timer pass moves the
// song inside a feed.
TEST_F(MidiSync, TheFirstClockArmsAPendingRecording) {
  EngineState& s = engineState();
  s.extSync = 1;
  s.recWrite = s.recStart;
  s.writeChunk = s.freeFirst;
  s.recording = 1;
  program([] { locate(SONG_START); });
  feed({0xFA, 0x90, 60, 100});
  EXPECT_EQ(+s.recordingActive, 0) << "nothing is recorded before the first clock";
  feed({0xF8, 0x90, 62, 100});
  EXPECT_EQ(+s.recordingActive, 1);
  EXPECT_EQ(recorded(), (std::vector<ChainEvent>{noteOn(SONG_START, 0, 62, 100)}));
}

// The two data bytes are a 14-bit count, low seven bits first, of steps of six clocks or 48 ticks:
// 4 gives 3072 + 4 * 48 = 3264, and 127, 127 gives 16383 steps.
TEST_F(MidiSync, SongPositionPointerLocatesOnlyUnderExternalSync) {
  EngineState& s = engineState();
  feed({0xF2, 4, 0});
  EXPECT_TRUE(only(posted(), MSG_LOCATE).empty()) << "internal sync ignores it";

  s.extSync = 1;
  struct Case {
    int lsb, msb;
    Tick tick;
  };
  for (const Case c : {Case{4, 0, 3072 + 192}, Case{0, 0, 3072}, Case{0, 1, 3072 + 128 * 48}, Case{127, 127, 3072 + 16383 * 48}}) {
    sharedStore(&s.posChangedExternally, std::int16_t{0});
    feed({0xF2, c.lsb, c.msb});
    const std::vector<PostedMessage> locates = only(posted(), MSG_LOCATE);
    ASSERT_EQ(locates.size(), 1u) << c.lsb << " " << c.msb;
    EXPECT_EQ(locates[0].lParam, c.tick) << c.lsb << " " << c.msb;
    EXPECT_EQ(+s.posChangedExternally, 1);
  }
  feed({0x90, 60, 100});
  EXPECT_EQ(bytes(PORT_A).back(), (Bytes{0x90, 60, 100})) << "a channel message after it parses normally";
}

// stepHeld counts the keys down and stepCount the notes collected; the chord is handed over when
// stepHeld falls to 0. Size and position then stand in stepChordSize and stepChordPos, and
// stepCount is back at 0 for the next chord.
TEST_F(StepInput, AChordIsCompleteWhenEveryKeyIsReleased) {
  EngineState& s = engineState();
  s.stepInputOn = 1;
  s.stepPos = SONG_START + 192;
  feed({0x90, 60, 100, 0x90, 64, 90});
  s.stepPos = SONG_START + 384;  // the chord keeps the position of its first note
  feed({0x90, 67, 80, 0x80, 60, 0, 0x90, 64, 0});
  EXPECT_EQ(+s.stepChordReady, 0) << "one key is still held";
  EXPECT_EQ(+s.stepHeld, 1);
  feed({0x80, 67, 0});
  EXPECT_EQ(+s.stepChordReady, 1);
  EXPECT_EQ(+s.stepChordSize, 3);
  EXPECT_EQ(+s.stepChordPos, SONG_START + 192);
  EXPECT_EQ(+s.stepCount, 0);
  EXPECT_EQ(+s.stepHeld, 0);
  const int notes[3][3] = {{60, 100, 0x90}, {64, 90, 0x90}, {67, 80, 0x90}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.stepNotes[i].bytes[0], notes[i][0]) << i;
    EXPECT_EQ(s.stepNotes[i].bytes[1], notes[i][1]) << i;
    EXPECT_EQ(s.stepNotes[i].bytes[4], 0) << "released marks cleared";
    EXPECT_EQ(s.stepNotes[i].bytes[5], notes[i][2]) << i;
  }
  EXPECT_EQ(+s.somethingRecorded, 0) << "step input records nothing by itself";
}

// After both notes and the release of 60, stepCount is 2 and stepHeld 1. Neither the second strike
// of 60 nor its release may change them: counting that release alone would bring stepHeld to 0 and
// close the chord with 62 still down.
TEST_F(StepInput, AKeyStruckAgainInTheSameChordIsIgnored) {
  EngineState& s = engineState();
  s.stepInputOn = 1;
  feed({0x90, 60, 100, 0x90, 62, 100, 0x80, 60, 0, 0x90, 60, 110, 0x80, 60, 0});
  EXPECT_EQ(+s.stepChordReady, 0);
  EXPECT_EQ(+s.stepCount, 2);
  EXPECT_EQ(+s.stepHeld, 1);
  feed({0x80, 62, 0});
  EXPECT_EQ(+s.stepChordReady, 1);
  EXPECT_EQ(+s.stepChordSize, 2);
}

TEST_F(StepInput, FiftyHeldNotesCompleteAChordAndThePedalIsNoted) {
  EngineState& s = engineState();
  s.stepInputOn = 1;
  // Notes 30 to 78 are 49 different keys. The fiftieth below is 100, outside that range, because a
  // repeated key would be ignored.
  for (int i = 0; i < 49; ++i) feed({0x90, 30 + i, 100});
  EXPECT_EQ(+s.stepChordReady, 0);
  feed({0x90, 100, 100});
  EXPECT_EQ(+s.stepChordReady, 1);
  EXPECT_EQ(+s.stepChordSize, 50);
  EXPECT_EQ(+s.stepPedal, 0);
  feed({0xB0, 64, 63});
  EXPECT_EQ(+s.stepPedal, 0);
  feed({0xB0, 64, 64});
  EXPECT_EQ(+s.stepPedal, 1);
}

TEST_F(InternalRecording, TheEnginesOwnOutputIsRecordedLikeInput) {
  EngineState& s = engineState();
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<std::uint8_t>(i % 128));
  data.push_back(0xF7);
  const std::vector<ChainEvent> played = {noteOn(SONG_START + 10, 3, 60, 100), sysex(SONG_START + 20, data),
                                          controller(SONG_START + 30, 3, 7, 90), noteOff(SONG_START + 40, 3, 60)};
  installTrack(0, 0, played);
  installTrack(0, 1, {noteOn(SONG_START + 900, 0, 72, 100)});
  track(0, 0).channel = 16;
  s.midiThru = 0;
  s.internalRecPort = 1;  // port A
  recordFrom(SONG_START);
  // 300 ms at 120 beats per minute are about 115 ticks: past the last event at +40, but well short
  // of note 72 at +900.
  advance(300);
  EXPECT_EQ(recorded(), played);
  EXPECT_EQ(+s.sysexOpen, 0);
  EXPECT_EQ(+s.sysexStarted, 1);
  EXPECT_EQ(+s.sysexBytesIn, 0) << "only bytes from the input buffers are counted";

  s.internalRecPort = 0;
  // Recording is still active here, so note 72 is kept out by internalRecPort alone.
  advance(3000);
  EXPECT_GT(now(), SONG_START + 900);
  EXPECT_EQ(recorded(), played) << "without internal recording the output stays out";
}

}  // namespace
