// Mirror and reverse pitches: the pitch arithmetic and its limits, the excluded channel, notes
// that keep their own note-offs, the order of reversed pitches with their velocities and
// channels, the selection marks, and the commands' refusals, question and undo.
#include <gtest/gtest.h>

#include <vector>

#include "tests/processing/processing_fixture.h"

namespace {

// Tests two pitch operations that rewrite notes where they stand: mirrorPitches() reflects each
// pitch around a mirror note, and reversePitches() hands the pitches out in the opposite order.
// Times stay as they are in both, and a note-off has to follow its own note-on to the new pitch.
// The plain functions are tested on installed tracks first. The command paths, mirrorConfirmed()
// and reversePitchesCommand(), add the undo copy that performTrackUndo() later exchanges with the
// track, and they work together with engineState() for the current track and the recording flag.
constexpr Tick T = SONG_START;
// Spacing of notes in ticks. The longest note placed on this grid lasts 150, so each ends before
// the next begins.
constexpr Tick BEAT = 192;

using TwelveTone = ProcessingFixture;

TEST_F(TwelveTone, MirrorAroundANoteLimitsPitchesAndLeavesTheExcludedChannel) {
  struct Case {
    int mirrorNote;
    bool exclude;
    int pitch;
    int channel;
    int expected;
  };
  // The new pitch is twice the mirror note minus the old pitch, held in 0..127: around 64, 60
  // gives 128 - 60 = 68 and 0 gives 128, limited to 127; around 20, 60 gives -20, limited to 0.
  // Channel 9 is left alone when the exclusion is on, and mirrored like the others when it is off.
  const Case cases[] = {
      {64, false, 60, 0, 68}, {64, false, 0, 0, 127}, {64, false, 127, 0, 1},  {64, false, 64, 0, 64},
      {20, false, 60, 0, 0},  {64, true, 60, 9, 60},  {64, true, 60, 8, 68},   {64, false, 60, 9, 68},
  };
  for (const Case& c : cases) {
    mirrorSettings().mirrorNote = static_cast<std::int16_t>(c.mirrorNote);
    mirrorSettings().excludeChannelOn = c.exclude;
    mirrorSettings().excludedChannel = 9;
    // The velocities 77 and 33 and the controller are there to show that nothing but the pitch
    // changes.
    installTrack(0, 0, {noteOn(T, c.channel, c.pitch, 77), controller(T + 5, c.channel, 7, 60),
                        noteOff(T + 50, c.channel, c.pitch, 33)});
    program([] { mirrorPitches(0, 0); });
    EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, c.channel, c.expected, 77),
                                                     controller(T + 5, c.channel, 7, 60),
                                                     noteOff(T + 50, c.channel, c.expected, 33)}))
        << "pitch " << c.pitch << " around " << c.mirrorNote << " on channel " << c.channel + 1;
    EXPECT_TRUE(poolOk());
  }
}

TEST_F(TwelveTone, MirroredNotesKeepTheirOwnNoteOffsWhereNewPitchesMeetOldOnes) {
  // 60 becomes 68 while a later 68 becomes 60: each note keeps its length.
  installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOn(T + 5, 0, 68, 90), noteOff(T + 10, 0, 60),
                      noteOff(T + 200, 0, 68)});
  // The expected pitches rest on a mirror note of 64, which this test does not set itself. The
  // notes overlap, so a note-off matched by pitch after the first note-on was rewritten could go
  // to the wrong note and swap the lengths.
  program([] { mirrorPitches(0, 0); });
  const std::vector<ChainEvent> expected{noteOn(T, 0, 68, 100), noteOn(T + 5, 0, 60, 90), noteOff(T + 10, 0, 68),
                                         noteOff(T + 200, 0, 60)};
  EXPECT_EQ(events(0, 0), expected) << "no mark of the pass is left behind either";
}

TEST_F(TwelveTone, MirrorCommandKeepsAnUndoCopyAndUndoRestoresEveryByte) {
  std::vector<ChainEvent> notes;
  for (int i = 0; i < 40; ++i) {  // across chunk boundaries
    // Pitches 40 to 79 mirror to 88 down to 49, so none reaches a limit.
    notes.push_back(noteOn(T + i * BEAT, i % 3, 40 + i, 50 + i));
    notes.push_back(noteOff(T + i * BEAT + 100, i % 3, 40 + i));
  }
  installTrack(0, 4, notes);
  engineState().currentTrack = 4;
  // Compares stored bytes instead of decoded events, so that undo has to restore the track
  // exactly.
  const auto before = bytesOf(0, 4);
  ASSERT_TRUE(currentTrackMayChange());
  // Takes the undo copy itself before changing the track; the test makes no saveTrackUndo() call
  // of its own.
  program([] { mirrorConfirmed(0, 4); });
  EXPECT_NE(bytesOf(0, 4), before);
  // 2 * 64 - 40 = 88, with the velocity unchanged.
  EXPECT_EQ(events(0, 4)[0], noteOn(T, 0, 88, 50));
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 4), before);
  EXPECT_TRUE(poolOk());
}

