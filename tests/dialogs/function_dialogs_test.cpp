// What the OK buttons of the copy and filter dialogs do: every check and message in its order,
// the questions answered both ways, the undo copy restoring the track byte for byte, and the
// refusals of the commands. The whole engine on its loopback devices; the chain checker after
// every operation.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "dialogs/copy_pattern_dialog.h"
#include "dialogs/copy_segment_dialog.h"
#include "dialogs/copy_track_dialog.h"
#include "dialogs/delete_events_dialog.h"
#include "dialogs/function_dialog.h"
#include "processing/copy_functions.h"
#include "processing/part_locators.h"
#include "processing/scratch_tracks.h"
#include "processing/transform_track.h"
#include "tests/processing/processing_fixture.h"

namespace {

constexpr Tick T = SONG_START;
constexpr Tick BAR = 768;

// Copies the raw slots of the chain that starts at `first`. The snapshot owns its bytes, so it can
// still be compared after the chain has been edited, and == demands the same number of slots as
// well as the same contents.
std::vector<std::array<std::uint8_t, SLOT_SIZE>> slotBytes(FarPtr first) {
  std::vector<std::array<std::uint8_t, SLOT_SIZE>> out;
  for (const EventSlot& s : rawSlots(first)) {
    std::array<std::uint8_t, SLOT_SIZE> b;
    std::memcpy(b.data(), s.bytes, SLOT_SIZE);
    out.push_back(b);
  }
  return out;
}

// Locators, copy settings, partUse and transform settings live outside the fixture and would carry
// over from one test to the next, so SetUp resets them all after the base class has run.
class FunctionDialogs : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    resetPartLocators();
    resetCopySettings();
    partUse = 0;
    transformSettings() = TransformSettings{};
  }
  void TearDown() override {
    resetPartLocators();
    resetCopySettings();
    partUse = 0;
    ProcessingFixture::TearDown();
  }
  // The order is source pattern, source track, destination pattern, destination track. The casts
  // are needed because braces allow no narrowing from int.
  void select(int srcPattern, int srcTrack, int dstPattern, int dstTrack) {
    copySelections() = {static_cast<std::int16_t>(srcPattern), static_cast<std::int16_t>(srcTrack),
                        static_cast<std::int16_t>(dstPattern), static_cast<std::int16_t>(dstTrack)};
  }
  // Sets the track that the engine counts as current. Refused copies fall back to it, and
  // successful ones move it to their destination.
  void current(int pattern, int track) {
    engineState().currentPattern = static_cast<std::int16_t>(pattern);
    engineState().currentTrack = static_cast<std::int16_t>(track);
  }
  // Scripts the answer to a box in advance, so it has to stand before the call that raises the
  // box.
  void expectWarning(const char* text) { windowing.expectBox(text, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok); }
  // Runs an OK procedure while the engine serves the requests it waits for.
  template <class F>
  void ok(F f) {
    program(f);
  }
  ::testing::AssertionResult consistent() {
    // Checked before the pool, so that data left in a scratch track is reported by its own
    // message.
    if (!scratchTracksEmpty()) return ::testing::AssertionFailure() << "a scratch track holds data";
    return poolOk();
  }
};

// ---- Copy Track ----------------------------------------------------------------------------

TEST_F(FunctionDialogs, CopyTrackRefusesAnEmptySourceAndItsOwnTrack) {
  installTrack(0, 1, {controller(T, 0, 7, 1)});
  current(0, 1);
  // Track 5 of pattern 0 is empty, while the current track 1 holds a controller.
  select(0, 5, 2, 3);
  expectWarning("No data on this track!");
  ok([] { copyTrackOk(); });
  EXPECT_EQ(copySelections(), (CopySelections{0, 5, 0, 1})) << "the destination falls back to the current track";
  // Source and destination are both the track with data, so the check for an empty source passes
  // and the one for the same track refuses.
  select(0, 1, 0, 1);
  expectWarning("Can't copy to source track!");
  ok([] { copyTrackOk(); });
  // This was the destination of the first, refused copy.
  EXPECT_FALSE(trackRecord(2, 3).hasData);
  EXPECT_TRUE(consistent());
}

