// Quantize: one table of played times and what the grid makes of them (value, method, strength,
// swing, the tendency carried in, the signature and the song offset), each de-quantized back to
// its played timing; whole-track runs, re-quantizing, notes without note-off, freeze.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <ostream>
#include <vector>

#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Places notes at chosen distances from a grid point and checks where quantize puts them, then
// takes the move back and expects the played times. The table works note by note: prepareQuantize
// once, quantizeNote along the chain, unquantizeNote along it again. The later tests use
// whole-track runs, which also sort, and the commands with undo and message boxes. What ties the
// steps together is the offset kept in the events, from which the played time is recovered, and
// quantizeTendency, a global that carries the player's timing from one note to the next.
constexpr Tick B = SONG_START + 192;  // beat 2 of bar 1 in 4/4
// Shorter than a sixteenth of 48 ticks, so the notes of the five-note run do not overlap.
constexpr Tick NOTE_LENGTH = 30;
constexpr QuantizeMode TIGHT = QuantizeMode::Tight;
constexpr QuantizeMode SMART = QuantizeMode::Smart;

struct QuantizeCase {
  const char* name;
  // Grid points lie 768 / value ticks apart: 16 gives 48, 12 gives 64, 6 gives 128.
  int value;
  QuantizeMode mode;
  // Percent of the way to the grid point: at 50 a note 20 late moves 10.
  int strength;
  // Shifts the off-beat points, negative values earlier. One unit is 4 ticks on eighths and 2 on
  // sixteenths, so 10 gives 40 and 20.
  int swing;
  // How late (positive) or early (negative) the notes before were. It shifts the bound between two
  // grid points: with -10 a note at B + 15 goes on to B + 48, although B is nearer.
  int tendencyIn;
  int numerator;   // of the signature in force (denominator 4)
  Tick songOffset;  // song mode with the current entry starting this far after the song start
  std::vector<Tick> played;
  std::vector<Tick> quantized;
  std::vector<int> tendencyAfter;  // after each note
};
// Cases show as their names in the test list.
void PrintTo(const QuantizeCase& c, std::ostream* out) { *out << c.name; }


