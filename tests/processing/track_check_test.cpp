// The track check and the overlap check on hand-made tracks: missing note-offs, note-offs
// without a note-on, duplicates with and without a fixed channel, chords before a later note;
// insertions across a chunk boundary, the free-chunk reserve, the questions and undo.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "processing/track_check.h"
#include "tests/processing/processing_fixture.h"

namespace {

constexpr Tick T = SONG_START;
// Stored channels run from 0 to 15, so 16 is the first value that names none; events then keep the
// channels of their own.
constexpr std::uint8_t OFF = 16;

// The repaired list is compared event by event in order, so it also fixes where an added note-off
// goes.
struct CheckCase {
  const char* name;
  std::uint8_t channel;  // the track's output channel
  std::vector<ChainEvent> track;
  std::vector<ChainEvent> repaired;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of the raw bytes of the struct, so it has to stay in the same namespace as CheckCase.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// MIDI treats a note-on of velocity 0 as a note-off, so the check has to accept it as the end of a
// note.
ChainEvent velocityZeroOff(Tick time, int channel, int note) { return shortEvent(0x90 | channel, time, note, 0); }

// In the nested case the note-off at T has nothing open and goes. The two note-ons make two open
// notes, closed at T + 30 and T + 40, so the note-off at T + 50 is one too many and goes as well.
// With a fixed output channel, notes stored on channels 0 and 1 sound on the same channel and
// count as duplicates; with OFF they stay apart.
const CheckCase CASES[] = {
    {"a note-on without note-off gets one at its tick, velocity 64",
     OFF,
     {noteOn(T, 0, 60, 100), noteOn(T + 10, 3, 62, 90), noteOff(T + 50, 3, 62)},
     {noteOn(T, 0, 60, 100), noteOff(T, 0, 60, 64), noteOn(T + 10, 3, 62, 90), noteOff(T + 50, 3, 62)}},
    {"a note-off before its note-on goes, nested notes stay paired",
     OFF,
     {noteOff(T, 0, 60), noteOn(T + 10, 0, 60, 100), noteOn(T + 20, 0, 60, 100), noteOff(T + 30, 0, 60),
      velocityZeroOff(T + 40, 0, 60), noteOff(T + 50, 0, 60)},
     {noteOn(T + 10, 0, 60, 100), noteOn(T + 20, 0, 60, 100), noteOff(T + 30, 0, 60), velocityZeroOff(T + 40, 0, 60)}},
    {"a note-off of another channel does not close the note",
     OFF,
     {noteOn(T, 0, 60, 100), noteOff(T + 10, 1, 60), noteOff(T + 20, 0, 60)},
     {noteOn(T, 0, 60, 100), noteOff(T + 20, 0, 60)}},
    {"fixed channel: the later of two note-ons of one pitch and tick goes with its note-off",
     5,
     {noteOn(T, 0, 60, 100), noteOn(T, 1, 60, 90), noteOff(T + 40, 1, 60), noteOff(T + 50, 0, 60)},
     {noteOn(T, 0, 60, 100), noteOff(T + 50, 0, 60)}},
    {"channel OFF: the same two on different channels stay",
     OFF,
     {noteOn(T, 0, 60, 100), noteOn(T, 1, 60, 90), noteOff(T + 40, 1, 60), noteOff(T + 50, 0, 60)},
     {noteOn(T, 0, 60, 100), noteOn(T, 1, 60, 90), noteOff(T + 40, 1, 60), noteOff(T + 50, 0, 60)}},
    {"two controllers 7 at one tick: the later goes; other numbers, ticks and system exclusive stay",
     OFF,
     {controller(T, 0, 7, 100), sysex(T, {1, 0xF7}), controller(T, 0, 10, 64), controller(T, 0, 7, 20),
      sysex(T, {1, 0xF7}), controller(T + 1, 0, 7, 20)},
     {controller(T, 0, 7, 100), sysex(T, {1, 0xF7}), controller(T, 0, 10, 64), sysex(T, {1, 0xF7}),
      controller(T + 1, 0, 7, 20)}},
    {"three equal programs at one tick leave the first",
     OFF,
     {programChange(T, 2, 5), programChange(T, 2, 5), programChange(T, 2, 5), noteOn(T, 2, 40, 1),
      noteOff(T + 9, 2, 40)},
     {programChange(T, 2, 5), noteOn(T, 2, 40, 1), noteOff(T + 9, 2, 40)}},
};

// ProcessingFixture already is a test fixture, so the parameter comes in through
// WithParamInterface, not through a second test base.
class TrackCheck : public ProcessingFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(TrackCheck, RepairsTheTrack) {
  const CheckCase& c = GetParam();
  installTrack(0, 1, c.track);
  track(0, 1).channel = c.channel;
  program([] { repairTrack(0, 1); });
  EXPECT_EQ(events(0, 1), c.repaired);
  EXPECT_EQ(+track(0, 1).hasData, 1);
  EXPECT_TRUE(poolOk());
}

// Each row of CASES becomes a test of its own, so a new case needs nothing but a new row.
INSTANTIATE_TEST_SUITE_P(Cases, TrackCheck, ::testing::ValuesIn(CASES));

using TrackCheckCommand = ProcessingFixture;

// 31 events and the END fill one chunk; the note-off added for the open note-on pushes the END
// into a second chunk.
std::vector<ChainEvent> fullChunkWithOpenNote() {
  // The open note-on sits at index 29 with one more controller behind it, so its note-off has to
  // be inserted in the middle and cannot simply be appended.
  std::vector<ChainEvent> out;
  for (int i = 0; i < 29; ++i) out.push_back(controller(T + i, 0, 1, i));
  out.push_back(noteOn(T + 40, 0, 60, 100));
  out.push_back(controller(T + 41, 0, 1, 99));
  return out;
}

// The note-off goes in at index 30, right behind its note-on. That makes 32 events, and with the
// END 33 places, one more than a chunk holds. Undo is compared byte by byte, which is stricter
// than comparing the events.
TEST_F(TrackCheckCommand, AnAddedNoteOffTakesAChunkAtTheBoundaryAndUndoGivesEveryByteBack) {
  installTrack(0, 0, fullChunkWithOpenNote());
  ASSERT_EQ(+track(0, 0).chunkCount, 1);
  const auto before = bytesOf(0, 0);
  windowing.expectBox("Check track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  ASSERT_EQ(checkTrack(0, 0, 1), 1);
  std::vector<ChainEvent> expected = fullChunkWithOpenNote();
  expected.insert(expected.begin() + 30, noteOff(T + 40, 0, 60, 64));
  EXPECT_EQ(events(0, 0), expected);
  EXPECT_EQ(+track(0, 0).chunkCount, 2);
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_TRUE(poolOk());
}

// A third of 100 notes open across five chunks, a system exclusive message over a chunk
// boundary, and a note nested in an open note of its pitch (the inner one keeps the note-off).
TEST_F(TrackCheckCommand, ManyNoteOffsAddedAcrossChunksEachBehindItsNote) {
  // This outer note is never closed. The note-off at T + 2010 belongs to the later note of the
  // same pitch, so the outer one gets its own at T.
  std::vector<ChainEvent> played{noteOn(T, 9, 90, 80)}, repaired{noteOn(T, 9, 90, 80), noteOff(T, 9, 90, 64)};
  for (int i = 0; i < 100; ++i) {
    const Tick at = T + 10 + i * 10;
    // Channel and pitch both repeat after 28 steps, so the open note of step 0 meets the closed
    // note of step 28 on the same key. The note-off there must go to the later note and not to the
    // one still open.
    const ChainEvent on = noteOn(at, i % 4, 40 + i % 7, 100);
    played.push_back(on);
    repaired.push_back(on);
    if (i % 3 == 0) repaired.push_back(noteOff(at, i % 4, 40 + i % 7, 64));
    else for (auto* v : {&played, &repaired}) v->push_back(noteOff(at + 5, i % 4, 40 + i % 7));
    // Step 50 has its note-off at at + 5 and the next note comes at at + 10, so a message at at +
    // 6 keeps both lists in time order.
    if (i == 50)
      for (auto* v : {&played, &repaired}) v->push_back(sysex(at + 6, std::vector<std::uint8_t>(40, 0x11)));
  }
  for (auto* v : {&played, &repaired}) {
    v->push_back(noteOn(T + 2000, 9, 90, 70));
    v->push_back(noteOff(T + 2010, 9, 90));
  }
  installTrack(0, 0, played);
  const int freeBefore = engineState().freeChunks;
  const int chunksBefore = track(0, 0).chunkCount;
  program([] { repairTrack(0, 0); });
  EXPECT_EQ(events(0, 0), repaired);
  EXPECT_GT(+track(0, 0).chunkCount, chunksBefore);
  // What the track gained in chunks has to be exactly what the pool lost; a chunk taken but not
  // linked would break the balance.
  EXPECT_EQ(+engineState().freeChunks, freeBefore - (track(0, 0).chunkCount - chunksBefore));
  EXPECT_TRUE(poolOk());
}

// Four free chunks: the first note-off takes one, and with three left no further one is added.
TEST_F(TrackCheckCommand, NoteOffsStopAtTheReserveOfFreeChunks) {
  std::vector<ChainEvent> evs = fullChunkWithOpenNote();
  evs.push_back(noteOn(T + 50, 0, 61, 100));
  // Dropping the first controller makes up for the added note, so the track still fills a single
  // chunk. The first open note-on moves to index 28, and its note-off is expected at 29.
  evs.erase(evs.begin());  // still 31 events
  installTrack(0, 0, evs);
  ASSERT_EQ(+track(0, 0).chunkCount, 1);
  {
    // The second open note stays open although the new chunk has plenty of room: the number of
    // free chunks decides, not whether this insertion would need one.
    ChunkHold hold(4);
    program([] { repairTrack(0, 0); });
    EXPECT_EQ(+engineState().freeChunks, 3);
  }
  std::vector<ChainEvent> expected = evs;
  expected.insert(expected.begin() + 29, noteOff(T + 40, 0, 60, 64));
  EXPECT_EQ(events(0, 0), expected);
  EXPECT_EQ(+track(0, 0).chunkCount, 2);
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackCheckCommand, WithThreeFreeChunksNoteOffsAreNotAddedButOrphansStillGo) {
  installTrack(0, 0, {noteOff(T, 0, 50), noteOn(T + 10, 0, 60, 100), controller(T + 20, 0, 7, 3)});
  // Here the limit is reached before the first insertion, so note 60 stays open. Removing the
  // note-off without a note-on needs no chunk and still happens.
  ChunkHold hold(3);
  program([] { repairTrack(0, 0); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T + 10, 0, 60, 100), controller(T + 20, 0, 7, 3)}));
  EXPECT_EQ(+engineState().freeChunks, 3);
}

TEST_F(TrackCheckCommand, RemovalsGiveChunksBack) {
  std::vector<ChainEvent> evs;
  // The 40 controllers differ in value but share number and tick, which is enough to make them
  // duplicates; the first, with value 0, is the one kept. With the END they need 41 places and so
  // two chunks, and one chunk is enough afterwards.
  for (int i = 0; i < 40; ++i) evs.push_back(controller(T, 0, 7, i));  // 39 duplicates
  installTrack(0, 0, evs);
  ASSERT_EQ(+track(0, 0).chunkCount, 2);
  const int freeBefore = engineState().freeChunks;
  program([] { repairTrack(0, 0); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{controller(T, 0, 7, 0)}));
  EXPECT_EQ(+track(0, 0).chunkCount, 1);
  EXPECT_EQ(+engineState().freeChunks, freeBefore + 1);
  EXPECT_TRUE(poolOk());
}

// An empty track and a running recording are refused without a question, so those steps expect a
// single message each. Up to the first accepted check the track's bytes and the undo state must
// stay as they were.
TEST_F(TrackCheckCommand, QuestionsAndRefusals) {
  EngineState& s = engineState();
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(checkTrack(0, 0, 1), 0);
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(checkNoteOverlap(0, 0), 0);
  installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOn(T + 5, 0, 62, 100), noteOff(T + 50, 0, 60), noteOff(T + 50, 0, 62)});
  const auto before = bytesOf(0, 0);
  windowing.expectBox("Check track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  EXPECT_EQ(checkTrack(0, 0, 1), 0);
  windowing.expectBox("Check note overlap?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  EXPECT_EQ(checkNoteOverlap(0, 0), 0);
  sharedStore(&s.recording, std::int16_t{1});
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(checkTrack(0, 0, 1), 0);
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(checkNoteOverlap(0, 0), 0);
  sharedStore(&s.recording, std::int16_t{0});
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(trackUndo().undoValid, 0);
  windowing.expectBox("Check track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  // The last argument decides whether an undo copy is kept: 1 in the boundary test, where undo
  // works, and 0 here. The question is asked either way.
  program([] { checkTrack(0, 0, 0); });
  EXPECT_EQ(trackUndo().undoValid, 0) << "the transform's check keeps no copy";

  windowing.expectBox("Check note overlap?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  // Note 60 overlaps the start of note 62 at T + 5 and is cut to end at T + 4. Undo then has to
  // lead back to the bytes taken at the beginning.
  program([] { checkNoteOverlap(0, 0); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 4, 0, 60),
                                                   noteOn(T + 5, 0, 62, 100), noteOff(T + 50, 0, 62)}));
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 0), before);
}

// The chord notes share a start and do not cut each other; the next start is T + 192. Note 64 ends
// at T + 100 and stays as it is. The note-off of 67 falls on the start itself and that of 60 lies
// beyond it, so both move to T + 191 and keep their order. The later note is on another channel
// and still ends them.
TEST_F(TrackCheckCommand, OverlapEndsEachChordNoteBeforeTheNextStart) {
  installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOn(T, 0, 64, 100), noteOn(T, 0, 67, 100),
                      controller(T + 50, 0, 7, 1), noteOff(T + 100, 0, 64), noteOn(T + 192, 1, 72, 90),
                      noteOff(T + 192, 0, 67), noteOff(T + 240, 1, 72), noteOff(T + 300, 0, 60)});
  program([] { removeNoteOverlaps(0, 0); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOn(T, 0, 64, 100),
                                                   noteOn(T, 0, 67, 100), controller(T + 50, 0, 7, 1),
                                                   noteOff(T + 100, 0, 64), noteOff(T + 191, 0, 67),
                                                   noteOff(T + 191, 0, 60), noteOn(T + 192, 1, 72, 90),
                                                   noteOff(T + 240, 1, 72)}));
  EXPECT_TRUE(poolOk());
}

}  // namespace
