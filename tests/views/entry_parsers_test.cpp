// The six readers of the DoubleClickBox's text, with the accepted and refused inputs and limits.
#include <gtest/gtest.h>

#include <cstring>

#include "model/song_settings.h"
#include "tests/model/song_fixture.h"
#include "views/entry_parsers.h"

namespace {

using PositionParse = SongFixture;

// Written to an output before parsing. If it is still there after a refusal, the parser left the
// caller's value alone.
constexpr std::int32_t UNTOUCHED = -777;

// The expected value also says whether the parse succeeds, so a row needs no separate flag.
struct PositionRow {
  const char* text;
  std::int32_t expected;  // UNTOUCHED: the parse fails
};

void checkPositions(const PositionRow* rows, std::size_t n, Tick reference = 0) {
  for (std::size_t i = 0; i < n; ++i) {
    // Set again for each row, or a refused row would still hold the result of the one before it.
    Tick out = UNTOUCHED;
    const bool ok = parsePosition(rows[i].text, reference, out);
    EXPECT_EQ(ok, rows[i].expected != UNTOUCHED) << '"' << rows[i].text << '"';
    EXPECT_EQ(out, rows[i].expected) << '"' << rows[i].text << '"';
  }
}

TEST_F(PositionParse, BarsBeatsStepsAndTicksIn44) {
  // Bar 1 starts at tick 3072. A bar is 768 ticks, a beat 192 and a step 48, and each count, the
  // tick's too, starts from 1: "1 2 3 4" is 3072 + 1 * 192 + 2 * 48 + 3. Pieces that are left out
  // add nothing.
  const PositionRow rows[] = {
      {"3.2.1.1", 3072 + 2 * 768 + 192},
      {"1.1.1.1", 3072},
      {"0.0.0.0", 3072},  // counts of 0 and 1 add nothing
      {"1", 3072},
      {"2", 3072 + 768},
      {"1 2 3 4", 3072 + 192 + 2 * 48 + 3},
      {"1,1,2", 3072 + 48},
      {"1/1/1/5/3", 3072 + 4 + 2},  // pieces after the tick are ticks again
      {"  5..2", 3072 + 4 * 768 + 192},  // runs of delimiters are one
      {"9999", 3072 + 9998 * 768},
      {"", UNTOUCHED},
      {"...", UNTOUCHED},  // no piece
      {"10000", UNTOUCHED},  // a piece of five characters
      {"3.x.1", UNTOUCHED},
      {"-3", UNTOUCHED},
      {"3.2+", UNTOUCHED},
  };
  checkPositions(rows, std::size(rows));
}

TEST_F(PositionParse, LengthsCountFromZero) {
  lengthMode = 1;
  const PositionRow rows[] = {
      {"1.0.0.0", 768},
      {"0.1.0.0", 192},
      {"0.0.2.5", 2 * 48 + 5},
      {"0", 0},
  };
  checkPositions(rows, std::size(rows));
  // Set back by hand so that later parses read positions again.
  lengthMode = 0;
}

TEST_F(PositionParse, SimpleBardisplayReadsTheTickAfterTheBeat) {
  // There is no step piece in this display, and ticks count from 0: the 10 in "2.2.10" adds ten
  // ticks, not nine, and a further piece adds to it, 10 + 3 = 13.
  preferences().simpleBarDisplay = true;
  const PositionRow rows[] = {
      {"2.2.10", 3072 + 768 + 192 + 10},
      {"2.2.10.3", 3072 + 768 + 192 + 13},
      {"1.1.0", 3072},
  };
  checkPositions(rows, std::size(rows));
}

TEST_F(PositionParse, BarsAndBeatsTakeTheSignatureInForce) {
  // 4/4, then 3/4 from bar 3 (tick 4608), then 6/8 from tick 4608 + 2 * 576 = 5760.
  setSignatureMap({{0, 4, 4}, {4608, 3, 4}, {5760, 6, 8}});
  // A bar number has to be resolved by adding up the bars before it in their own signatures: bar 5
  // is two 4/4 bars of 768 and two 3/4 bars of 576 after 3072, which is 5760.
  const PositionRow rows[] = {
      {"3", 4608},
      {"4", 4608 + 576},
      {"5", 5760},
      {"6", 5760 + 576},        // a bar of 6/8 is 576 ticks too
      {"5.2", 5760 + 96},       // a beat of 6/8 is an eighth
      {"3.3", 4608 + 2 * 192},  // beats of 3/4
  };
  checkPositions(rows, std::size(rows));
  // The reference moves the signature lookup: from tick 4608 on every bar is 3/4 or 6/8.
  Tick out = 0;
  // The reference is relative to the song's start, 4608 - 3072 = 1536. Bar 2 then lies one 3/4 bar
  // after 3072, at 3648 instead of 3840.
  ASSERT_TRUE(parsePosition("2", 4608 - 3072, out));
  EXPECT_EQ(out, 3072 + 576);
}

TEST(IntegerParse, DigitsAndALeadingMinus) {
  // A lone minus is accepted as 0. Spaces, a plus sign and a decimal point are refused, not
  // skipped.
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } rows[] = {
      {"0", true, 0},      {"42", true, 42},     {"-12", true, -12}, {"-", true, 0},
      {"007", true, 7},    {"", false, 0},       {"1-2", false, 0},  {"+5", false, 0},
      {" 5", false, 0},    {"4.5", false, 0},    {"--1", false, 0},
      {"99999999999", true, INT32_MAX},  // beyond 32 bits the value stops at the limit
  };
  for (const auto& r : rows) {
    std::int32_t out = UNTOUCHED;
    EXPECT_EQ(parseInteger(r.text, out), r.ok) << r.text;
    EXPECT_EQ(out, r.ok ? r.value : UNTOUCHED) << r.text;
  }
}

