// The copy functions: whole tracks slot for slot, parts with their note-offs cut at the part's
// end, Extract, a part merged onto a track with data, whole patterns, and segments repeated at a
// target (Replace on and off, onto empty tracks and onto the source itself, out of memory, past
// the last tick). The chain checker runs after every operation; the scratch tracks are empty
// after every one.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "processing/copy_functions.h"
#include "processing/part_copy.h"
#include "processing/part_locators.h"
#include "processing/scratch_tracks.h"
#include "tests/processing/processing_fixture.h"

namespace {

constexpr Tick T = SONG_START;
constexpr Tick BAR = 768;

class CopyFunctions : public ProcessingFixture {
 protected:
  // Locators and copy settings are globals, so they are reset on both sides of a test: neither an
  // earlier test nor a later one may see the values set here.
  void SetUp() override {
    ProcessingFixture::SetUp();
    resetPartLocators();
    resetCopySettings();
  }
  void TearDown() override {
    resetPartLocators();
    resetCopySettings();
    ProcessingFixture::TearDown();
  }
  ::testing::AssertionResult afterOperation() {
    if (!scratchTracksEmpty()) return ::testing::AssertionFailure() << "a scratch track holds data";
    return poolOk();
  }
  static void nameTrack(int pattern, int t, const char* text) {
    TrackRecord& r = trackRecord(pattern, t);
    // A name is ten characters padded with blanks and has no terminator. The text is copied over
    // the blanks unchecked, so it may have ten characters at most.
    std::memset(r.name, ' ', 10);
    std::memcpy(r.name, text, std::strlen(text));
  }
};

// Every raw slot of a chain up to its END, byte for byte.
std::vector<std::array<std::uint8_t, SLOT_SIZE>> slotBytes(FarPtr first) {
  // Raw slots are compared where a copy must match in layout as well, not merely decode to the
  // same events.
  std::vector<std::array<std::uint8_t, SLOT_SIZE>> out;
  for (const EventSlot& s : rawSlots(first)) {
    std::array<std::uint8_t, SLOT_SIZE> b;
    std::memcpy(b.data(), s.bytes, SLOT_SIZE);
    out.push_back(b);
  }
  return out;
}

std::vector<ChainEvent> controllers(int n, Tick from, int number = 7) {
  std::vector<ChainEvent> out;
  // The value wraps after 127, the highest a MIDI data byte can hold, so that long runs stay
  // valid.
  for (int i = 0; i < n; ++i) out.push_back(controller(from + i, 0, number, i % 128));
  return out;
}

TEST_F(CopyFunctions, CopyTrackTakesEverySlotAndTheSourcesChunksExactly) {
  // 30 controllers, then a system exclusive message that runs over the first chunk's end.
  std::vector<ChainEvent> source = controllers(30, T);
  std::vector<std::uint8_t> data(40, 0x11);
  // 0xF7 is the byte that ends a system exclusive message.
  data.back() = 0xF7;
  source.push_back(sysex(T + 40, data));
  source.push_back(noteOn(T + 50, 2, 60, 100));
  source.push_back(noteOff(T + 90, 2, 60));
  installTrack(0, 0, source);
  TrackRecord& src = trackRecord(0, 0);
  // Guards the setup: with a single chunk the test would say nothing about copying across a
  // chunk's end.
  ASSERT_GE(src.chunkCount, 2);
  nameTrack(0, 0, "Lead");
  src.channel = 3;
  src.transpose = 5;
  src.velocity = 10;
  src.delay = 2;
  // The last tick of the fourth bar. Like the other parameters here it is set by hand so that the
  // copy can be recognised.
  src.loopEnd = T + 4 * BAR - 1;
  const int freeBefore = engineState().freeChunks;

  ASSERT_EQ(copyTrack(0, 0, 2, 5), 1);
  const TrackRecord& dst = trackRecord(2, 5);
  EXPECT_EQ(slotBytes(dst.firstEvent), slotBytes(src.firstEvent));
  EXPECT_EQ(+dst.chunkCount, +src.chunkCount);
  // The copy takes exactly as many chunks from the pool as the source occupies.
  EXPECT_EQ(+engineState().freeChunks, freeBefore - src.chunkCount);
  EXPECT_EQ(name(2, 5), name(0, 0));
  EXPECT_EQ(+dst.channel, 3);
  EXPECT_EQ(+dst.transpose, 5);
  EXPECT_EQ(+dst.velocity, 10);
  EXPECT_EQ(+dst.delay, 2);
  EXPECT_EQ(+dst.loopEnd, +src.loopEnd);
  // A successful copy makes its destination the current pattern and track.
  EXPECT_EQ(+engineState().currentPattern, 2);
  EXPECT_EQ(+engineState().currentTrack, 5);
  EXPECT_EQ(events(0, 0), source) << "the source is untouched";
  EXPECT_TRUE(afterOperation());

  // A refused copy returns 0. The pool check that follows shows that it leaves the chunks in
  // order.
  EXPECT_EQ(copyTrack(0, 0, 2, 5), 0) << "the destination must be empty";
  EXPECT_EQ(copyTrack(0, 7, 2, 6), 0) << "an empty source copies nothing";
  EXPECT_FALSE(trackRecord(2, 6).hasData);
  EXPECT_TRUE(afterOperation());
}

// The part runs from left up to, but not including, right. The two result lists are complete track
// contents, so an event too many fails as surely as a missing one.
struct PartCase {
  const char* name;
  Tick left, right;
  int mode;
  std::vector<ChainEvent> source;
  std::vector<ChainEvent> copy;         // the destination afterwards
  std::vector<ChainEvent> sourceAfter;  // the source afterwards
};
void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

// 96 controllers one tick apart: 32 in each chunk, so ticks T + 32 and T + 64 begin chunks.
std::vector<ChainEvent> threeChunks() { return controllers(96, T); }
// Both helpers take a half-open range of indexes. With controllers one tick apart, index i is also
// tick T + i, so a part's locators can be used as the range directly.
std::vector<ChainEvent> slice(const std::vector<ChainEvent>& all, int from, int to) {
  return {all.begin() + from, all.begin() + to};
}
std::vector<ChainEvent> without(const std::vector<ChainEvent>& all, int from, int to) {
  std::vector<ChainEvent> out(all.begin(), all.begin() + from);
  out.insert(out.end(), all.begin() + to, all.end());
  return out;
}

// The rows use these events with the part T + 100 to T + 300. The note at 150 would end at 400 and
// is cut at 300 - 1 = 299. The note at 0 begins too early and stays out, and so does its release
// at 200, although that lies inside the part.
const std::vector<ChainEvent> EDGES = {
    noteOn(T, 0, 50, 90),          // begins before the part: never copied
    controller(T + 100, 0, 7, 1),  // on the left locator: copied
    noteOn(T + 150, 0, 60, 100),   // ends after the part: cut at its end
    noteOff(T + 200, 0, 50),
    noteOn(T + 250, 0, 62, 80),
    noteOff(T + 260, 0, 62),
    controller(T + 300, 0, 7, 2),  // on the right locator: outside
    noteOff(T + 400, 0, 60),
};

// Extract removes events by note, not by tick: the release at 200 stays because its note began
// earlier, while the release at 400 goes with the note begun at 150. The rows copy EDGES, which
// must therefore be defined above them, as objects in one file are initialised in order. In the
// last chunk row, 31 to 65 takes the final slot of chunk one, all of chunk two and the first slot
// of chunk three.
const PartCase PART_CASES[] = {
    {"part copy cuts notes at the part's end and leaves earlier notes out",
     T + 100, T + 300, PART_MODE_COPY, EDGES,
     {controller(T + 100, 0, 7, 1), noteOn(T + 150, 0, 60, 100), noteOn(T + 250, 0, 62, 80),
      noteOff(T + 260, 0, 62), noteOff(T + 299, 0, 60)},
     EDGES},
    {"extract leaves nothing that begins in the part, with the cut notes' note-offs",
     T + 100, T + 300, PART_MODE_EXTRACT, EDGES,
     {controller(T + 100, 0, 7, 1), noteOn(T + 150, 0, 60, 100), noteOn(T + 250, 0, 62, 80),
      noteOff(T + 260, 0, 62), noteOff(T + 299, 0, 60)},
     {noteOn(T, 0, 50, 90), noteOff(T + 200, 0, 50), controller(T + 300, 0, 7, 2)}},
    {"a part from one chunk's start to the next one's", T + 32, T + 64, PART_MODE_COPY, threeChunks(),
     slice(threeChunks(), 32, 64), threeChunks()},
    {"extract at chunk boundaries", T + 32, T + 64, PART_MODE_EXTRACT, threeChunks(), slice(threeChunks(), 32, 64),
     without(threeChunks(), 32, 64)},
    {"a part ending one tick into a chunk", T + 31, T + 65, PART_MODE_EXTRACT, threeChunks(),
     slice(threeChunks(), 31, 65), without(threeChunks(), 31, 65)},
    {"an empty part copies an empty track", T + 10, T + 10, PART_MODE_EXTRACT, threeChunks(), {}, threeChunks()},
};

class PartCopyTable : public CopyFunctions, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartCopyTable, CopiesThePartAndExtractRemovesIt) {
  const PartCase& c = GetParam();
  installTrack(0, 0, c.source);
  // The expected notes are not shifted by this value: a part copied to an empty track takes the
  // transposition along as a parameter instead of applying it.
  trackRecord(0, 0).transpose = -3;
  // The part is not passed as an argument; the copy reads it from these globals, so they must be
  // set before the call.
  partLeft = c.left;
  partRight = c.right;
  int copied = 0;
  program([&] { copied = partCopyInMode(0, 0, 1, 2, c.mode); });
  // The empty part reports success too, although its copy holds no events.
  ASSERT_EQ(copied, 1);
  EXPECT_EQ(events(1, 2), c.copy);
  EXPECT_EQ(events(0, 0), c.sourceAfter);
  EXPECT_EQ(name(1, 2), "   part   ");
  EXPECT_EQ(+trackRecord(1, 2).transpose, -3) << "the source's parameters";
  EXPECT_EQ(+engineState().currentPattern, 1);
  EXPECT_EQ(+engineState().currentTrack, 2);
  EXPECT_TRUE(afterOperation());
}