TEST_F(FunctionDialogs, CopyTrackOntoAnEmptyTrackCopiesInTheChosenMode) {
  const std::vector<ChainEvent> source = {controller(T, 0, 7, 1), noteOn(T + BAR, 0, 60, 90), noteOff(T + BAR + 9, 0, 60),
                                          controller(T + 2 * BAR, 0, 7, 2)};
  installTrack(0, 0, source);
  // The part is the second bar, T + 768 up to T + 1536. The note lies inside it; the controller at
  // T + 1536 stands on the right locator and is expected to stay out.
  partLeft = T + BAR;
  partRight = T + 2 * BAR;
  struct Case {
    std::int16_t mode;
    int dstTrack;
    std::vector<ChainEvent> copy;
    std::vector<ChainEvent> sourceAfter;
  };
  // The source is installed only once, so the Extract case has to come last: it removes the note
  // from it. Each case has a destination track of its own, which is therefore empty and raises no
  // merge question.
  const Case cases[] = {
      {PART_MODE_OFF, 4, source, source},
      {PART_MODE_COPY, 5, {noteOn(T + BAR, 0, 60, 90), noteOff(T + BAR + 9, 0, 60)}, source},
      {PART_MODE_EXTRACT, 6, {noteOn(T + BAR, 0, 60, 90), noteOff(T + BAR + 9, 0, 60)},
       {controller(T, 0, 7, 1), controller(T + 2 * BAR, 0, 7, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    partMode = c.mode;
    select(0, 0, 3, c.dstTrack);
    ok([] { copyTrackOk(); });
    EXPECT_EQ(events(3, c.dstTrack), c.copy);
    EXPECT_EQ(events(0, 0), c.sourceAfter);
    // The unary + passes the value as an int instead of binding a reference to the record's field.
    EXPECT_EQ(+engineState().currentPattern, 3);
    EXPECT_EQ(+engineState().currentTrack, c.dstTrack);
    EXPECT_TRUE(consistent());
  }
}

TEST_F(FunctionDialogs, CopyTrackOntoDataMergesOnlyWhenTheQuestionIsAnsweredYes) {
  const std::vector<ChainEvent> a = {noteOn(T, 0, 60, 100), noteOff(T + 50, 0, 60)};
  const std::vector<ChainEvent> b = {noteOn(T + 10, 1, 40, 80), noteOff(T + 30, 1, 40)};
  installTrack(0, 0, a);
  installTrack(0, 1, b);
  TrackRecord& src = trackRecord(0, 0);
  TrackRecord& dst = trackRecord(0, 1);
  src.channel = 0;
  dst.channel = 1;
  dst.port = src.port;
  // With these settings the source note becomes key 60 + 2 = 62 at velocity 100 + 10 = 110, from T
  // + 5 to T + 55. The destination note becomes key 40 - 12 = 28, and its compression turns
  // velocity 80 into 72.
  src.transpose = 2;
  src.velocity = 10;
  src.delay = 5;
  dst.transpose = -12;
  dst.compress = 1;
  select(0, 0, 0, 1);
  windowing.expectBox("Merge tracks?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  ok([] { copyTrackOk(); });
  // Cancel leaves both chains alone, and the track settings are not worked into the events either.
  EXPECT_EQ(events(0, 0), a);
  EXPECT_EQ(events(0, 1), b);

  windowing.expectBox("Merge tracks?", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  ok([] { copyTrackOk(); });
  // Each track's transpose, velocity, compression and delay went into its own events.
  EXPECT_EQ(events(0, 1), (std::vector<ChainEvent>{noteOn(T + 5, 0, 62, 110), noteOn(T + 10, 1, 28, 72),
                                                   noteOff(T + 30, 1, 28), noteOff(T + 55, 0, 62)}));
  EXPECT_FALSE(src.hasData) << "the merge empties the source";
  // The settings are now part of the events; left in the record, they would count a second time.
  EXPECT_EQ(+dst.transpose, 0);
  EXPECT_EQ(+dst.compress, 0);
  EXPECT_TRUE(consistent());

  // The merge emptied the source, so it is filled again for the part copy, which asks a question
  // of its own with Yes and No.
  installTrack(0, 0, a);
  partMode = PART_MODE_EXTRACT;
  partLeft = T;
  partRight = T + BAR;
  windowing.expectBox("Merge copied part?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  const std::vector<ChainEvent> merged = events(0, 1);
  ok([] { copyTrackOk(); });
  EXPECT_EQ(events(0, 1), merged);
  windowing.expectBox("Merge copied part?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  ok([] { copyTrackOk(); });
  // The part from T to T + BAR takes in both events of the source, hence exactly two more.
  EXPECT_EQ(events(0, 1).size(), merged.size() + 2);
  EXPECT_EQ(events(0, 0), std::vector<ChainEvent>{}) << "Extract took the part from the source";
  EXPECT_TRUE(consistent());
}

TEST_F(FunctionDialogs, CopyTrackChecksTheRoomBeforeTakingAChunk) {
  std::vector<ChainEvent> many;
  // Enough events to make the source's chunk count matter in the room checks below.
  for (int i = 0; i < 200; ++i) many.push_back(controller(T + i, 0, 7, i % 128));
  installTrack(0, 0, many);
  installTrack(0, 1, {controller(T, 1, 7, 1)});
  const int src = trackRecord(0, 0).chunkCount;
  const int dst = trackRecord(0, 1).chunkCount;
  {
    // Limits the free chunks until the end of the block, so the next case starts with the full
    // pool again.
    ChunkHold hold(2 * src + dst + 5);  // the merge needs more than that
    select(0, 0, 0, 1);
    expectWarning(NOT_ENOUGH_MEMORY);
    ok([] { copyTrackOk(); });
  }
  {
    ChunkHold hold(src + 1);
    // Track 2 is empty, so there is no merge question. One free chunk more than the source
    // occupies is still refused.
    select(0, 0, 0, 2);
    expectWarning(NOT_ENOUGH_MEMORY);
    ok([] { copyTrackOk(); });
    EXPECT_FALSE(trackRecord(0, 2).hasData);
  }
  // The destination of the refused merge keeps its single controller.
  EXPECT_EQ(events(0, 1).size(), 1u);
  EXPECT_TRUE(consistent());
}

// ---- Copy Pattern --------------------------------------------------------------------------

TEST_F(FunctionDialogs, CopyPatternChecksInOrderAndShowsTheDestination) {
  current(0, 0);
  // Pattern 2 is still empty, yet the warning is about the same pattern: that check comes before
  // the one for data.
  select(2, 0, 2, 0);
  expectWarning("Can't copy to source pattern!");
  ok([] { copyPatternOk(); });
  select(2, 0, 3, 0);
  expectWarning("No data in this pattern!");
  ok([] { copyPatternOk(); });
  installTrack(2, 4, {controller(T, 0, 7, 1)});
  // Track 9 has no counterpart in the source pattern, which uses track 4. Data on any track of the
  // destination is enough to refuse.
  installTrack(3, 9, {controller(T, 0, 7, 2)});
  expectWarning("Destination pattern must be empty!");
  ok([] { copyPatternOk(); });
  EXPECT_EQ(+engineState().currentPattern, 3) << "the destination pattern is shown";
  {
    // One chunk more than the source pattern's only track uses is too little. This box has the
    // Stop icon, so expectWarning does not fit.
    ChunkHold hold(trackRecord(2, 4).chunkCount + 1);
    select(2, 0, 5, 0);
    windowing.expectBox(NOT_ENOUGH_MEMORY, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    ok([] { copyPatternOk(); });
  }
  select(2, 0, 5, 0);
  ok([] { copyPatternOk(); });
  EXPECT_EQ(events(5, 4), events(2, 4));
  EXPECT_EQ(+engineState().currentPattern, 5);
  EXPECT_TRUE(consistent());
}

// ---- Copy Segment --------------------------------------------------------------------------

class SegmentDialog : public FunctionDialogs {
 protected:
  // The base class resets the part locators, so it has to run before they are set here. The
  // segment is one bar with one note, and its target eight bars on, at T + 6144, is clear of it.
  void SetUp() override {
    FunctionDialogs::SetUp();
    installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60)});
    partLeft = T;
    partRight = T + BAR;
    segmentTarget = T + 8 * BAR;
    current(0, 0);
  }
};

TEST_F(SegmentDialog, WarningsComeBeforeAnythingChanges) {
  // This controller stands exactly on the segment target, in the destination that must stay
  // unchanged through all the refusals.
  installTrack(0, 1, {controller(T + 8 * BAR, 0, 7, 1)});
  const auto before = slotBytes(trackRecord(0, 1).firstEvent);
  select(0, 3, 0, 1);
  expectWarning("No data on this track!");
  ok([] { copySegmentOk(SegmentMode::Track); });
  select(0, 0, 0, 1);
  // One tick beyond partRight, which is T + BAR.
  partLeft = T + BAR + 1;
  expectWarning("Left locator can't be\nbigger than Right locator!");
  ok([] { copySegmentOk(SegmentMode::Track); });
  partLeft = T;
  segmentCopies = 99;
  segmentTarget = MAX_POSITION - 98 * BAR;  // the copies would end one bar beyond the last tick
  expectWarning("That's to much!");
  ok([] { copySegmentOk(SegmentMode::Track); });
  // 99 copies of 768 ticks take 76032, so the last one ends at MAX_POSITION + 1: a single tick too
  // far is refused.
  segmentTarget = MAX_POSITION - 99 * BAR + 1;  // ending exactly at 0xFF001
  expectWarning("That's to much!");
  ok([] { copySegmentOk(SegmentMode::Track); });
  EXPECT_EQ(slotBytes(trackRecord(0, 1).firstEvent), before);
  // The checks therefore all come before the undo copy, and a refusal does not replace an earlier
  // undo state.
  EXPECT_FALSE(trackUndo().undoValid) << "no undo copy was taken";
  EXPECT_TRUE(consistent());
}

TEST_F(SegmentDialog, AnOverlapIsCopiedOnlyAfterYes) {
  select(0, 0, 0, 0);
  // Half a bar into the segment, which runs from T to T + 768 on the same track.
  segmentTarget = T + 384;
  const auto before = slotBytes(trackRecord(0, 0).firstEvent);
  windowing.expectBox("Segment overlaps! Do you want this?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  ok([] { copySegmentOk(SegmentMode::Track); });
  EXPECT_EQ(slotBytes(trackRecord(0, 0).firstEvent), before);
  windowing.expectBox("Segment overlaps! Do you want this?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  ok([] { copySegmentOk(SegmentMode::Track); });
  // The original note-on and note-off plus one copied pair.
  EXPECT_EQ(events(0, 0).size(), 4u);
  EXPECT_TRUE(consistent());
  // Onto another track the same stretch is no overlap.
  installTrack(0, 1, {controller(T, 0, 7, 1)});
  // No answer is scripted for this call, so it has to go through without a question.
  select(0, 0, 0, 1);
  ok([] { copySegmentOk(SegmentMode::Track); });
  EXPECT_TRUE(consistent());
}

TEST_F(SegmentDialog, ATrackDestinationWithDataIsUndoneByteForByte) {
  // The copied note runs from T + 8 * BAR to 100 ticks later, so its events have to be linked in
  // on both sides of the first controller and before the second.
  installTrack(0, 1, {controller(T + 8 * BAR + 5, 0, 7, 1), controller(T + 20 * BAR, 0, 7, 2)});
  TrackRecord& dst = trackRecord(0, 1);
  std::memcpy(dst.name, "Drums     ", 10);
  const auto before = slotBytes(dst.firstEvent);
  // A copy by value, since dst is a reference and changes with the track.
  const TrackRecord recordBefore = dst;
  select(0, 0, 0, 1);
  ok([] { copySegmentOk(SegmentMode::Track); });
  // Makes sure the copy did change the chain; otherwise the comparison after the undo would prove
  // nothing.
  EXPECT_NE(slotBytes(dst.firstEvent), before);
  EXPECT_EQ(+engineState().currentTrack, 1);
  ok([] { performTrackUndo(); });
  EXPECT_EQ(slotBytes(dst.firstEvent), before);
  EXPECT_EQ(+dst.chunkCount, +recordBefore.chunkCount);
  // Only nine of the ten characters are compared, because the undo overwrites the last one with
  // its mark.
  EXPECT_EQ(0, std::memcmp(dst.name, recordBefore.name, 9));
  EXPECT_EQ(dst.name[9], '!') << "the restored track's name carries the undo mark";
  EXPECT_TRUE(consistent());
}

TEST_F(SegmentDialog, ThePatternModeAsksFirstAndCopiesEveryTrack) {
  // A second track with data, so that the pattern mode has more than the selected track to copy.
  installTrack(0, 7, {controller(T + 10, 3, 1, 1)});
  select(0, 2, 4, 6);
  windowing.expectBox("This operation can't be undone!\nContinue?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  ok([] { copySegmentOk(SegmentMode::Pattern); });
  EXPECT_EQ(copySelections().copyDstPattern, 0) << "back to the source pattern";
  EXPECT_FALSE(trackRecord(4, 0).hasData);
  // Answering No set the destination back to pattern 0, so pattern 4 has to be selected again.
  select(0, 2, 4, 6);
  windowing.expectBox("This operation can't be undone!\nContinue?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  ok([] { copySegmentOk(SegmentMode::Pattern); });
  // Every event moves by the distance from partLeft to segmentTarget, 8 * 768 = 6144 ticks; the
  // controller below thus goes from T + 10 to T + 6154.
  EXPECT_EQ(events(4, 0), (std::vector<ChainEvent>{noteOn(T + 8 * BAR, 0, 60, 100), noteOff(T + 8 * BAR + 100, 0, 60)}));
  EXPECT_EQ(events(4, 7), (std::vector<ChainEvent>{controller(T + 8 * BAR + 10, 3, 1, 1)}));
  EXPECT_FALSE(trackRecord(4, 1).hasData) << "empty source tracks give nothing";
  EXPECT_EQ(+engineState().currentPattern, 4);
  EXPECT_EQ(+engineState().currentTrack, 2) << "the destination track follows the source track";
  EXPECT_TRUE(consistent());
}

// ---- Delete, Keep, Transform ---------------------------------------------------------------

TEST_F(FunctionDialogs, TheCommandsRefuseWhileRecordingAndTheFiltersOnAnEmptyTrack) {
  // Nothing is installed on this track, so each filter command stops at its warning.
  current(0, 3);
  for (DeleteMode mode : {DELETE_EVENTS, KEEP_EVENTS, TRANSFORM_EVENTS}) {
    expectWarning("No data on this track!");
    filterEventsCommand(mode);
  }
  // The current track is still empty, but the filter commands now give the recording message: that
  // check comes before the one for data.
  engineState().recording = 1;
  // The lambdas differ in type, so std::function is what lets one array hold them.
  const std::function<void()> commands[] = {
      [] { copyTrackCommand(); },
      [] { copyPatternCommand(); },
      [] { filterEventsCommand(DELETE_EVENTS); },
      [] { filterEventsCommand(KEEP_EVENTS); },
      [] { filterEventsCommand(TRANSFORM_EVENTS); },
      [] { copySegmentCommand(SegmentMode::Track); },
      [] { copySegmentCommand(SegmentMode::Pattern); },
  };
  for (const auto& command : commands) {
    windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    command();
  }
  // Cleared so that the teardown does not run with the engine marked as recording.
  engineState().recording = 0;
}

TEST_F(FunctionDialogs, KeepWithAnEmptyResultLeavesAnEmptyChainAndUndoBringsTheTrackBack) {
  installTrack(0, 2, {noteOn(T, 0, 60, 100), controller(T + 5, 0, 7, 1), noteOff(T + 50, 0, 60)});
  const auto before = slotBytes(trackRecord(0, 2).firstEvent);
  // The track holds notes and a controller but no event of this kind, so Keep finds nothing to
  // keep.
  eventCondition().kindIndex = KIND_SYSEX;
  int done = 0;
  ok([&] { done = applyEventFilter(KEEP_EVENTS, 0, 2); });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(events(0, 2), std::vector<ChainEvent>{});
  // An empty chain left by a filter still counts as data, unlike a source that was emptied by a
  // merge.
  EXPECT_EQ(+trackRecord(0, 2).hasData, 1);
  EXPECT_EQ(eventCondition().kindLow, 0xF0) << "the kind range follows the kind";
  EXPECT_TRUE(consistent());
  ok([] { performTrackUndo(); });
  EXPECT_EQ(slotBytes(trackRecord(0, 2).firstEvent), before);
  EXPECT_TRUE(consistent());
}

TEST_F(FunctionDialogs, APartUseWorksBetweenThePartLocatorsOnly) {
  const std::vector<ChainEvent> track = {noteOn(T, 0, 60, 100), noteOff(T + 10, 0, 60), noteOn(T + BAR, 0, 62, 100),
                                         noteOff(T + BAR + 30, 0, 62), noteOn(T + 2 * BAR, 0, 64, 100),
                                         noteOff(T + 2 * BAR + 10, 0, 64)};
  installTrack(0, 2, track);
  eventCondition().kindIndex = KIND_NOTE;
  // The middle note lasts 30 ticks and passes the test for longer than 20; the outer two last only
  // 10.
  noteLengthTest() = {LENGTH_LONGER, 20};
  partLeft = T + BAR;
  // The third note starts exactly on the right locator.
  partRight = T + 2 * BAR;
  partUse = 1;
  ok([] { applyEventFilter(DELETE_EVENTS, 0, 2); });
  EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 10, 0, 60),
                                                   noteOn(T + 2 * BAR, 0, 64, 100), noteOff(T + 2 * BAR + 10, 0, 64)}));
  partRight = partLeft - 1;
  const auto kept = slotBytes(trackRecord(0, 2).firstEvent);
  transformSettings().processValue1 = 5;
  // Starts at -1, a value the checks below never expect, so that the 0 has to come from the call
  // itself.
  int done = -1;
  ok([&] { done = applyEventFilter(TRANSFORM_EVENTS, 0, 2); });
  EXPECT_EQ(done, 0) << "a part that ends before it starts does nothing";
  EXPECT_EQ(slotBytes(trackRecord(0, 2).firstEvent), kept);
  // With partUse off the reversed locators no longer matter, and the same call now transforms the
  // track: key 60 + 5 = 65.
  partUse = 0;
  ok([&] { done = applyEventFilter(TRANSFORM_EVENTS, 0, 2); });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(events(0, 2)[0], noteOn(T, 0, 65, 100)) << "the whole track";
  EXPECT_TRUE(consistent());
}

TEST_F(FunctionDialogs, TooLittleMemoryWarnsAfterTheUndoCopyAndChangesNothing) {
  std::vector<ChainEvent> many;
  for (int i = 0; i < 100; ++i) many.push_back(controller(T + i, 0, 7, i));
  installTrack(0, 0, many);
  const int chunks = trackRecord(0, 0).chunkCount;
  int done = -1;
  {
    // Room for the undo copy, which leaves fewer than chunkCount + 3 free.
    ChunkHold hold(2 * chunks + 2);
    // The undo copy takes `chunks` of the 2 * chunks + 2 free ones and leaves chunks + 2, one
    // short of what the filter asks for.
    expectWarning(NOT_ENOUGH_MEMORY);
    ok([&] { done = applyEventFilter(DELETE_EVENTS, 0, 0); });
  }
  EXPECT_EQ(done, 0);
  // The undo copy is kept although the filter gave up; it equals the unchanged track.
  EXPECT_EQ(trackUndo().undoValid, 1);
  EXPECT_EQ(events(0, 0), many);
  EXPECT_TRUE(consistent());
}

}  // namespace