// From a tendency of 0, the new one is half the distance to the grid point without swing, cut
// towards zero: 23 late gives 11, 11 early gives -5. In the late run it is half the sum of old
// value and distance: (5 + 10) / 2 = 7, then 8, 9, 9. The rows with values 4, 6 and 8 leave it at
// 0. The 3/4 rows need positions counted from the bar, as 576 is no multiple of 128. The last row
// would move further than 127 and stops there, so that the offset can still bring it back.
const QuantizeCase CASES[] = {
    {"sixteenths tight: 23 after a beat moves onto it", 16, TIGHT, 100, 0, 0, 4, 0, {B + 23}, {B}, {11}},
    {"sixteenths tight: 24 after a beat moves to the next sixteenth", 16, TIGHT, 100, 0, 0, 4, 0, {B + 24}, {B + 48}, {-12}},
    {"sixteenths smart: 60 after a beat moves to the eighth triplet", 16, SMART, 100, 0, 0, 4, 0, {B + 60}, {B + 64}, {-2}},
    {"sixteenths smart: 55 after a beat moves to the sixteenth", 16, SMART, 100, 0, 0, 4, 0, {B + 55}, {B + 48}, {3}},
    {"strength 50 moves half the way", 16, TIGHT, 50, 0, 0, 4, 0, {B + 20}, {B + 10}, {10}},
    {"swing 10 delays the off-beat eighth by 40", 8, TIGHT, 100, 10, 0, 4, 0, {B + 96}, {B + 136}, {0}},
    {"swing leaves the eighth on the beat alone", 8, TIGHT, 100, 10, 0, 4, 0, {B + 3}, {B}, {0}},
    {"swing -9 moves the off-beat eighth 36 earlier", 8, TIGHT, 100, -9, 0, 4, 0, {B + 96}, {B + 60}, {0}},
    {"straight swing on sixteenths delays the second one by 20", 16, TIGHT, 100, 10, 0, 4, 0, {B + 48}, {B + 68}, {0}},
    {"triplet swing on twelfths delays the third point of the group", 12, TIGHT, 100, 10, 0, 4, 0, {B + 128}, {B + 154}, {0}},
    {"twelfths without swing", 12, TIGHT, 100, 0, 0, 4, 0, {B + 130}, {B + 128}, {1}},
    {"3/4 with sixths: the first beat of bar 2 stays", 6, TIGHT, 100, 0, 0, 3, 0, {SONG_START + 576}, {SONG_START + 576}, {0}},
    {"3/4 with sixths: positions count from the bar", 6, TIGHT, 100, 0, 0, 3, 0, {SONG_START + 576 + 130}, {SONG_START + 576 + 128}, {0}},
    {"quarters tight to the half-bar point", 4, TIGHT, 100, 0, 0, 4, 0, {SONG_START + 292}, {SONG_START + 384}, {0}},
    {"quarters smart take the triplet point 256", 4, SMART, 100, 0, 0, 4, 0, {SONG_START + 250}, {SONG_START + 256}, {0}},
    {"thirty-seconds", 32, TIGHT, 100, 0, 0, 4, 0, {B + 13}, {B + 24}, {-5}},
    {"forty-eighths", 48, TIGHT, 100, 0, 0, 4, 0, {B + 9}, {B + 16}, {-3}},
    {"a run 10 ticks late builds the tendency 5, 7, 8, 9, 9", 16, TIGHT, 100, 0, 0, 4, 0,
     {B + 10, B + 58, B + 106, B + 154, B + 202}, {B, B + 48, B + 96, B + 144, B + 192}, {5, 7, 8, 9, 9}},
    {"a tendency that is early moves the bounds earlier", 16, TIGHT, 100, 0, -10, 4, 0, {B + 15}, {B + 48}, {-16}},
    {"song mode: bars count from the song start", 16, TIGHT, 100, 0, 0, 4, 100, {SONG_START}, {SONG_START - 4}, {2}},
    {"quarters with full swing: the move stops at what the offset holds", 4, TIGHT, 100, 10, 0, 4, 0, {SONG_START + 97},
     {SONG_START + 97 + 127}, {0}},
};

class QuantizeTable : public ProcessingFixture, public ::testing::WithParamInterface<QuantizeCase> {};

std::vector<ChainEvent> notesAt(const std::vector<Tick>& times) {
  std::vector<ChainEvent> out;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // A pitch of its own for each note lets a note-off be matched to one note-on only.
    out.push_back(noteOn(times[i], 0, 60 + static_cast<int>(i), 100));
    out.push_back(noteOff(times[i] + NOTE_LENGTH, 0, 60 + static_cast<int>(i)));
  }
  // Stable, so events on the same tick keep the order in which they were added.
  std::stable_sort(out.begin(), out.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
  return out;
}

TEST_P(QuantizeTable, MovesEachNoteAndDequantizesBack) {
  const QuantizeCase& c = GetParam();
  EngineState& s = engineState();
  preferences().quantizeMode = c.mode;
  songSettings().quantizeStrength = static_cast<std::int16_t>(c.strength);
  songSettings().swingFactor = static_cast<std::int16_t>(c.swing);
  setData1(s.signatureInForce.firstEvent, static_cast<std::uint8_t>(c.numerator));
  if (c.songOffset != 0) {
    s.songMode = 1;
    s.songPosition = 1;
    // The current entry, number 1, starts where entry 0 ends. With an offset of 100, a note at
    // SONG_START is 100 ticks into the song, 4 after the sixteenth at 96, and so moves 4 back.
    entryRecord(0).endTick = SONG_START + c.songOffset;
  }
  const std::vector<ChainEvent> played = notesAt(c.played);
  installTrack(0, 0, played);
  const FarPtr first = track(0, 0).firstEvent;

  // Set before prepareQuantize; the row that starts at -10 relies on the value still being there
  // for the first note.
  quantizeTendency = static_cast<std::int16_t>(c.tendencyIn);
  prepareQuantize(c.value);
  std::vector<int> tendencies;
  // Changing times does not relink the chain here, so the walk can go on from the event just
  // moved.
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    quantizeNote(first, e, c.value);
    tendencies.push_back(quantizeTendency);
  }
  std::vector<Tick> ons;
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e)) {
    if (!isNoteOn(e)) continue;
    ons.push_back(static_cast<Tick>(getTime(e)));
    int open = 0;
    const FarPtr off = findNoteOff(e, open);
    // Stops before off is read if the note has no note-off of its own.
    ASSERT_EQ(open, 0);
    EXPECT_EQ(static_cast<Tick>(getTime(off)) - ons.back(), NOTE_LENGTH) << "the note keeps its length";
  }
  EXPECT_EQ(ons, c.quantized);
  EXPECT_EQ(tendencies, c.tendencyAfter);
  // Only for a single note starting from tendency 0: otherwise the expected place also depends on
  // the notes before, which snapToGrid is not given.
  if (c.played.size() == 1 && c.tendencyIn == 0) EXPECT_EQ(snapToGrid(c.played[0], c.value), c.quantized[0]);

  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e))
    if (isNoteOn(e)) unquantizeNote(first, e);
  // Comparing whole events catches an offset left behind as well as a wrong time.
  EXPECT_EQ(decodeChain(first), played) << "de-quantized: the played timing, the offsets cleared";
  EXPECT_TRUE(chainIsValid(first));
}