INSTANTIATE_TEST_SUITE_P(Parts, PartCopyTable, ::testing::ValuesIn(PART_CASES),
                         [](const ::testing::TestParamInfo<PartCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name, so everything else in the sentence is replaced. Two cases must
                           // not become equal by this. The cast matters because isalnum is
                           // undefined for negative values.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(CopyFunctions, ARightLocatorBeforeTheLeftOneCopiesNothing) {
  installTrack(0, 0, threeChunks());
  // Locators in the wrong order are refused with 0, unlike equal ones, which make a valid empty
  // part. Extract is used because it is the mode that could harm the source.
  partLeft = T + 50;
  partRight = T + 49;
  EXPECT_EQ(partCopyInMode(0, 0, 1, 2, PART_MODE_EXTRACT), 0);
  EXPECT_FALSE(trackRecord(1, 2).hasData);
  EXPECT_EQ(events(0, 0), threeChunks());
  EXPECT_EQ(mergePartCopy(0, 0, 0, 0, false), 0);
  EXPECT_TRUE(afterOperation());
}

TEST_F(CopyFunctions, AMergedPartJoinsTheDestinationInTimeOrder) {
  installTrack(0, 0, {noteOn(T + 10, 0, 60, 100), noteOff(T + 500, 0, 60), controller(T + 900, 0, 1, 5)});
  installTrack(0, 1, {controller(T, 1, 7, 100), controller(T + 20, 1, 7, 90), controller(T + 2000, 1, 7, 80)});
  nameTrack(0, 1, "Strings");
  trackRecord(0, 0).transpose = 2;  // frozen into the copied notes
  partLeft = T;
  partRight = T + BAR;
  partMode = PART_MODE_COPY;
  // The part ends at T + 768, so the note from 10 to 500 is taken and the controller at 900 is
  // not. With true as the last argument the transposition is written into the notes, 60 + 2 = 62,
  // and the destination keeps its own transpose of 0.
  ASSERT_EQ(mergePartCopy(0, 0, 0, 1, true), 1);
  EXPECT_EQ(events(0, 1),
            (std::vector<ChainEvent>{controller(T, 1, 7, 100), noteOn(T + 10, 0, 62, 100), controller(T + 20, 1, 7, 90),
                                     noteOff(T + 500, 0, 62), controller(T + 2000, 1, 7, 80)}));
  EXPECT_EQ(name(0, 1), "Strings   ") << "the destination keeps its name";
  EXPECT_EQ(+trackRecord(0, 1).transpose, 0);
  EXPECT_EQ(events(0, 0).size(), 3u) << "Part Copy leaves the source";
  EXPECT_EQ(+engineState().currentTrack, 1);
  EXPECT_TRUE(afterOperation());

  // This time the last argument is false, so the note arrives as 60 although the source still has
  // its transpose of 2. Extract then leaves the source with only the controller beyond the part.
  partMode = PART_MODE_EXTRACT;
  int merged = 0;
  program([&] { merged = mergePartCopy(0, 0, 0, 2, false); });
  ASSERT_EQ(merged, 1) << "onto an empty track as well";
  EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{noteOn(T + 10, 0, 60, 100), noteOff(T + 500, 0, 60)}));
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{controller(T + 900, 0, 1, 5)}));
  EXPECT_TRUE(afterOperation());
}

