// The tempo and signature lookups, bars/beats/ticks, track loops, the clock step and the song
// position pointer.
#include <gtest/gtest.h>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "tests/model/song_fixture.h"

namespace {

using TimeBaseTest = SongFixture;

TEST(BarsBeatsTicks, SplitsALengthInTheGivenSignature) {
  struct Row {
    Tick length;
    int num, den;
    BarsBeatsTicks expected;
  } rows[] = {
      {0, 4, 4, {0, 0, 0}},
      {767, 4, 4, {0, 3, 191}},
      {768, 4, 4, {1, 0, 0}},
      {768 + 192 + 5, 4, 4, {1, 1, 5}},
      {3072, 3, 4, {5, 1, 0}},        // the lead-in in 3/4
      {3072, 7, 8, {4, 4, 0}},        // and in 7/8
      {672 + 95, 7, 8, {1, 0, 95}},
      {1000, 6, 16, {3, 2, 40}},      // bar 288, beat 48
  };
  for (const Row& r : rows) {
    const BarsBeatsTicks got = barsBeatsTicks(r.length, r.num, r.den);
    EXPECT_EQ(got.bars, r.expected.bars) << r.length << " in " << r.num << "/" << r.den;
    EXPECT_EQ(got.beats, r.expected.beats) << r.length << " in " << r.num << "/" << r.den;
    EXPECT_EQ(got.ticks, r.expected.ticks) << r.length << " in " << r.num << "/" << r.den;
  }
}

TEST(BarsBeatsTicks, ADamagedSignatureCountsAs4_4InsteadOfDividingByZero) {
  const BarsBeatsTicks got = barsBeatsTicks(768 + 193, 0, 0);
  EXPECT_EQ(got.bars, 1);
  EXPECT_EQ(got.beats, 1);
  EXPECT_EQ(got.ticks, 1);
}

TEST_F(TimeBaseTest, TempoAtGivesTheNextEventAndTheTempoBeforeIt) {
  // 200 keeps bit 7 of byte 0 set: the whole byte is the tempo.
  setTempoMap({{3072, 90}, {4000, 200}, {6000, 60}});
  struct Row {
    Tick position;
    std::uint32_t cursorTime;  // 0xFFFFF: END
    int tempo;
  } rows[] = {
      {0, 3072, 120},     {3071, 3072, 120}, {3072, 3072, 120}, {3073, 4000, 90},
      {4000, 4000, 90},   {4001, 6000, 200}, {6000, 6000, 200}, {6001, 0xFFFFF, 60},
  };
  for (const Row& r : rows) {
    const TempoAt t = tempoAt(r.position);
    EXPECT_EQ(t.tempo, r.tempo) << "at " << r.position;
    if (r.cursorTime == 0xFFFFF)
      EXPECT_EQ(getKind(t.cursor), END) << "at " << r.position;
    else
      EXPECT_EQ(getTime(t.cursor), r.cursorTime) << "at " << r.position;
  }
}

TEST_F(TimeBaseTest, TempoAtOnTheNewTempoTrackIs120Everywhere) {
  EXPECT_EQ(tempoAt(0).tempo, 120);
  EXPECT_EQ(getTime(tempoAt(0).cursor), 0u);
  EXPECT_EQ(tempoAt(50000).tempo, 120);
  EXPECT_EQ(getKind(tempoAt(50000).cursor), END);
}

TEST_F(TimeBaseTest, SignatureAtKeepsTheLastChangeAtOrBeforeThePosition) {
  setSignatureMap({{3072, 3, 4}, {4800, 7, 8}, {5472, 4, 4}});
  struct Row {
    Tick position;
    std::uint32_t time;
    int num, den;
  } rows[] = {
      {0, 3072, 3, 4},  // before the first change: the first one
      {3072, 3072, 3, 4}, {4799, 3072, 3, 4}, {4800, 4800, 7, 8},
      {5471, 4800, 7, 8}, {5472, 5472, 4, 4}, {0xFF000, 5472, 4, 4},
  };
  for (const Row& r : rows) {
    const FarPtr s = signatureAt(r.position);
    EXPECT_EQ(getTime(s), r.time) << "at " << r.position;
    EXPECT_EQ(signatureOf(s).numerator, r.num) << "at " << r.position;
    EXPECT_EQ(signatureOf(s).denominator, r.den) << "at " << r.position;
  }
}

TEST_F(TimeBaseTest, LoopedSeekFoldsIntoTheLoopAndFindsTheFirstEventAtOrAfter) {
  installTrack(0, 0, {noteOn(100, 0, 60, 90), noteOn(3072, 0, 61, 90), noteOn(3072 + 200, 0, 62, 90),
                      noteOn(3072 + 232, 0, 63, 90), noteOn(3072 + 700, 0, 64, 90)});
  const FarPtr first = trackRecord(0, 0).firstEvent;
  struct Row {
    Tick position;
    Tick loopEnd;
    Tick folded;
    int note;  // of the event found; -1: END
  } rows[] = {
      {3072 + 1000, 3072 + 767, 3072 + 232, 63},  // the loop is 768 ticks long
      {3072 + 767, 3072 + 767, 3072 + 767, -1},   // its last tick
      {3072 + 768, 3072 + 767, 3072, 61},         // one past: the loop start
      {3072 + 1000, MAX_POSITION, 3072 + 1000, -1},  // no loop
      {50, 3072 + 767, 50, 60},                   // the lead-in is not folded
      {-40, 3072 + 767, 0, 60},                   // negative positions become 0
      {3072 + 5000, 3000, 3072 + 5000, -1},       // a loop end before the track start: no loop
  };
  for (const Row& r : rows) {
    Tick p = r.position;
    const FarPtr e = loopedSeek(first, p, r.loopEnd);
    EXPECT_EQ(p, r.folded) << "at " << r.position << " loop end " << r.loopEnd;
    if (r.note < 0)
      EXPECT_EQ(getKind(e), END) << "at " << r.position;
    else
      EXPECT_EQ(getData1(e), r.note) << "at " << r.position;
  }
}

TEST(TickStep, FollowsTheFixedTempo) {
  struct Row {
    int hundredths;
    std::uint32_t step;
  } rows[] = {{12000, 3145}, {15625, 4096}, {12345, 3236}, {100, 26}, {1, 0}, {0, 0}, {-500, 0}};
  for (const Row& r : rows) EXPECT_EQ(tickStepForFixedTempo(r.hundredths), r.step) << r.hundredths;
}

TEST_F(TimeBaseTest, SetSongTempoSetsTheEnginesStep) {
  setSongTempo(6000);
  EXPECT_EQ(+engineState().tickStep, 1572u);
  setSongTempo(12000);
  EXPECT_EQ(+engineState().tickStep, 3145u);
}

TEST_F(TimeBaseTest, SongPositionOutAnnouncesWhereTheFirstClockWillLeave) {
  EngineState& s = engineState();
  struct Row {
    int songTempo;   // hundredths; the tempo track is off
    Tick position;
    int announced;   // sixteenths since bar 1
    Tick clockDelay;
  } rows[] = {
      {12000, 3072 + 100, 2 + 2 + 4, 96 - 4 + 192},
      {12000, 3072 + 48 * 300 + 47, 300 + 2 + 4, 96 - 47 + 192},
      {4900, 3072 + 48, 1 + 0 + 4, 0 - 0 + 192},  // below 50 beats per minute no extra sixteenths
      {12000, 3072, 0, 0},
      {12000, 1000, 0, 2072},                     // in the lead-in: wait until bar 1
      {12000, 0xFF000, 0x3FFF, 96 - 0 + 192},     // beyond what 14 bits carry: the last position
  };
  for (const Row& r : rows) {
    songSettings().songTempo = static_cast<std::int16_t>(r.songTempo);
    s.reqSendOne = 0;
    EXPECT_EQ(songPositionOut(r.position), r.announced) << r.position;
    EXPECT_EQ(+s.reqSendOne, 1);
    EXPECT_EQ(+s.oneStatus, 0xF2);
    EXPECT_EQ(+s.oneData1, r.announced % 128) << r.position;
    EXPECT_EQ(+s.oneData2, r.announced / 128) << r.position;
    EXPECT_EQ(+s.onePort, 0);
    EXPECT_EQ(+s.clockDelay, r.clockDelay) << r.position;
    if (r.position > 3072 && r.announced < 0x3FFF) {  // the clock leaves exactly at the announced tick
      EXPECT_EQ(r.position + s.clockDelay, 3072 + 48 * r.announced);
    }
  }
}

TEST_F(TimeBaseTest, SongPositionOutTakesTheTempoTrackWhenItIsOn) {
  setTempoMap({{0, 120}, {6000, 200}});
  songSettings().songTempo = 6000;  // ignored while the tempo track is on
  EXPECT_EQ(songPositionOut(3072 + 48 * 40), 40 + 2 + 4);     // 120 beats per minute
  engineState().reqSendOne = 0;                                // taken by the engine
  EXPECT_EQ(songPositionOut(3072 + 48 * 100), 100 + 4 + 4);   // 200 from tick 6000 on
}

}  // namespace
