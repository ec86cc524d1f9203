// The program's transport operations against the engine on the manual clock: Play, Stop and
// Pause with the MIDI clock messages, the release of sounding notes and the start positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/time_base.h"
#include "tests/engine/playback_fixture.h"

namespace {

using TransportTest = PlaybackFixture;

constexpr int CLOCK = 0xF8;

// Compares the whole status byte, channel included: 0xE3 counts the messages of channel 3 alone.
int countOf(const std::vector<Bytes>& messages, int status) {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const Bytes& m) { return m.status == status; }));
}
// The low four bits hold the channel and are masked off, so `kind` must have them zero or nothing
// matches.
int countKind(const std::vector<Bytes>& messages, int kind) {
  return static_cast<int>(
      std::count_if(messages.begin(), messages.end(), [&](const Bytes& m) { return (m.status & 0xF0) == kind; }));
}

TEST_F(TransportTest, PlayAtTheSongStartSendsStartThenAClockEveryEightTicks) {
  EngineState& s = engineState();
  s.clockOut = 1;
  program([] { transportPlay(); });
  EXPECT_EQ(+s.stopped, 0);
  EXPECT_EQ(+s.clockDelay, 0);
  // Checked before time moves on: Start leaves within Play itself, and the first clock waits for
  // the engine to run.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{MIDI_START, 0, 0}}));
  advance(500);
  const std::vector<Bytes> out = bytes(PORT_A);
  const Tick played = s.tickPos - SONG_START;
  // tickPos is the next tick to play, so this counts the multiples of 8 below `played`: 16 ticks
  // give (16 + 7) / 8 = 2 clocks, at offsets 0 and 8, and 17 ticks give 3.
  EXPECT_EQ(countOf(out, CLOCK), (played + 7) / 8) << "one clock on every tick divisible by 8, from 3072 on";
  EXPECT_TRUE(bytes(PORT_B).empty()) << "clock goes to port A only";
}

TEST_F(TransportTest, PlayElsewhereAnnouncesTheSongPositionAndHoldsTheClockUntilItIsReached) {
  EngineState& s = engineState();
  s.songMode = 1;
  s.songPosition = 1;  // starts at 9216
  s.clockOut = 1;
  // At 120 beats per minute the announced position is 134 sixteenths, reached at 9216 + 288.
  installTrack(1, 0, {noteOn(SONG_START + 288, 0, 60, 100)});
  program([] { transportPlay(); });
  EXPECT_EQ(+s.tickPos, 9216);
  // (9216 + 288 - 3072) / 48 = 134 sixteenths, the position checked below; until these 288 ticks
  // have passed the clock is held back.
  EXPECT_EQ(+s.clockDelay, 288);
  advance(800);
  const std::vector<Bytes> out = bytes(PORT_A);
  ASSERT_GE(out.size(), 4u);
  // The position goes out as two 7-bit values, low part first: 134 becomes 6 and 1.
  EXPECT_EQ(out[0], (Bytes{0xF2, 134 % 128, 134 / 128}));
  EXPECT_EQ(out[1], (Bytes{MIDI_CONTINUE, 0, 0}));
  EXPECT_EQ(out[2], (Bytes{CLOCK, 0, 0})) << "no clock before the announced position";
  EXPECT_EQ(out[3], (Bytes{0x90, 60, 100})) << "the first clock leaves at the tick of the announced position";
}