TEST_F(TwelveTone, ReverseGivesThePitchesInReverseOrderOnTheSameBeats) {
  struct Case {
    const char* name;
    std::vector<ChainEvent> track;
    std::vector<ChainEvent> reversed;
  };
  // Note k of n takes pitch, channel and velocity from note n - 1 - k, but keeps its own start and
  // length. In the first case the note at T still lasts 100 ticks and now plays 65 on channel 3
  // with velocity 40, and its note-off carries the new pitch and channel too.
  const Case cases[] = {
      {"C D E F, velocities and channels travel with the pitch",
       {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60), noteOn(T + BEAT, 1, 62, 20), noteOff(T + BEAT + 50, 1, 62),
        noteOn(T + 2 * BEAT, 2, 64, 30), noteOff(T + 2 * BEAT + 10, 2, 64), noteOn(T + 3 * BEAT, 3, 65, 40),
        noteOff(T + 3 * BEAT + 150, 3, 65)},
       {noteOn(T, 3, 65, 40), noteOff(T + 100, 3, 65), noteOn(T + BEAT, 2, 64, 30), noteOff(T + BEAT + 50, 2, 64),
        noteOn(T + 2 * BEAT, 1, 62, 20), noteOff(T + 2 * BEAT + 10, 1, 62), noteOn(T + 3 * BEAT, 0, 60, 10),
        noteOff(T + 3 * BEAT + 150, 0, 60)}},
      {"an odd count keeps the middle note; controllers stay",
       {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60), controller(T + 120, 0, 1, 5), noteOn(T + BEAT, 0, 62, 20),
        noteOff(T + BEAT + 50, 0, 62), noteOn(T + 2 * BEAT, 0, 64, 30), noteOff(T + 2 * BEAT + 10, 0, 64)},
       {noteOn(T, 0, 64, 30), noteOff(T + 100, 0, 64), controller(T + 120, 0, 1, 5), noteOn(T + BEAT, 0, 62, 20),
        noteOff(T + BEAT + 50, 0, 62), noteOn(T + 2 * BEAT, 0, 60, 10), noteOff(T + 2 * BEAT + 10, 0, 60)}},
      {"one note stays",
       {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60)},
       {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60)}},
  };
  for (const Case& c : cases) {
    installTrack(0, 0, c.track);
    program([] { reversePitches(0, 0); });
    EXPECT_EQ(events(0, 0), c.reversed) << c.name;
    EXPECT_TRUE(poolOk());
  }
}

TEST_F(TwelveTone, ReverseClearsTheSelectionMarks) {
  installTrack(0, 0, {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60), noteOn(T + BEAT, 0, 62, 20),
                      noteOff(T + BEAT + 50, 0, 62)});
  // The track is installed once to get its decoded events, then again with a mark set on the first
  // note-off.
  std::vector<ChainEvent> selected = events(0, 0);
  selected[1].ext = 0x80;
  installTrack(0, 0, selected);
  program([] { reversePitches(0, 0); });
  for (const ChainEvent& e : events(0, 0)) EXPECT_EQ(e.ext, 0) << e;
}

TEST_F(TwelveTone, ReverseCommandRefusesAsksAndKeepsTheUndoCopy) {
  EngineState& s = engineState();
  s.currentTrack = 2;
  // Each call that refuses shows its own box, so the expectation is set again before the second
  // call.
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  reversePitchesCommand();
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_FALSE(currentTrackMayChange());

  installTrack(0, 2, {noteOn(T, 0, 60, 10), noteOff(T + 100, 0, 60), noteOn(T + BEAT, 0, 62, 20),
                      noteOff(T + BEAT + 50, 0, 62)});
  const auto before = bytesOf(0, 2);
  windowing.expectBox("Reverse pitches on track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  reversePitchesCommand();
  EXPECT_EQ(bytesOf(0, 2), before);
  // Cancel leaves no undo copy either, so the copy is taken after the question has been answered
  // with OK.
  EXPECT_EQ(trackUndo().undoValid, 0);

  sharedStore(&s.recording, std::int16_t{1});
  // Just the refusal is announced here: the recording check comes before the question, which must
  // not appear.
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  reversePitchesCommand();
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_FALSE(currentTrackMayChange());
  sharedStore(&s.recording, std::int16_t{0});
  EXPECT_EQ(bytesOf(0, 2), before);

  windowing.expectBox("Reverse pitches on track?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  program([] { reversePitchesCommand(); });
  // The first note now has the pitch and velocity of the second, 62 and 20, at its own time T.
  EXPECT_EQ(events(0, 2)[0], noteOn(T, 0, 62, 20));
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 2), before);
  EXPECT_TRUE(poolOk());
}

}  // namespace
