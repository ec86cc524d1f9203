// Modify Track and Freeze Track Parameters: each modification and its limits on a small track,
// the part with the note-offs that follow their note-ons out of it, quantize "NO" back to the
// played timing, freezing a delay, and the question and undo of the commands.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "processing/modify_track.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Feeds hand-built event lists through the track modifications and compares the decoded chain with
// the list it should become. The table calls modifyTrack directly with its range as arguments,
// while the tests after it use modifyTrackConfirmed and freezeTrackParamsCommand, where the part
// switch, the undo copy and the message boxes come in. modifySettings() is shared state that has
// to be filled before the call; the freeze takes its values from the track record instead. Undo is
// checked on the raw slot bytes rather than on decoded events.
constexpr Tick T = SONG_START;
constexpr Tick WHOLE = 0xFF000;

struct ModifyCase {
  const char* name;
  ModifySettings settings;
  // Note-ons decide what belongs to the range, from included and to excluded: in the part case to
  // is T + 100, and the note starting exactly there keeps its pitch 64.
  Tick from, to;
  std::vector<ChainEvent> track;
  // Holds the untouched events too, so a modification that reaches too far fails just like one
  // that does nothing.
  std::vector<ChainEvent> modified;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ModifyCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ModifyCase& c, std::ostream* out) { *out << c.name; }

// Takes a plain function pointer, so only lambdas without captures convert to it. Whatever a case
// does not set keeps the value of a fresh ModifySettings.
ModifySettings with(void (*set)(ModifySettings&)) {
  ModifySettings m;
  set(m);
  return m;
}

// The channel is OR-ed into the low four bits of the status, so it must be 0 to 15; a larger one
// would alter the event kind.
ChainEvent polyPressure(Tick time, int channel, int note, int value) { return shortEvent(0xA0 | channel, time, note, value); }