TEST(TextParse, CopiesTheWholeTextAndRefusesAnEmptyOne) {
  // Twelve bytes hold eleven characters and the terminator. "Bass 1.2 /x" fills them exactly, and
  // the longer name is cut to the same eleven.
  char out[12] = "untouched";
  EXPECT_FALSE(parseText("", out, sizeof out));
  EXPECT_STREQ(out, "untouched");
  EXPECT_TRUE(parseText("Bass 1.2 /x", out, sizeof out));
  EXPECT_STREQ(out, "Bass 1.2 /x");
  EXPECT_TRUE(parseText("a name longer than the field", out, sizeof out));
  EXPECT_STREQ(out, "a name long") << "cut to the capacity, terminated";
}

TEST(SignatureParse, LimitsAndPowersOfTwo) {
  // The numerator is limited to 1 to 32. The denominator goes down to a power of two between 2 and
  // 16: 12 becomes 8, 99 becomes 16 and 1 is raised to 2. There must be exactly two pieces, and
  // one of three digits is refused.
  const struct {
    const char* text;
    bool ok;
    int numerator, denominator;
  } rows[] = {
      {"3/4", true, 3, 4},   {"7/12", true, 7, 8},  {"40/4", true, 32, 4}, {"0/4", true, 1, 4},
      {"6.8", true, 6, 8},   {"5 1", true, 5, 2},   {"9/99", true, 9, 16}, {"2/3", true, 2, 2},
      {"3", false, 0, 0},    {"3/4/4", false, 0, 0}, {"123/4", false, 0, 0}, {"a/4", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& r : rows) {
    SignaturePair out{UNTOUCHED, UNTOUCHED};
    EXPECT_EQ(parseSignature(r.text, out), r.ok) << r.text;
    // The zeros in refused rows are never compared; those rows only check that the output was not
    // written.
    if (r.ok) {
      EXPECT_EQ(out.numerator, r.numerator) << r.text;
      EXPECT_EQ(out.denominator, r.denominator) << r.text;
    } else {
      EXPECT_EQ(out.numerator, UNTOUCHED) << r.text;
    }
  }
}

TEST(TempoParse, AbsoluteAddedAndSubtracted) {
  // Tempos are in hundredths, so 120.5 is 12050. A leading sign makes the number a change to the
  // present tempo: "-0.25" takes 25 off 12000. A third decimal is dropped, as 120.125 gives 12012.
  const struct {
    const char* text;
    std::int32_t before;
    bool ok;
    std::int32_t after;
  } rows[] = {
      {"+5", 12000, true, 12500},     {"120.5", 9000, true, 12050},   {"-0.25", 12000, true, 11975},
      {"123.45", 12000, true, 12345}, {"120.125", 0, true, 12012},    {"96", 12000, true, 9600},
      {"120.05", 0, true, 12005},     // two digits are hundredths already
      {"-200", 12000, true, -8000},   // the caller limits the result
      {"400", 12000, true, 40000},
      {"", 12000, false, 12000},      {"12a", 12000, false, 12000},  {"1.2.3", 12000, false, 12000},
      {"+", 12000, false, 12000},
  };
  for (const auto& r : rows) {
    // The tempo is both input and output, so a refused text must leave the value from before.
    std::int32_t tempo = r.before;
    EXPECT_EQ(parseTempo(r.text, tempo), r.ok) << r.text;
    EXPECT_EQ(tempo, r.after) << r.text;
  }
}

TEST(NoteNameParse, NamesOctavesAndNumbers) {
  // Octaves start at -1, so a note is (octave + 1) * 12 plus its place in the octave: C4 is 5 * 12
  // = 60 and G9 is 10 * 12 + 7 = 127. H and B name the same note, case does not matter, and a
  // letter without an octave is refused.
  const struct {
    const char* text;
    bool ok;
    int note;
  } rows[] = {
      {"C-1", true, 0},  {"G9", true, 127}, {"H3", true, 59},  {"B3", true, 59}, {"C4", true, 60},
      {"c#4", true, 61}, {"a4", true, 69},  {"60", true, 60},  {"0", true, 0},   {"E-1", true, 4},
      {"X3", false, 0},  {"C", false, 0},   {"C#", false, 0},  {"C-2", false, 0}, {"C44", false, 0},
      {"", false, 0},    {"#4", false, 0},
  };
  for (const auto& r : rows) {
    int note = UNTOUCHED;
    EXPECT_EQ(parseNoteName(r.text, note), r.ok) << r.text;
    EXPECT_EQ(note, r.ok ? r.note : UNTOUCHED) << r.text;
  }
}

}  // namespace