TEST_F(CopyFunctions, CopyPatternCopiesEveryTrackWithDataAndKeepsTheCurrentTrack) {
  installTrack(1, 0, controllers(3, T));
  installTrack(1, 3, threeChunks());
  installTrack(1, 23, {noteOn(T, 0, 40, 1), noteOff(T + 1, 0, 40)});
  // Track 7 holds no data in the source pattern, so a copy that moved the current track along with
  // its work would be noticed.
  engineState().currentTrack = 7;
  ASSERT_EQ(copyPattern(1, PARALLEL_PATTERN), 1);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    SCOPED_TRACE(t);
    const TrackRecord& src = trackRecord(1, t);
    const TrackRecord& dst = trackRecord(PARALLEL_PATTERN, t);
    ASSERT_EQ(+dst.hasData, +src.hasData);
    // A track without data has no chain to compare; for those the equal hasData flags above are
    // the whole check.
    if (src.hasData) EXPECT_EQ(slotBytes(dst.firstEvent), slotBytes(src.firstEvent));
  }
  EXPECT_EQ(+engineState().currentTrack, 7);
  EXPECT_TRUE(afterOperation());
}

class SegmentCopy : public CopyFunctions {
 protected:
  // One bar from bar 1: a note and a controller.
  void SetUp() override {
    // The base class has to run first, since it resets the locators that are set below.
    CopyFunctions::SetUp();
    installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60), controller(T + 400, 0, 7, 50)});
    partLeft = T;
    partRight = T + BAR;
  }
  // The events of n copies placed one after another. Copy k starts k bars after the first, and its
  // offsets 0, 100 and 400 are those of the source bar.
  static std::vector<ChainEvent> copiesAt(Tick start, int n) {
    std::vector<ChainEvent> out;
    for (int k = 0; k < n; ++k) {
      const Tick at = start + k * BAR;
      out.push_back(noteOn(at, 0, 60, 100));
      out.push_back(noteOff(at + 100, 0, 60));
      out.push_back(controller(at + 400, 0, 7, 50));
    }
    return out;
  }
};