// Compression n divides the distance from 64 by 2 to the power n, rounding down: with 1, velocity
// 127 gives 64 + 31 = 95. The order case depends on compressing first: 124 goes to 64 + 60 / 4 =
// 79, then + 10 = 89, whereas adding first would stop at 127 and end at 79. Note-offs keep their
// release velocity. In the last case the first note becomes 72 while an original 72 is still
// sounding, so a note-off has to be matched by the old pitch, before the new one can confuse the
// two.
const ModifyCase CASES[] = {
    {"transpose 12 limits 120 to 127, note-off and poly pressure too",
     with([](ModifySettings& m) { m.transposeOn = true; m.transpose = 12; }), 0, WHOLE,
     {noteOn(T, 0, 120, 90), polyPressure(T + 5, 0, 120, 30), controller(T + 6, 0, 7, 100), noteOff(T + 50, 0, 120)},
     {noteOn(T, 0, 127, 90), polyPressure(T + 5, 0, 127, 30), controller(T + 6, 0, 7, 100), noteOff(T + 50, 0, 127)}},
    {"velocity -99 on 64 gives 1; 127 + 20 gives 127",
     with([](ModifySettings& m) { m.velocityOn = true; m.velocity = -99; }), 0, WHOLE,
     {noteOn(T, 0, 60, 64), noteOff(T + 50, 0, 60, 64)},
     {noteOn(T, 0, 60, 1), noteOff(T + 50, 0, 60, 64)}},
    {"velocity +20 stops at 127",
     with([](ModifySettings& m) { m.velocityOn = true; m.velocity = 20; }), 0, WHOLE,
     {noteOn(T, 0, 60, 120), noteOff(T + 50, 0, 60)},
     {noteOn(T, 0, 60, 127), noteOff(T + 50, 0, 60)}},
    {"compress 1 maps 1 to 32 and 127 to 95",
     with([](ModifySettings& m) { m.compressOn = true; m.compress = 1; }), 0, WHOLE,
     {noteOn(T, 0, 60, 1), noteOn(T, 0, 62, 127), noteOff(T + 50, 0, 60), noteOff(T + 50, 0, 62)},
     {noteOn(T, 0, 60, 32), noteOn(T, 0, 62, 95), noteOff(T + 50, 0, 60), noteOff(T + 50, 0, 62)}},
    {"compress first, then velocity",
     with([](ModifySettings& m) { m.compressOn = true; m.compress = 2; m.velocityOn = true; m.velocity = 10; }), 0,
     WHOLE,
     {noteOn(T, 0, 60, 124), noteOff(T + 50, 0, 60)},
     {noteOn(T, 0, 60, 89), noteOff(T + 50, 0, 60)}},
    {"channel 6 on notes and channel events, system exclusive untouched",
     with([](ModifySettings& m) { m.channelOn = true; m.channel = 5; }), 0, WHOLE,
     {noteOn(T, 0, 60, 90), sysex(T + 1, {1, 0xF7}), programChange(T + 2, 9, 4), noteOff(T + 50, 0, 60)},
     {noteOn(T, 5, 60, 90), sysex(T + 1, {1, 0xF7}), programChange(T + 2, 5, 4), noteOff(T + 50, 5, 60)}},
    {"part: the note-off follows its note-on out of the part; later notes stay",
     with([](ModifySettings& m) { m.transposeOn = true; m.transpose = -2; }), T, T + 100,
     {noteOn(T - 10, 0, 50, 90), noteOn(T, 0, 60, 90), noteOff(T + 5, 0, 50), noteOn(T + 100, 0, 64, 90),
      noteOff(T + 150, 0, 60), noteOff(T + 190, 0, 64)},
     {noteOn(T - 10, 0, 50, 90), noteOn(T, 0, 58, 90), noteOff(T + 5, 0, 50), noteOn(T + 100, 0, 64, 90),
      noteOff(T + 150, 0, 58), noteOff(T + 190, 0, 64)}},
    {"transposed notes keep their own note-offs where the new pitch meets a later note",
     with([](ModifySettings& m) { m.transposeOn = true; m.transpose = 12; }), 0, WHOLE,
     {noteOn(T, 0, 60, 90), noteOn(T + 5, 0, 72, 80), noteOff(T + 10, 0, 60), noteOff(T + 300, 0, 72)},
     {noteOn(T, 0, 72, 90), noteOn(T + 5, 0, 84, 80), noteOff(T + 10, 0, 72), noteOff(T + 300, 0, 84)}},
};

class ModifyTrack : public ProcessingFixture, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(ModifyTrack, AppliesTheSwitchedOnModifications) {
  const ModifyCase& c = GetParam();
  modifySettings() = c.settings;
  installTrack(0, 0, c.track);
  program([&c] { modifyTrack(c.from, c.to, 0, 0); });
  EXPECT_EQ(events(0, 0), c.modified);
  EXPECT_EQ(+track(0, 0).hasData, 1);
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifyTrack, ::testing::ValuesIn(CASES));

using ModifyCommand = ProcessingFixture;

TEST_F(ModifyCommand, QuantizeNoInThePartGivesThePlayedTimingBack) {
  const std::vector<ChainEvent> played{noteOn(T + 5, 0, 60, 90), noteOff(T + 40, 0, 60), noteOn(T + 205, 0, 62, 90),
                                       noteOff(T + 240, 0, 62), noteOn(T + 401, 0, 64, 90), noteOff(T + 450, 0, 64)};
  installTrack(0, 0, played);
  quantizeTrack(track(0, 0).firstEvent, 16);
  const std::vector<ChainEvent> quantized = events(0, 0);
  // Guards the test itself: had quantize moved nothing, getting the played timing back would prove
  // nothing.
  ASSERT_NE(quantized, played);
  modifySettings().quantizeOn = true;
  modifySettings().quantize = MODIFY_QUANTIZE_NO;
  program([] { modifyTrack(T, T + 300, 0, 0); });
  // Two notes of two events each start before T + 300, so the first four events are the played
  // ones. Cutting both lists at index 4 works because quantize leaves the order of these events as
  // it was.
  std::vector<ChainEvent> expected(played.begin(), played.begin() + 4);
  expected.insert(expected.end(), quantized.begin() + 4, quantized.end());
  EXPECT_EQ(events(0, 0), expected) << "notes in the part come back, the one after it stays on the grid";
}

