// The number formats and the texts of positions, lengths and clock times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/song_settings.h"
#include "tests/model/song_fixture.h"

namespace {

using PositionFormatTest = SongFixture;

// Numbers are right-aligned in a fixed width and a minus sign takes one of the characters, so -12
// needs three and has no two-character text. formatBar is checked for each row: above 9999 it
// keeps four characters by lowering the thousands digit by 10, so 12345 gives 12 - 10 = 2 and
// reads "2345".
TEST(NumberFormat, TwoThreeAndFourCharacters) {
  struct Row {
    int value;
    const char* two;    // nullptr: not a two-character value
    const char* three;  // nullptr: not a three-character value
    const char* bar;
  } rows[] = {
      {0, " 0", "  0", "   0"},         {7, " 7", "  7", "   7"},      {10, "10", " 10", "  10"},
      {99, "99", " 99", "  99"},        {-5, nullptr, " -5", "  -5"},  {-12, nullptr, "-12", " -12"},
      {123, nullptr, "123", " 123"},    {999, nullptr, "999", " 999"}, {1000, nullptr, nullptr, "1000"},
      {1005, nullptr, nullptr, "1005"}, {1357, nullptr, nullptr, "1357"},
      {9999, nullptr, nullptr, "9999"}, {10000, nullptr, nullptr, "0000"},  // thousands digit 10 - 10
      {12345, nullptr, nullptr, "2345"},
      {-255, nullptr, nullptr, "-255"},  // tick 0 in 1/64 lies 255 bars before bar 1
  };
  for (const Row& r : rows) {
    if (r.two) {
      EXPECT_EQ(formatTwo(r.value), r.two) << r.value;
    }
    if (r.three) {
      EXPECT_EQ(formatThree(r.value), r.three) << r.value;
    }
    EXPECT_EQ(formatBar(r.value), r.bar) << r.value;
  }
}

struct PositionRow {
  std::vector<SignatureChange> map;
  // Ticks in one sub-beat. It is narrowed to the 16-bit setting editNoteLength, so rows have to
  // stay within that range.
  int noteLength;
  // When true, the sub-beat column stays blank and the ticks run through the whole beat from 0: 48
  // + 5 ticks into a beat read 53, where a sub-beat of 192 gives 1 and 54.
  bool simple;
  Tick position;
  const char* text;
};

// Tick 3072 is bar 1, beat 1, and a quarter note has 192 ticks. Earlier ticks need a division that
// rounds down: in 3/4 a bar has 576 ticks, bar -5 starts at 3072 - 6 * 576 = -384, and tick 0 lies
// 384 ticks into it, on beat 3.
TEST_F(PositionFormatTest, PositionsCountBarsBeatsSubBeatsAndTicksFrom1) {
  const std::vector<SignatureChange> fourFour = {{3072, 4, 4}};
  const std::vector<SignatureChange> threeFour = {{3072, 3, 4}};
  // The denominator sets the beat, here 96 ticks, so a bar has 7 * 96 = 672.
  const std::vector<SignatureChange> sevenEight = {{3072, 7, 8}};
  const std::vector<SignatureChange> threeThenFour = {{3072, 3, 4}, {4800, 4, 4}};  // 4/4 from bar 4
  const std::vector<SignatureChange> fourThenSeven = {{3072, 4, 4}, {4608, 7, 8}};  // 7/8 from bar 3
  // An event before 3072 sets the bars before bar 1: bar 0 starts at 2496 here, not at 2304 as in
  // 4/4.
  const std::vector<SignatureChange> pickUp = {{0, 3, 4}, {3072, 4, 4}};            // a 3/4 lead-in
  const PositionRow rows[] = {
      {fourFour, 48, false, 3072, "   1  1  1  1"},
      {fourFour, 48, false, 3072 + 768 + 192 + 48 + 5, "   2  2  2  6"},
      {fourFour, 16, false, 3072 + 768 + 192 + 48 + 5, "   2  2  4  6"},
      {fourFour, 192, false, 3072 + 768 + 192 + 48 + 5, "   2  2  1 54"},
      {fourFour, 48, true, 3072 + 768 + 192 + 48 + 5, "   2  2    53"},
      {fourFour, 48, false, 3071, "   0  4  4 48"},
      {fourFour, 48, false, 2304, "   0  1  1  1"},
      {fourFour, 48, false, 0, "  -3  1  1  1"},
      {fourFour, 48, false, 3072 + 999 * 768, "1000  1  1  1"},
      {fourFour, 48, false, 3072 + 1004 * 768 + 100, "1005  1  3  5"},
      {fourFour, 48, false, 0xFF000, "1357  1  1  1"},
      {threeFour, 48, false, 0, "  -5  3  1  1"},
      {threeFour, 48, false, 2495, "  -1  3  4 48"},
      {threeFour, 48, false, 2880, "   0  3  1  1"},
      {threeFour, 48, false, 3072, "   1  1  1  1"},
      {threeFour, 48, false, 3648, "   2  1  1  1"},
      {sevenEight, 48, false, 0, "  -4  4  1  1"},
      {sevenEight, 48, false, 3072 + 96 * 6 + 50, "   1  7  2  3"},
      {sevenEight, 48, false, 3072 + 672, "   2  1  1  1"},
      {threeThenFour, 48, false, 4799, "   3  3  4 48"},
      {threeThenFour, 48, false, 4800, "   4  1  1  1"},
      {threeThenFour, 48, false, 4800 + 768 + 200, "   5  2  1  9"},
      {fourThenSeven, 48, false, 4608 + 672 + 96, "   4  2  1  1"},
      {pickUp, 48, false, 0, "  -5  3  1  1"},
      {pickUp, 48, false, 2496, "   0  1  1  1"},
  };
  for (const PositionRow& r : rows) {
    // Several rows share one position, so the expected text helps to tell them apart in a failure.
    SCOPED_TRACE(r.text);
    setSignatureMap(r.map);
    songSettings().editNoteLength = static_cast<std::int16_t>(r.noteLength);
    preferences().simpleBarDisplay = r.simple;
    EXPECT_EQ(formatPosition(r.position), r.text) << "position " << r.position;
  }
}

// A length is split by the signatures it runs across, which is why the start is passed too. Within
// 3/4, 1727 is 2 * 576 + 2 * 192 + 3 * 48 + 47. The sub-beat of 48 ticks comes from the settings
// that the fixture has reset.
TEST_F(PositionFormatTest, LengthsCountFrom0AndStartAtTheirStart) {
  setSignatureMap({{3072, 3, 4}, {4800, 4, 4}});
  struct Row {
    Tick start, length;
    bool simple;
    const char* text;
  } rows[] = {
      {3072, 0, false, "   0  0  0  0"},
      {3072, 1, false, "   0  0  0  1"},
      {3072, 96, false, "   0  0  2  0"},
      {3072, 576, false, "   1  0  0  0"},
      {3072, 1727, false, "   2  2  3 47"},
      {3072, 2496, false, "   4  0  0  0"},    // three bars of 3/4, one of 4/4
      {4800, 768 + 200, false, "   1  1  0  8"},
      {4800, 768 + 200, true, "   1  1     8"},
  };
  for (const Row& r : rows) {
    preferences().simpleBarDisplay = r.simple;
    EXPECT_EQ(formatLength(r.start, r.length), r.text) << r.start << " + " << r.length;
  }
}

// songTempo holds hundredths of a beat per minute: 12000 is 120 beats or 384 ticks a second, so
// the 23040 ticks from 3072 to 26112 make one minute. Ticks before bar 1 read 0:00, parts of a
// second are dropped (61 beats are 30.5 seconds) and the text stops at 999:59.
TEST_F(PositionFormatTest, ClockAtFixedTempo) {
  struct Row {
    int songTempo;
    Tick position;
    const char* text;
  } rows[] = {
      {12000, 2999, "  0:00"},   {12000, 3072, "  0:00"},   {12000, 3072 + 192 * 61, "  0:30"},
      {12000, 26112, "  1:00"},  {12345, 100000, "  4:05"}, {100, 160000, "980:48"},
      {100, 163072, "999:59"},   // 1000 minutes
      {100, 0xFF000, "999:59"},
  };
  for (const Row& r : rows) {
    songSettings().songTempo = static_cast<std::int16_t>(r.songTempo);
    EXPECT_EQ(formatClock(r.position), r.text) << r.songTempo << " at " << r.position;
  }
}

// An empty chain has no event to take a tempo from. 23000 ticks make a minute here; the 6000 in
// songTempo would give about two, so the results tell the two sources apart.
TEST_F(PositionFormatTest, ClockWithTheTempoTrackOnButEmptyUsesTheTempoInForce) {
  setTempoMap({});
  songSettings().songTempo = 6000;  // not used
  EXPECT_EQ(formatClock(3072 + 23000), "  1:00");
  EXPECT_EQ(formatClock(49072), "  2:00");
  EXPECT_EQ(formatClock(3000), "  0:00");
}

// A tempo counts from its event, or from bar 1 if that is later, up to the next event. The 90 at
// tick 0 adds nothing in the first rows, since 120 takes over at 3072.
TEST_F(PositionFormatTest, ClockWithTheTempoTrackSumsItsSegmentsFromBar1) {
  struct Row {
    std::vector<TempoChange> map;
    Tick position;
    const char* text;
  } rows[] = {
      {{{0, 90}, {3072, 120}, {3072 + 23000, 60}}, 3072 + 23000, "  1:00"},
      {{{0, 90}, {3072, 120}, {3072 + 23000, 60}}, 3072 + 23000 + 11520, "  2:00"},  // 60000 + 60104
      {{{0, 90}, {3072, 120}, {3072 + 23000, 60}}, 2000, "  0:00"},
      {{{0, 60}, {3072 + 23000, 120}}, 3072 + 23000, "  2:00"},  // the event before bar 1 sets the start
      {{{0, 1}}, 3072 + 100000, "999:59"},
  };
  for (const Row& r : rows) {
    setTempoMap(r.map);
    EXPECT_EQ(formatClock(r.position), r.text) << r.position;
  }
}

// The bad values are written straight into the settings and the map. A sub-beat of 0 counts as one
// tick, so 5 ticks give sub-beat 5 + 1 and tick 0 + 1. The clock is asked one tick past bar 1 so
// that it has a time span to convert.
TEST_F(PositionFormatTest, ADamagedSongCannotMakeTheTextsDivideByZero) {
  songSettings().editNoteLength = 0;
  songSettings().songTempo = 10;
  EXPECT_EQ(formatPosition(3072 + 5), "   1  1  6  1");  // the beat counted in single ticks
  EXPECT_EQ(formatClock(3072 + 1), "  0:00");
  setTempoMap({{0, 0}});
  EXPECT_EQ(formatClock(3072 + 1), "  0:00");
}

}  // namespace