TEST_F(SegmentCopy, FourCopiesToBarNineReplaceWhatTheFourBarsHeld) {
  const Tick bar9 = T + 8 * BAR;
  // The target range is bars 9 to 12. One old note reaches into it from 68 ticks before, one
  // controller lies inside, and the last controller sits on the first tick after the range, so it
  // must survive both ways.
  const std::vector<ChainEvent> before = {noteOn(bar9 - 68, 1, 40, 70), controller(bar9 + 10, 1, 1, 1),
                                          noteOff(bar9 + 50, 1, 40), controller(bar9 + 4 * BAR, 1, 1, 2)};
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "Replace" : "no Replace");
    // The pass before has left its result on the track, so both passes start from the same events.
    releaseTestTrack(0, 1);
    installTrack(0, 1, before);
    segmentTarget = bar9;
    segmentCopies = 4;
    segmentReplace = replace;
    // A segment copy ignores this mode and gives it back unchanged; the checks below need a value
    // that would show if it were obeyed or lost.
    partMode = PART_MODE_EXTRACT;
    ASSERT_EQ(copySegment(0, 0, 0, 1), 1);
    std::vector<ChainEvent> expected = copiesAt(bar9, 4);
    if (replace) {
      // Replace ends the note that reaches in one tick before the target and drops the old
      // controller and release inside it. Without Replace both stay, at 10 and 50, between the
      // first copy's start at 0 and its release at 100.
      expected.insert(expected.begin(), noteOff(bar9 - 1, 1, 40));
    } else {
      expected.insert(expected.begin() + 1, controller(bar9 + 10, 1, 1, 1));
      expected.insert(expected.begin() + 2, noteOff(bar9 + 50, 1, 40));
    }
    // Added last because it precedes everything in both cases; the positions used above are
    // counted without it.
    expected.insert(expected.begin(), noteOn(bar9 - 68, 1, 40, 70));
    expected.push_back(controller(bar9 + 4 * BAR, 1, 1, 2));
    EXPECT_EQ(events(0, 1), expected);
    EXPECT_EQ(partLeft, T) << "the part locators are as before";
    EXPECT_EQ(partRight, T + BAR);
    EXPECT_EQ(partMode, PART_MODE_EXTRACT);
    EXPECT_EQ(events(0, 0), copiesAt(T, 1)) << "a segment copy never extracts";
    EXPECT_EQ(+engineState().currentTrack, 1);
    EXPECT_TRUE(afterOperation());
  }
}