TEST_F(TransportTest, PlayStartsAtTheLeftLocatorWithCycleOnAndAtTheEntryLessItsLeadIn) {
  EngineState& s = engineState();
  struct Case {
    const char* what;
    bool songMode;
    bool cycle;
    int songPosition;
    int preStart;
    Tick expected;
  };
  // Song entries lie 6144 ticks apart here, so entry 2 starts at 3072 + 2 * 6144 = 15360. A bar is
  // 4 * 192 = 768 ticks, and the lead-in of 100 is rounded up to that.
  const Case cases[] = {
      {"pattern mode", false, false, 0, 0, SONG_START},
      {"cycle", false, true, 0, 0, 4000},
      {"song mode", true, false, 2, 0, 15360},
      {"song mode, a lead-in of 100 ticks takes a whole bar", true, false, 2, 100, 15360 - 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program([] { transportStop(); });
    s.songMode = c.songMode;
    s.cycle = c.cycle;
    // Set in the cases without cycle too, which shows that the locators count only while cycle is
    // on.
    s.leftLocator = 4000;
    s.rightLocator = 5000;
    s.songPosition = static_cast<std::uint8_t>(c.songPosition);
    entryRecord(c.songPosition).preStart = static_cast<std::int16_t>(c.preStart);
    program([] { transportPlay(); });
    EXPECT_EQ(+s.tickPos, c.expected);
    EXPECT_EQ(+s.stopped, 0);
  }
}

TEST_F(TransportTest, StopReleasesNotesTellsClockReceiversAndResetsWhenAsked) {
  EngineState& s = engineState();
  s.clockOut = 1;
  preferences().resetOnStop = true;
  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100)});
  program([] { transportPlay(); });
  advance(100);
  const Tick at = s.tickPos;
  // Drops the Start, the clocks and the note on, so that the counts below hold only what Stop
  // sends.
  clearSent();
  program([] { transportStop(); });
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.tickPos, at) << "stopping a running engine stays where it is";
  EXPECT_EQ(+s.lastSentPosition, -1);
  const std::vector<Bytes> out = bytes(PORT_A);
  EXPECT_EQ(countOf(out, MIDI_STOP), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), Bytes{0x80, 60, 64}), 1);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(countOf(out, 0xE0 | ch), 1) << "controller reset on channel " << ch;
  // Three control changes on each of the 16 channels, 48 in all, though the track's note went to
  // port A.
  EXPECT_EQ(countKind(bytes(PORT_B), 0xB0), 16 * 3) << "port B is reset too";
}

TEST_F(TransportTest, StopWhileStoppedReturnsToAStartPosition) {
  EngineState& s = engineState();
  // Static so that the hook set below can read it without a capture; each case gives it a new
  // value before Stop asks.
  static bool mainView = true;
  struct Case {
    const char* what;
    bool songMode;
    bool mainViewShown;
    Tick expected;
    // Expected after Stop. Each case begins with 4, so 4 here means that Stop left it alone.
    int songPosition;
  };
  const Case cases[] = {
      {"pattern mode, even with cycle on", false, true, SONG_START, 4},
      {"song mode in the main view: the first song position", true, true, SONG_START, 0},
      {"song mode in an editor: the song position recording refers to", true, false, 15360, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setTransportHooks({[] { return mainView; }, nullptr, &PlaybackFixture::delayHook});
    mainView = c.mainViewShown;
    s.songMode = c.songMode;
    s.cycle = 1;
    s.leftLocator = 4000;
    s.rightLocator = 5000;
    s.recordEntry = 2;
    s.songPosition = 4;
    program([] { locate(12345); });
    program([] { transportStop(); });
    EXPECT_EQ(+s.tickPos, c.expected);
    EXPECT_EQ(+s.songPosition, c.songPosition);
  }
}

TEST_F(TransportTest, PauseKeepsThePositionAndContinueGoesOnFromIt) {
  EngineState& s = engineState();
  s.clockOut = 1;
  // 200 ms are about 76 ticks at 120 beats per minute: the pause falls between the two notes, with
  // the first one still sounding because the track has no note off for it.
  installTrack(0, 0, {noteOn(SONG_START + 10, 0, 60, 100), noteOn(SONG_START + 300, 0, 62, 100)});
  program([] { transportPlay(); });
  advance(200);
  s.recording = 1;
  s.recordingActive = 1;
  clearSent();
  program([] { transportPause(); });
  const Tick at = s.tickPos;
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.recordingActive, 0);
  EXPECT_EQ(+s.recordPending, 1) << "the recording waits for the continue";
  std::vector<Bytes> out = bytes(PORT_A);
  EXPECT_EQ(countOf(out, MIDI_STOP), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), Bytes{0x80, 60, 64}), 1);
  advance(300);
  EXPECT_EQ(+s.tickPos, at) << "paused";

  clearSent();
  // The same call resumes: it takes the stopped engine on from where it stands and makes the
  // pending recording active again.
  program([] { transportPause(); });
  EXPECT_EQ(+s.stopped, 0);
  EXPECT_EQ(+s.tickPos, at);
  EXPECT_EQ(+s.recordingActive, 1);
  EXPECT_EQ(+s.recordPending, 0);
  advance(800);
  out = bytes(PORT_A);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], (Bytes{MIDI_CONTINUE, 0, 0}));
  EXPECT_EQ(std::count(out.begin(), out.end(), Bytes{0x90, 62, 100}), 1) << "playback went on from the pause";
  EXPECT_EQ(std::count(out.begin(), out.end(), Bytes{0x90, 60, 100}), 0);
}

}  // namespace