TEST_F(ModifyCommand, PartWithTheRightLocatorFirstChangesNothingButKeepsTheCopy) {
  installTrack(0, 0, {noteOn(T, 0, 60, 90), noteOff(T + 50, 0, 60)});
  const auto before = bytesOf(0, 0);
  modifySettings().transposeOn = true;
  modifySettings().transpose = 5;
  modifySettings().partModify = true;
  // This call takes pattern and track first and the locators last, the reverse of modifyTrack.
  // From T + 100 to T no note can qualify, yet the copy for undo is still made.
  program([] { modifyTrackConfirmed(0, 0, T + 100, T); });
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(trackUndo().undoValid, 1);
  // With the part switch off the same reversed locators no longer matter and the whole track is
  // transposed, 60 + 5 = 65.
  modifySettings().partModify = false;
  program([] { modifyTrackConfirmed(0, 0, T + 100, T); });
  EXPECT_EQ(events(0, 0)[0], noteOn(T, 0, 65, 90));
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_TRUE(poolOk());
}

TEST_F(ModifyCommand, FreezeWritesTheParametersIntoTheEventsAndZeroesThem) {
  installTrack(0, 0, {noteOn(4, 0, 60, 100), noteOff(30, 0, 60), controller(T, 2, 7, 100), noteOn(T + 10, 0, 62, 64),
                      noteOff(T + 60, 0, 62)});
  TrackRecord& r = track(0, 0);
  // Moves the first note-on from 4 to 0, not to -6, while its note-off goes the full way from 30
  // to 20, so that note shrinks from 26 to 20 ticks.
  r.delay = -10;
  r.transpose = 3;
  r.velocity = 10;
  r.compress = 1;
  r.channel = 4;
  r.loopEnd = T + 767;
  // The command has no track argument and works on the current track.
  engineState().currentTrack = 0;
  // Covers the event chain only; the parameters live in the track record, which is why delay is
  // checked separately after the cancel and after the undo.
  const auto before = bytesOf(0, 0);
  windowing.expectBox("Freeze track parameters?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  freezeTrackParamsCommand();
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(+track(0, 0).delay, -10);

  windowing.expectBox("Freeze track parameters?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  program([] { freezeTrackParamsCommand(); });
  // compression (100 -> 82, 64 -> 64), then velocity +10, transposition +3, delay -10.
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(0, 4, 63, 92), noteOff(20, 4, 63), controller(T - 10, 4, 7, 100),
                                                   noteOn(T, 4, 65, 74), noteOff(T + 50, 4, 65)}));
  const TrackRecord after = track(0, 0);
  EXPECT_EQ(after.delay, 0);
  EXPECT_EQ(after.transpose, 0);
  EXPECT_EQ(after.velocity, 0);
  EXPECT_EQ(after.compress, 0);
  EXPECT_EQ(after.channel, 4) << "the channel keeps its value";
  EXPECT_EQ(after.loopEnd, static_cast<std::int32_t>(T + 767));
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(+track(0, 0).delay, -10);
}

TEST_F(ModifyCommand, FreezeRefusals) {
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  freezeTrackParamsCommand();
  installTrack(0, 0, {controller(T, 0, 7, 1)});
  // Gives the freeze something to write, so the final check can tell a refusal from a run that
  // zeroed the parameter. No question is scripted here: the recording check has to come before it.
  track(0, 0).transpose = 3;
  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  freezeTrackParamsCommand();
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_EQ(+track(0, 0).transpose, 3);
}

}  // namespace
