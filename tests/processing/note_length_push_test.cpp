// Change Note Length and Push Track: the five operations and their limits, a part, lengths
// changed on a track whose notes cross chunk boundaries, and pushes limited at both ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "model/chain_walk.h"
#include "processing/note_lengths.h"
#include "processing/push_track.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Checks two operations that change only event times: moving note-offs to alter note lengths, and
// shifting a whole track. Both are driven by tables that fill the shared settings, install a
// track, run the operation and compare the decoded events. The length table calls
// changeNoteLengths with an explicit range; the chunk test and the push table use the confirmed
// variants, which also leave an undo copy that is then played back.
constexpr Tick T = SONG_START;
constexpr Tick WHOLE = 0xFF000;

struct LengthCase {
  const char* name;
  LengthOperation operation;
  // In ticks: a bound for Minimum and Maximum, the new length for Fixed, the difference for Add
  // and Sub.
  Tick value;
  // Compared with the note-on only: in the part case T + 10 to T + 11 admits the note starting at
  // T + 10, and its note-off changes although it lies beyond the range.
  Tick from, to;
  std::vector<ChainEvent> track;
  std::vector<ChainEvent> changed;
};
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

// Most cases share one track, a 200-tick note around a 20-tick one. Fixed 50 puts the note-offs at
// T + 50 and T + 60, the opposite of their old order, so the chain must end up sorted again. Sub
// 25 would put the short note's end at T + 5, before its start, and stops at T + 10. Add 100 would
// reach WHOLE + 90 and stops at WHOLE.
const LengthCase CASES[] = {
    {"minimum 96 leaves a 200-tick note and lengthens a 20-tick one", LengthOperation::Minimum, 96, 0, WHOLE,
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 200, 0, 60)},
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 106, 0, 62), noteOff(T + 200, 0, 60)}},
    {"maximum 96 shortens the 200-tick note only", LengthOperation::Maximum, 96, 0, WHOLE,
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 200, 0, 60)},
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 96, 0, 60)}},
    {"fixed 50", LengthOperation::Fixed, 50, 0, WHOLE,
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 200, 0, 60)},
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 50, 0, 60), noteOff(T + 60, 0, 62)}},
    {"sub larger than the note leaves the note-off on the note-on's tick", LengthOperation::Sub, 25, 0, WHOLE,
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 200, 0, 60)},
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 10, 0, 62), noteOff(T + 175, 0, 60)}},
    {"add stops at the last tick; a note without note-off stays", LengthOperation::Add, 100, 0, WHOLE,
     {noteOn(T, 0, 61, 90), noteOn(WHOLE - 50, 0, 60, 90), noteOff(WHOLE - 10, 0, 60)},
     {noteOn(T, 0, 61, 90), noteOn(WHOLE - 50, 0, 60, 90), noteOff(WHOLE, 0, 60)}},
    {"part: only notes starting in it", LengthOperation::Fixed, 10, T + 10, T + 11,
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 30, 0, 62), noteOff(T + 200, 0, 60)},
     {noteOn(T, 0, 60, 90), noteOn(T + 10, 0, 62, 90), noteOff(T + 20, 0, 62), noteOff(T + 200, 0, 60)}},
};

class NoteLength : public ProcessingFixture, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(NoteLength, MovesTheNoteOffs) {
  const LengthCase& c = GetParam();
  lengthSettings().operation = c.operation;
  lengthSettings().value = c.value;
  installTrack(0, 0, c.track);
  program([&c] { changeNoteLengths(c.from, c.to, 0, 0); });
  EXPECT_EQ(events(0, 0), c.changed);
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteLength, ::testing::ValuesIn(CASES));

using NoteLengthCommand = ProcessingFixture;