TEST_F(SegmentCopy, AnEmptyDestinationIsNamedSegmentAndTakesTheSourcesParameters) {
  TrackRecord& src = trackRecord(0, 0);
  src.channel = 9;
  src.transpose = 12;
  src.compress = 2;
  // The number of copies is not set here, so the value from the reset applies, and the expected
  // result is a single copy.
  segmentTarget = T + 2 * BAR;
  ASSERT_EQ(copySegment(0, 0, 3, 4), 1);
  EXPECT_EQ(name(3, 4), " Segment  ");
  EXPECT_EQ(+trackRecord(3, 4).channel, 9);
  EXPECT_EQ(+trackRecord(3, 4).transpose, 12);
  EXPECT_EQ(+trackRecord(3, 4).compress, 2);
  EXPECT_EQ(events(3, 4), copiesAt(T + 2 * BAR, 1));
  EXPECT_EQ(+engineState().currentPattern, 3);
  EXPECT_TRUE(afterOperation());
}

TEST_F(SegmentCopy, OntoItsOwnTrackTheCopyIsTakenBeforeTheTargetIsCleared) {
  TrackRecord& src = trackRecord(0, 0);
  src.mute = 1;
  // The target range begins inside the source bar and covers its controller at 400. That
  // controller is cleared, yet its copy appears at 384 + 400 = 784, which is possible only if the
  // part was read before the clearing.
  segmentTarget = T + 384;
  ASSERT_EQ(copySegment(0, 0, 0, 0), 1);
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 100, 0, 60),
                                                   noteOn(T + 384, 0, 60, 100), noteOff(T + 484, 0, 60),
                                                   controller(T + 784, 0, 7, 50)}));
  EXPECT_EQ(+src.mute, 1) << "the merge's release does not unmute the source";
  EXPECT_TRUE(afterOperation());
}

TEST_F(SegmentCopy, NinetyNineCopiesOfABigPartRunOutOfMemoryAndChangeNothing) {
  releaseTestTrack(0, 0);
  // 99 copies of these 300 events would be 29700 events, more than the pool can take.
  installTrack(0, 0, controllers(300, T));
  installTrack(0, 1, controllers(5, T + 4 * BAR, 10));
  // This is a copy of the bytes, not a pointer into the chain, so it still shows the old state
  // after the call.
  const auto destination = slotBytes(trackRecord(0, 1).firstEvent);
  const int freeBefore = engineState().freeChunks;
  segmentCopies = MAX_SEGMENT_COPIES;
  segmentTarget = T + 8 * BAR;
  engineState().currentPattern = 0;
  engineState().currentTrack = 0;
  // The failure must undo everything: the destination is the same byte for byte, and all chunks
  // taken on the way are back in the pool.
  EXPECT_EQ(copySegment(0, 0, 0, 1), 0);
  EXPECT_EQ(slotBytes(trackRecord(0, 1).firstEvent), destination);
  EXPECT_EQ(+engineState().freeChunks, freeBefore);
  EXPECT_EQ(+engineState().currentTrack, 0) << "the source stays current";
  EXPECT_EQ(segmentCopies, MAX_SEGMENT_COPIES);
  EXPECT_TRUE(afterOperation());
}

TEST_F(SegmentCopy, CopiesThatWouldPassTheLastTickAreDropped) {
  // Exactly three bars are left, so the copies at 0, 768 and 1536 ticks fit. Dropping the other
  // two is no error, and the call still returns 1.
  const Tick target = MAX_POSITION - 3 * BAR;
  segmentTarget = target;
  segmentCopies = 5;
  ASSERT_EQ(copySegment(0, 0, 0, 2), 1);
  // Copy 3 would start at 0xFF000 itself.
  EXPECT_EQ(events(0, 2), copiesAt(target, 3));
  EXPECT_TRUE(afterOperation());
}

TEST_F(SegmentCopy, FromAnEmptySourceNothingHappens) {
  // An empty source counts as success here, unlike in copyTrack, which returns 0 for it. The
  // destination is not even marked as holding data.
  EXPECT_EQ(copySegment(0, 5, 0, 2), 1);
  EXPECT_FALSE(trackRecord(0, 2).hasData);
  EXPECT_TRUE(afterOperation());
}

}  // namespace