INSTANTIATE_TEST_SUITE_P(Grid, QuantizeTable, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<QuantizeCase>& info) {
                           std::string name = info.param.name;
                           // GoogleTest does not accept spaces or punctuation in test names. The
                           // cast matters because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

using Quantize = ProcessingFixture;

// A played track: notes of several pitches, overlapping, one pitch struck twice, a controller.
std::vector<ChainEvent> playedTrack() {
  // Pitch 60 sounds twice on channel 0 with a channel 1 note of the same pitch in between, so
  // matching note-offs by pitch alone would pair the wrong events.
  return {noteOn(3075, 0, 60, 100),  noteOn(3100, 0, 64, 90),   controller(3110, 0, 7, 100), noteOff(3180, 0, 60),
          noteOff(3190, 0, 64),      noteOn(3255, 1, 60, 80),   noteOn(3320, 0, 67, 70),     noteOff(3330, 1, 60),
          noteOn(3380, 0, 60, 110),  noteOff(3400, 0, 67),      noteOff(3500, 0, 60),        noteOn(3551, 0, 72, 60),
          noteOff(3599, 0, 72)};
}

TEST_F(Quantize, TrackWithSixteenthsThenNoRestoresEveryNoteAndNoteOff) {
  installTrack(0, 0, playedTrack());
  const FarPtr first = track(0, 0).firstEvent;
  quantizeTrack(first, 16);
  EXPECT_NE(decodeChain(first), playedTrack());
  EXPECT_TRUE(chainIsValid(first));
  // Value 0 is "NO": it takes back the stored moves and quantizes nothing.
  quantizeTrack(first, 0);
  EXPECT_EQ(decodeChain(first), playedTrack());
  EXPECT_TRUE(poolOk());
}

TEST_F(Quantize, RequantizingStartsFromThePlayedPositions) {
  installTrack(0, 0, playedTrack());
  installTrack(0, 1, playedTrack());
  quantizeTrack(track(0, 0).firstEvent, 16);
  // Why the start matters: a note 40 after a beat goes to 48 on sixteenths. From there eighths
  // would send it on to 96, but from the played 40 they put it back on the beat.
  quantizeTrack(track(0, 0).firstEvent, 8);
  quantizeTrack(track(0, 1).firstEvent, 8);
  EXPECT_EQ(events(0, 0), events(0, 1));
  for (const ChainEvent& e : events(0, 0))
    if ((e.kind & 0xF0) == 0x90 && e.byte1 != 0) EXPECT_EQ((e.time - SONG_START) % 96, 0u) << e;
  EXPECT_TRUE(poolOk());
}

// Notes of one pitch played close together: quantize moves the second note-on before the first
// note-off, so after the sort their events interleave; each note still finds its own note-off.
TEST_F(Quantize, NotesOfOnePitchCloseTogetherComeBackExactlyAndRequantizeFromThePlayedTiming) {
  // In the first row the second note starts only 10 ticks after the first one ends, less than a
  // sixteenth can move it. The last row ends its notes on channel 2 with note-ons of velocity 0,
  // among the same pitch on channel 3 and another pitch on channel 2.
  struct Row {
    const char* name;
    std::vector<ChainEvent> played;
  } rows[] = {
      {"two notes of pitch 60", {noteOn(3172, 0, 60, 100), noteOff(3222, 0, 60), noteOn(3232, 0, 60, 90),
                                 noteOff(3372, 0, 60)}},
      {"three short notes", {noteOn(3170, 0, 60, 100), noteOff(3200, 0, 60), noteOn(3205, 0, 60, 90),
                             noteOff(3215, 0, 60), noteOn(3226, 0, 60, 80), noteOff(3300, 0, 60)}},
      {"velocity 0 as note-off, beside other pitches and channels",
       {noteOn(3172, 2, 60, 100), noteOn(3180, 3, 60, 70), noteOn(3190, 2, 62, 70), noteOn(3222, 2, 60, 0),
        noteOn(3232, 2, 60, 90), noteOff(3240, 3, 60), noteOff(3250, 2, 62), noteOn(3372, 2, 60, 0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so from the second row on both tracks still hold the previous
    // one.
    for (int t : {0, 1})
      if (track(0, t).hasData) releaseTestTrack(0, t);
    installTrack(0, 0, row.played);
    // Track 1 is the reference: it goes straight to eighths, while track 0 takes the way over
    // sixteenths.
    installTrack(0, 1, row.played);
    const FarPtr first = track(0, 0).firstEvent;
    quantizeTrack(first, 16);
    EXPECT_NE(decodeChain(first), row.played);
    quantizeTrack(first, 0);
    EXPECT_EQ(decodeChain(first), row.played) << "\"NO\" restores every played time";

    quantizeTrack(first, 16);
    quantizeTrack(first, 8);
    quantizeTrack(track(0, 1).firstEvent, 8);
    EXPECT_EQ(events(0, 0), events(0, 1)) << "16 then 8 is 8";

    // Note by note, as the editor's de-quantize button takes them back.
    quantizeTrack(first, 16);
    // unquantizeNote only sets times back and leaves the events in their quantized order, hence
    // the sort before the comparison; quantizeTrack needs no such step.
    for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e))
      if (isNoteOn(e)) unquantizeNote(first, e);
    sortTrack(first);
    EXPECT_EQ(decodeChain(first), row.played);
    EXPECT_TRUE(poolOk());
  }
}

TEST_F(Quantize, ANoteOnWithoutNoteOffMovesAloneAndComesBackWithinThreeTicks) {
  installTrack(0, 0, {noteOn(B + 7, 0, 60, 100), noteOn(B + 40, 0, 62, 100), noteOff(B + 90, 0, 62)});
  FarPtr first = track(0, 0).firstEvent;
  // Without a note-off only six bits of the move are kept, in steps of 4: -7 is stored as -8.
  // Taking it back from B gives B + 8, one tick later than played. The run below starts at B + 8,
  // moves by exactly -8 and so returns to the same tick.
  shiftNote(first, first, -7);
  EXPECT_EQ(getTime(first), static_cast<std::uint32_t>(B));
  EXPECT_EQ(getTime(nextEvent(nextEvent(first))), static_cast<std::uint32_t>(B + 90)) << "the other note's off stays";
  unquantizeNote(first, first);
  EXPECT_EQ(getTime(first), static_cast<std::uint32_t>(B + 8)) << "only the top six bits of -7 (-8) are kept";

  quantizeTrack(first, 16);
  EXPECT_EQ(decodeChain(first)[0].time, static_cast<std::uint32_t>(B)) << "quantized on its own";
  quantizeTrack(first, 0);
  EXPECT_EQ(decodeChain(first)[0], noteOn(B + 8, 0, 60, 100)) << "a shift of -8 fits the six bits exactly";
  EXPECT_TRUE(chainIsValid(first));
}

TEST_F(Quantize, DequantizingNeverMovesAnEventBeforeTickZero) {
  installTrack(0, 0, {noteOn(5, 0, 60, 100), noteOff(40, 0, 60)});
  const FarPtr first = track(0, 0).firstEvent;
  // A multiple of 4, so the six bits hold it exactly. Taking 20 off moves the note-on from 5 to 0
  // instead of -15 and the note-off from 40 to 20: each stops at zero on its own, and the note
  // gets shorter.
  setNoteOnOffset(first, static_cast<std::uint8_t>(20));  // as if quantize had moved it 20 later
  unquantizeNote(first, first);
  EXPECT_EQ(decodeChain(first), (std::vector<ChainEvent>{noteOn(0, 0, 60, 100), noteOff(20, 0, 60)}));
}

TEST_F(Quantize, TheTrackValueRequantizesWhilePlayingAndFreezeMakesItThePlayedTiming) {
  installTrack(0, 0, {noteOn(SONG_START + 400, 0, 60, 100), noteOff(SONG_START + 450, 0, 60),
                      noteOn(SONG_START + 590, 0, 62, 100), noteOff(SONG_START + 640, 0, 62)});
  playFrom(SONG_START);
  advance(200);
  program([] { setTrackQuantize(0, 0, 4); });
  EXPECT_EQ(+track(0, 0).quantize, 4);
  advance(2000);
  std::vector<Sent> ons;
  for (const Sent& m : sent(PORT_A))
    if (m.status == 0x90 && m.data2 != 0) ons.push_back(m);
  // Exactly two: moving the events under the running playback must neither skip a note nor play
  // one twice.
  ASSERT_EQ(ons.size(), 2u) << "both notes play from the re-located cursor";
  EXPECT_EQ(events(0, 0)[0].time, static_cast<std::uint32_t>(SONG_START + 384));
  EXPECT_EQ(events(0, 0)[2].time, static_cast<std::uint32_t>(SONG_START + 576));
  EXPECT_TRUE(poolOk());

  windowing.expectBox("Freeze quantize?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  program([] { freezeQuantize(0, 0); });
  EXPECT_EQ(+track(0, 0).quantize, 0);
  const std::vector<ChainEvent> frozen = events(0, 0);
  EXPECT_EQ(frozen, (std::vector<ChainEvent>{noteOn(SONG_START + 384, 0, 60, 100), noteOff(SONG_START + 434, 0, 60),
                                             noteOn(SONG_START + 576, 0, 62, 100), noteOff(SONG_START + 626, 0, 62)}));
  // The freeze has cleared the offsets, so there is no move left to take back.
  program([] { setTrackQuantize(0, 0, 0); });
  EXPECT_EQ(events(0, 0), frozen) << "\"NO\" after freeze moves nothing";
  EXPECT_TRUE(poolOk());

  // The copy must still be the one made by the freeze; the setTrackQuantize call in between may
  // not replace it.
  program([] { performTrackUndo(); });
  EXPECT_EQ(+track(0, 0).quantize, 4) << "undo gives back the track before the freeze";
  // Works only if the undo copy carried the offsets along with the times: 384 goes back to the
  // played 400.
  program([] { setTrackQuantize(0, 0, 0); });
  EXPECT_EQ(events(0, 0)[0].time, static_cast<std::uint32_t>(SONG_START + 400));
  EXPECT_TRUE(poolOk());
}

TEST_F(Quantize, FreezeRefusesWithItsMessages) {
  EngineState& s = engineState();
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  freezeQuantize(0, 0);

  installTrack(0, 0, {noteOn(B + 5, 0, 60, 100), noteOff(B + 50, 0, 60)});
  // Quantizes the chain directly, so there are moves that a freeze slipping through would make
  // permanent.
  quantizeTrack(track(0, 0).firstEvent, 16);
  const std::vector<ChainEvent> before = events(0, 0);
  windowing.expectBox("Freeze quantize?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  freezeQuantize(0, 0);
  sharedStore(&s.recording, std::int16_t{1});
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  freezeQuantize(0, 0);
  // Each scripted box answers one message, and setTrackQuantize refuses with the same text as the
  // freeze, so it needs its own.
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  setTrackQuantize(0, 0, 8);
  sharedStore(&s.recording, std::int16_t{0});
  EXPECT_EQ(events(0, 0), before);
  EXPECT_EQ(trackUndo().undoValid, 0) << "a refused freeze keeps no copy";
}

}  // namespace