TEST_F(NoteLengthCommand, MaximumAcrossChunkBoundariesAndUndo) {
  // Overlapping notes, three chunks: every note-off lies chunks away from its note-on.
  std::vector<ChainEvent> evs;
  // Pitches 40 to 79 are all different, so a note-off can belong to one note only.
  for (int i = 0; i < 40; ++i) evs.push_back(noteOn(T + i * 10, i % 4, 40 + i, 90));
  // Each note lasts 400 ticks and its note-off is 40 events further on. At 48 ticks the note-off
  // of note i belongs between the note-ons i + 4 and i + 5, so it has to travel back across
  // chunks.
  for (int i = 0; i < 40; ++i) evs.push_back(noteOff(T + 400 + i * 10, i % 4, 40 + i));
  installTrack(0, 2, evs);
  // Makes sure the track really spans several chunks; on a single chunk the test would miss its
  // subject.
  ASSERT_GE(+track(0, 2).chunkCount, 3);
  const auto before = bytesOf(0, 2);
  lengthSettings().operation = LengthOperation::Maximum;
  lengthSettings().value = 48;
  // The locators 0, 0 describe an empty range, yet all notes are expected to change: with the part
  // setting at its default they are not used.
  program([] { changeNoteLengthsConfirmed(0, 2, 0, 0); });
  const std::vector<ChainEvent> changed = events(0, 2);
  // The searches below only show that the 80 wanted events exist. As these are all different, the
  // equal count rules out leftovers at the old times.
  EXPECT_EQ(changed.size(), evs.size());
  for (int i = 0; i < 40; ++i) {
    // Each note is exactly 48 ticks long now.
    const ChainEvent on = noteOn(T + i * 10, i % 4, 40 + i, 90);
    const ChainEvent off = noteOff(T + i * 10 + 48, i % 4, 40 + i);
    EXPECT_NE(std::find(changed.begin(), changed.end(), on), changed.end()) << i;
    EXPECT_NE(std::find(changed.begin(), changed.end(), off), changed.end()) << i;
  }
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 2), before);
}

struct PushCase {
  const char* name;
  bool backward;
  Tick amount;
  Tick first, last;  // times of the track's two events
  // Signed, negative towards the start.
  Tick shift;        // what they move by
};
void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

// The limit applies to the track as a whole, so the distances between events survive: with the
// first event at 48, a push back by 96 moves everything by 48 and lands it on tick 0.
const PushCase PUSHES[] = {
    {"backward 96 from bar 1", true, 96, T, T + 500, -96},
    {"backward 96 with the first event at 48 moves 48", true, 96, 48, T, -48},
    {"forward 200 with the last event 100 before the end moves 100", false, 200, T, WHOLE - 100, 100},
    {"forward 768", false, 768, T, T + 10, 768},
    {"backward 0", true, 0, T, T + 10, 0},
};

class PushTrack : public ProcessingFixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTrack, MovesEveryEventByTheLimitedAmount) {
  const PushCase& c = GetParam();
  pushSettings() = {c.backward, c.amount};
  // The system exclusive event checks that its data bytes come through while its time moves.
  installTrack(0, 1, {noteOn(c.first, 0, 60, 90), sysex(c.first + 1, {1, 2, 0xF7}), noteOff(c.last, 0, 60)});
  const auto before = bytesOf(0, 1);
  program([] { pushTrackConfirmed(0, 1); });
  EXPECT_EQ(events(0, 1), (std::vector<ChainEvent>{noteOn(c.first + c.shift, 0, 60, 90),
                                                   sysex(c.first + 1 + c.shift, {1, 2, 0xF7}),
                                                   noteOff(c.last + c.shift, 0, 60)}));
  // Expected for the push by 0 as well: the confirmed call keeps a copy even if nothing moves.
  EXPECT_EQ(trackUndo().undoValid, 1);
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 1), before);
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Cases, PushTrack, ::testing::ValuesIn(PUSHES));

// Uses pushTrack, the entry before the confirmation, with no message box scripted: it has to
// return without asking and without making an undo copy.
TEST_F(NoteLengthCommand, PushOfATrackWithoutEventsDoesNothing) {
  installTrack(0, 1, {});
  pushSettings() = {false, 96};
  program([] { pushTrack(0, 1); });
  EXPECT_EQ(trackUndo().undoValid, 0);
  EXPECT_TRUE(events(0, 1).empty());
}

}  // namespace
