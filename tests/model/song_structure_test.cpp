// Start-up and Clear Song of the song structure, releasing tracks, the arrangement's insert and
// delete with its invariants, and the fixed name tables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/name_tables.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/model/song_fixture.h"
#include "tests/support/chain_checker.h"
#include "tests/support/test_song.h"

namespace {

using SongStructureTest = SongFixture;

// Reads a pattern name as ten characters, without relying on a terminator.
std::string nameOf(const char* name) { return std::string(name, 10); }

// The arrangement's invariants: ends grow strictly from entry -1 to 31, entry 31 ends beyond the
// last tick, every entry's pattern pointer matches its number, and every lead-in fits.
::testing::AssertionResult arrangementIsValid() {
  // Entry -1 is a sentinel: an entry starts where the one before it ends, so this end gives entry
  // 0 its start at 3072.
  if (entryRecord(-1).endTick != 3072) return ::testing::AssertionFailure() << "entry -1 ends at " << entryRecord(-1).endTick;
  if (entryRecord(31).endTick != 0xFF001) return ::testing::AssertionFailure() << "entry 31 ends at " << entryRecord(31).endTick;
  for (int i = 0; i <= 31; ++i) {
    const ArrangementEntry& e = entryRecord(i);
    const Tick length = e.endTick - entryStart(i);
    if (length < 1) return ::testing::AssertionFailure() << "entry " << i << " has length " << length;
    // 0xFED00 lies 768 ticks, one bar of 4/4, below the last tick 0xFF000, so entry 31 keeps at
    // least 769 ticks.
    if (i <= 30 && e.endTick > 0xFED00) return ::testing::AssertionFailure() << "entry " << i << " ends at " << e.endTick;
    // The number and the pointer to the pattern's track 0 state the same choice twice, so code
    // that changes one has to change the other.
    if (e.pattern != trackAt(e.patternNo, 0)) return ::testing::AssertionFailure() << "entry " << i << " points elsewhere";
    // A lead-in is at least one tick shorter than the entry before it and 3072 at most: behind a
    // 200-tick entry the limit is 199. Entry 0 has no such neighbour and may use the whole 3072
    // ticks before bar 1.
    const Tick limit = i == 0 ? 3072 : std::min<Tick>(3072, entryRecord(i - 1).endTick - entryStart(i - 1) - 1);
    if (e.preStart < 0 || e.preStart > limit)
      return ::testing::AssertionFailure() << "entry " << i << " preStart " << e.preStart << " above " << limit;
  }
  return ::testing::AssertionSuccess();
}

// SetUp has already run startUpSongStructure, so this test just reads the result.
TEST_F(SongStructureTest, StartUpGivesTheNewSongState) {
  const EngineState& s = engineState();
  // Three chunks: the tempo track, the signature track and the fixed signature.
  EXPECT_EQ(+s.freeChunks, 320 - 3);
  EXPECT_TRUE(poolIsConsistent());
  EXPECT_EQ(decodeChain(s.tempoTrack.firstEvent), std::vector<ChainEvent>{tempoEvent(0, 120)});
  EXPECT_EQ(decodeChain(s.signatureTrack.firstEvent), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  EXPECT_EQ(decodeChain(s.fixedSignature.firstEvent), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  EXPECT_EQ(std::memcmp(&s.signatureInForce, &s.fixedSignature, sizeof(SpecialTrack)), 0);
  EXPECT_EQ(+s.tempoTrack.cursor, +s.tempoTrack.firstEvent);

  for (int p = 0; p < 18; ++p) {
    EXPECT_EQ(nameOf(patternRecord(p).name), p == 16 ? " PARALLEL " : " PATTERN  ") << p;
    for (int t = 0; t < 24; ++t) {
      const TrackRecord& tr = trackRecord(p, t);
      SCOPED_TRACE(testing::Message() << "pattern " << p << " track " << t);
      EXPECT_EQ(+tr.loopEnd, 0xFF000);
      EXPECT_EQ(+tr.chunkCount, 0);
      EXPECT_EQ(+tr.hasData, 0);
      EXPECT_EQ(+tr.channel, t % 16);
      // The OR is 0 just when each of these fields is 0; a failure does not tell which one was
      // set.
      EXPECT_EQ(tr.delay | tr.velocity | tr.quantize | tr.mute | tr.transpose | tr.compress | tr.port, 0);
      EXPECT_EQ(std::string(tr.name), "          ");
    }
  }
  EXPECT_TRUE(arrangementIsValid());
  for (int i = 0; i <= 30; ++i) {
    const ArrangementEntry& e = entryRecord(i);
    EXPECT_EQ(+e.patternNo, i % 8) << i;
    // Ends are absolute ticks: entry 0 runs from 3072 to 9216, and the entries up to 30 follow
    // with 6144 ticks, eight bars of 4/4, each.
    EXPECT_EQ(+e.endTick, 9216 + i * 6144) << i;
    EXPECT_EQ(+e.position, i) << i;
    EXPECT_EQ(e.stop | e.transpose | e.dropMask | e.preStart, 0) << i;
    EXPECT_EQ(std::string(e.name), "          ") << i;
  }
  EXPECT_EQ(entryStart(0), 3072);  // entry -1 is the song start
  EXPECT_EQ(+entryRecord(31).position, 31);
  // Entries 32 and 33 stand outside the chain of ends. They play patterns 16 and 17 and are
  // reached through parallelEntry and takeEntry.
  EXPECT_EQ(+entryRecord(32).pattern, trackAt(16, 0));
  EXPECT_EQ(+entryRecord(32).patternNo, 16);
  EXPECT_EQ(+entryRecord(32).endTick, 0xFF001);
  EXPECT_EQ(+entryRecord(33).pattern, trackAt(17, 0));
  EXPECT_EQ(+entryRecord(33).patternNo, 17);
  EXPECT_EQ(+entryRecord(33).endTick, 0xFF001);
  EXPECT_EQ(+s.parallelEntry, entryAt(32));
  EXPECT_EQ(+s.parallelEntryRestart, entryAt(32));
  EXPECT_EQ(+s.takeEntry, entryAt(33));
  for (int t = 0; t < 24; ++t) {
    EXPECT_EQ(+s.playEnableMain[t], 1);
    EXPECT_EQ(+s.playEnableParallel[t], 1);
    EXPECT_EQ(+s.playEnableTake[t], 1);
  }
}

// SetUp has started the song structure already, so the song memory is built afresh before the
// count is lowered.
TEST_F(SongStructureTest, StartUpFailsWhenThePoolCannotSpareThreeChunks) {
  tearDownTestSong();
  setUpTestSong();
  engineState().freeChunks = 2;  // as if all but two were taken: one for the tempo track only
  EXPECT_EQ(startUpSongStructure(), 0);
}

// Mute and name are reset together with the data, while transpose and channel stay.
TEST_F(SongStructureTest, ReleaseTrackGivesTheChunksBackAndKeepsTheParameters) {
  std::vector<ChainEvent> events;
  for (int i = 0; i < 70; ++i) events.push_back(noteOn(3072 + i, 0, 60, 100));  // three chunks
  installTrack(4, 7, events);
  TrackRecord& tr = trackRecord(4, 7);
  tr.mute = 1;
  tr.transpose = -3;
  tr.channel = 16;
  std::memcpy(tr.name, "Bass line ", 10);
  // Taken after the install, so the difference is this track's own three chunks.
  const int freeBefore = engineState().freeChunks;
  ASSERT_EQ(+tr.chunkCount, 3);

  releaseTrack(4, 7);
  EXPECT_EQ(+engineState().freeChunks, freeBefore + 3);
  EXPECT_EQ(+tr.hasData, 0);
  EXPECT_EQ(+tr.mute, 0);
  EXPECT_EQ(+tr.chunkCount, 0);
  EXPECT_EQ(std::string(tr.name), "          ");
  EXPECT_EQ(+tr.transpose, -3);
  EXPECT_EQ(+tr.channel, 16);
  EXPECT_TRUE(poolIsConsistent());

  releaseTrack(4, 7);  // a track without data gives nothing back
  EXPECT_EQ(+engineState().freeChunks, freeBefore + 3);
  EXPECT_TRUE(poolIsConsistent());
}

// Changes state that Clear Song has to reset and state that it has to keep, then checks both
// groups. A new song-wide setting belongs in one of the two.
TEST_F(SongStructureTest, ClearSongEmptiesPatterns0To16AndKeepsTheTakes) {
  EngineState& s = engineState();
  // The filled tracks include the edges of the cleared range: pattern 0 track 0, pattern 15 track
  // 23 and a track of the parallel pattern 16.
  installTrack(0, 0, {noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
  installTrack(15, 23, {controller(3000, 2, 7, 90)});
  installTrack(16, 5, {text(3072, "parallel words that span two slots")});
  const std::vector<ChainEvent> take1 = {noteOn(3100, 1, 64, 80), noteOff(3300, 1, 64)};
  const std::vector<ChainEvent> take2 = {sysex(3200, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})};
  installTrack(17, 0, take1);
  installTrack(17, 1, take2);
  std::memcpy(trackRecord(17, 1).name, "Take 2    ", 10);
  trackRecord(17, 1).transpose = 5;
  // A copy of the whole record, so the later memcmp covers the take's chain pointers as well as
  // its parameters.
  const TrackRecord take2Record = trackRecord(17, 1);
  trackRecord(3, 3).channel = 9;
  trackRecord(3, 3).loopEnd = 4000;
  std::memcpy(patternRecord(2).name, "Verse     ", 10);
  entryRecord(4).patternNo = 12;
  entryRecord(4).stop = 1;
  // Moves the entries changed above up by one, so resetting entry 4 alone would not restore the
  // arrangement.
  ASSERT_EQ(deleteEntry(0), 1);
  setTempoMap({{0, 100}, {5000, 140}});
  setSignatureMap({{3072, 3, 4}, {4800, 6, 8}});
  // Alters the fixed signature's event in place, so the 4/4 expected after clearing has to have
  // been written again.
  setData1(s.fixedSignature.firstEvent, 5);
  s.songMode = 1;
  s.currentTrack = 9;
  SongSettings& ss = songSettings();
  ss.songTempo = 9000;
  ss.editNoteLength = 96;
  ss.quantizeStrength = 50;
  ss.swingFactor = 3;
  std::strcpy(ss.notePadText, "remember the bridge");
  ss.positionMemory[0] = 5000;
  ss.gridSplit = 200;
  // Marks the engine as not stopped, so the check after the call shows that clearing sets the
  // field itself.
  s.stopped = 0;

  clearSongModel();

  EXPECT_EQ(+s.stopped, 1);
  EXPECT_TRUE(poolIsConsistent());
  for (int p = 0; p <= 16; ++p) {
    EXPECT_EQ(nameOf(patternRecord(p).name), p == 16 ? " PARALLEL " : " PATTERN  ") << p;
    for (int t = 0; t < 24; ++t) {
      EXPECT_EQ(+trackRecord(p, t).hasData, 0) << p << "/" << t;
      EXPECT_EQ(+trackRecord(p, t).channel, t % 16) << p << "/" << t;
      EXPECT_EQ(+trackRecord(p, t).loopEnd, 0xFF000) << p << "/" << t;
    }
  }
  // The chains are decoded as well, because the record alone would still match if its chunks had
  // been given back and reused.
  EXPECT_EQ(decodeChain(trackRecord(17, 0).firstEvent), take1);
  EXPECT_EQ(decodeChain(trackRecord(17, 1).firstEvent), take2);
  EXPECT_EQ(std::memcmp(&trackRecord(17, 1), &take2Record, sizeof(TrackRecord)), 0);
  EXPECT_TRUE(arrangementIsValid());
  EXPECT_EQ(+entryRecord(4).patternNo, 4);
  EXPECT_EQ(+entryRecord(4).stop, 0);
  EXPECT_EQ(+entryRecord(0).endTick, 9216);
  EXPECT_EQ(decodeChain(s.tempoTrack.firstEvent), std::vector<ChainEvent>{tempoEvent(0, 120)});
  EXPECT_EQ(decodeChain(s.signatureTrack.firstEvent), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  EXPECT_EQ(decodeChain(s.fixedSignature.firstEvent), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  EXPECT_EQ(std::memcmp(&s.signatureInForce, &s.fixedSignature, sizeof(SpecialTrack)), 0);
  EXPECT_EQ(+s.tempoTrackOn, 0);
  EXPECT_EQ(+s.signatureTrackOn, 0);
  EXPECT_EQ(+s.songMode, 0);
  EXPECT_EQ(+s.currentTrack, 0);
  EXPECT_EQ(ss.songTempo, 12000);
  EXPECT_EQ(+s.tickStep, 3145u);
  EXPECT_EQ(ss.editNoteLength, 48);
  EXPECT_EQ(ss.quantizeStrength, 100);
  EXPECT_EQ(ss.swingFactor, 0);
  EXPECT_EQ(ss.notePadText[0], 0);
  EXPECT_EQ(ss.positionMemory[0], 5000);  // not a Clear Song setting
  EXPECT_EQ(ss.gridSplit, 200);
  // Released chains came back: the pool holds the takes and the three special chains only.
  EXPECT_EQ(+s.freeChunks, 320 - 3 - trackRecord(17, 0).chunkCount - trackRecord(17, 1).chunkCount);
}

// The entries behind the deleted one move up with their contents, and their ends drop by the
// deleted length. The old entry 31 becomes entry 30, and a blank entry closes the arrangement.
TEST_F(SongStructureTest, DeleteEntryMovesTheLaterEntriesUpAndCutsEntry30) {
  ArrangementEntry& e3 = entryRecord(3);
  e3.patternNo = 11;
  e3.pattern = trackAt(11, 0);
  e3.transpose = -2;
  e3.dropMask = 0x30;
  e3.preStart = 100;
  e3.stop = 1;
  std::memcpy(e3.name, "Chorus    ", 10);
  // Ends are absolute, so a longer entry 2 has to move the later ends too; otherwise entry 3 would
  // shrink instead.
  for (int i = 2; i <= 30; ++i) entryRecord(i).endTick += 768;  // entry 2 is one bar longer
  // Serves as a mark: it has to turn up in entry 30 after the delete.
  entryRecord(31).preStart = 500;

  ASSERT_EQ(deleteEntry(2), 1);
  EXPECT_TRUE(arrangementIsValid());
  const ArrangementEntry& moved = entryRecord(2);
  EXPECT_EQ(+moved.patternNo, 11);
  EXPECT_EQ(+moved.pattern, trackAt(11, 0));
  EXPECT_EQ(+moved.transpose, -2);
  EXPECT_EQ(+moved.dropMask, 0x30);
  EXPECT_EQ(+moved.preStart, 100);
  EXPECT_EQ(+moved.stop, 1);
  EXPECT_EQ(std::string(moved.name), "Chorus    ");
  EXPECT_EQ(+moved.position, 2);  // positions stay with their places
  // Entry 2 was 6144 + 768 = 6912 long. The old entry 3 ended at 28416, and 28416 - 6912 = 21504
  // is 9216 + 2 * 6144.
  for (int i = 2; i <= 29; ++i) EXPECT_EQ(+entryRecord(i).endTick, 9216 + i * 6144) << i;
  // The old entry 31 reached to 0xFF001. Cut to 6144 ticks as entry 30, it leaves room for the new
  // entry 31.
  EXPECT_EQ(+entryRecord(30).endTick, entryRecord(29).endTick + 6144);  // the end entry's length cut
  EXPECT_EQ(+entryRecord(30).preStart, 500);
  EXPECT_EQ(std::string(entryRecord(31).name), "          ");
  EXPECT_EQ(+entryRecord(31).endTick, 0xFF001);
}

TEST_F(SongStructureTest, DeleteEntryClampsALeadInThatNoLongerFits) {
  entryRecord(0).endTick = 3072 + 200;  // a short first entry
  entryRecord(2).preStart = 3000;        // fits behind entry 1 (6144 long)
  ASSERT_EQ(deleteEntry(1), 1);
  EXPECT_EQ(+entryRecord(1).preStart, 199);  // now behind the 200-tick entry 0
  EXPECT_TRUE(arrangementIsValid());

  // 3072 is above the 199 allowed in this place, but the delete moves the entry to place 0, where
  // it fits. The limit therefore has to be applied after the move.
  entryRecord(1).preStart = 3072;
  ASSERT_EQ(deleteEntry(0), 1);
  EXPECT_EQ(+entryRecord(0).preStart, 3072);  // entry 0 may lead in by 3072
  EXPECT_TRUE(arrangementIsValid());
}

// The copy goes behind the original with the same length, the later ends move by that length, and
// the old entry 31 drops out.
TEST_F(SongStructureTest, InsertEntryDuplicatesAndPushesTheLaterEnds) {
  ArrangementEntry& e5 = entryRecord(5);
  e5.patternNo = 9;
  e5.pattern = trackAt(9, 0);
  e5.endTick = entryStart(5) + 1536;  // two bars
  std::memcpy(e5.name, "Bridge    ", 10);
  std::memcpy(entryRecord(30).name, "Outro     ", 10);
  // Read before the insert, which moves the old entry 29 to place 30: its end plus the 1536
  // inserted ticks is expected there.
  const Tick end29 = entryRecord(29).endTick;

  ASSERT_EQ(insertEntry(5), 1);
  EXPECT_TRUE(arrangementIsValid());
  EXPECT_EQ(+entryRecord(6).patternNo, 9);
  EXPECT_EQ(std::string(entryRecord(6).name), "Bridge    ");
  // The position names the place in the arrangement, so it is not copied from entry 5.
  EXPECT_EQ(+entryRecord(6).position, 6);
  EXPECT_EQ(+entryRecord(6).endTick, entryRecord(5).endTick + 1536);
  EXPECT_EQ(+entryRecord(7).patternNo, 6);  // the old entry 6
  EXPECT_EQ(+entryRecord(30).endTick, end29 + 1536);
  EXPECT_EQ(std::string(entryRecord(31).name), "Outro     ");  // entry 30's contents, its own end
  EXPECT_EQ(+entryRecord(31).endTick, 0xFF001);
}

TEST_F(SongStructureTest, InsertEntryKeepsEntry30AtOrBelowTheCapAndRefusesWithoutRoom) {
  // Entry 29 ends 1000 ticks before the cap: a 6144-tick insert is limited to 1000.
  const Tick shift = 0xFED00 - 1000 - entryRecord(29).endTick;
  // Moving these ends by one amount lengthens entry 0 and keeps the lengths of entries 1 to 30.
  for (int i = 0; i <= 30; ++i) entryRecord(i).endTick += shift;
  // The shift put this end 6144 - 1000 = 5144 ticks above the cap, so it is set back to it.
  entryRecord(30).endTick = 0xFED00;
  entryRecord(2).preStart = 3000;
  // The room is what entry 29 has left below the cap, because that entry becomes entry 30.
  ASSERT_EQ(insertEntry(1), 1);
  EXPECT_EQ(+entryRecord(2).endTick, entryRecord(1).endTick + 1000);
  EXPECT_EQ(+entryRecord(30).endTick, 0xFED00);
  EXPECT_EQ(+entryRecord(3).preStart, 999);  // the old entry 2 now follows a 1000-tick entry
  EXPECT_TRUE(arrangementIsValid());

  // A song whose entry 29 already ends at the cap leaves no room: nothing changes.
  const Tick toCap = 0xFED00 - entryRecord(29).endTick;
  for (int i = 0; i <= 30; ++i) entryRecord(i).endTick += toCap;
  // Holds entries -1 to 31, so entry i is at index i + 1.
  ArrangementEntry before[33];
  for (int i = -1; i <= 31; ++i) before[i + 1] = entryRecord(i);
  EXPECT_EQ(insertEntry(3), 0);
  for (int i = -1; i <= 31; ++i) EXPECT_EQ(std::memcmp(&before[i + 1], &entryRecord(i), 30), 0) << i;
  // Entry 31 has no place behind it for a copy, and 32 is outside the arrangement. Both calls have
  // to report 0.
  EXPECT_EQ(insertEntry(31), 0);
  EXPECT_EQ(deleteEntry(32), 0);
}

TEST_F(SongStructureTest, DeletingNextToTheCapNeverEndsEntry30PastIt) {
  // Entry 30 ends at the cap; removing a one-tick entry would let the 6144 cut end it beyond.
  const Tick toCap = 0xFED00 - entryRecord(30).endTick;
  for (int i = 0; i <= 30; ++i) entryRecord(i).endTick += toCap;
  entryRecord(10).endTick = entryRecord(9).endTick + 1;
  ASSERT_EQ(deleteEntry(10), 1);
  // The old entry 30, moved up and one tick earlier.
  EXPECT_EQ(+entryRecord(29).endTick, 0xFED00 - 1);
  // With 6144 ticks it would end at 0xFED00 - 1 + 6144. The cap leaves it one tick, the shortest
  // length the arrangement allows.
  EXPECT_EQ(+entryRecord(30).endTick, 0xFED00);
  EXPECT_TRUE(arrangementIsValid());
}

// The fixed seed gives the same sequence on each run, so a failing step can be repeated. The
// results of the calls are ignored, since a refused insert is a valid outcome that must keep the
// invariants too.
TEST_F(SongStructureTest, RandomInsertsAndDeletesKeepTheArrangementValid) {
  std::mt19937 random(1234);
  for (int step = 0; step < 2000; ++step) {
    const int index = static_cast<int>(random() % 32);
    if (random() % 2) {
      insertEntry(index);
    } else {
      entryRecord(index).preStart = static_cast<std::int16_t>(random() % 3073);
      // A random lead-in may exceed the limit in this place, so it is clamped first and
      // deleteEntry starts from a valid arrangement.
      clampPreStarts();
      deleteEntry(index);
    }
    // Stops at the first broken step, because later ones would start from a damaged arrangement.
    ASSERT_TRUE(arrangementIsValid()) << "after step " << step << " at entry " << index;
  }
}

// A number outside a table or without a name gives an empty string, not null: 128 for programs, -6
// for controllers, 0x02 for manufacturers. The controller table also reaches down to -5, for
// values such as velocity and pitch wheel. Padding blanks are part of the names.
TEST(NameTables, ProgramsControllersAndManufacturers) {
  EXPECT_STREQ(programName(0), "Ac Gr Piano");
  EXPECT_STREQ(programName(23), "Tango Acordion");
  EXPECT_STREQ(programName(101), "FX 6 golblins");
  EXPECT_STREQ(programName(127), "Gunshot");
  EXPECT_STREQ(programName(128), "");
  EXPECT_STREQ(controllerName(-5), "Velocity");
  EXPECT_STREQ(controllerName(-1), "PitchWh");
  EXPECT_STREQ(controllerName(0), "Bank Sel MSB");
  EXPECT_STREQ(controllerName(42), "   Pan LSB  ");
  EXPECT_STREQ(controllerName(127), " PolyModeOn ");
  EXPECT_STREQ(controllerName(-6), "");
  EXPECT_STREQ(manufacturerName(0), "   Unknown  ");
  EXPECT_STREQ(manufacturerName(0x43), "   Yamaha   ");
  EXPECT_STREQ(manufacturerName(0x7F), "  RealTime  ");
  EXPECT_STREQ(manufacturerName(0x02), "");
}

TEST(NameTables, UnnamedControllersAreEmptyAndNamedOnesHaveTwelveCharacters) {
  // The gaps are written out apart from the table, so a name that is added, lost or moved into a
  // gap fails here.
  auto unnamed = [](int c) {
    return c == 3 || c == 9 || (c >= 12 && c <= 15) || (c >= 20 && c <= 31) || c == 35 || c == 41 ||
           (c >= 44 && c <= 47) || (c >= 52 && c <= 63) || (c >= 85 && c <= 90) || (c >= 102 && c <= 120);
  };
  for (int c = 0; c <= 127; ++c) {
    if (unnamed(c))
      EXPECT_STREQ(controllerName(c), "") << c;
    else
      EXPECT_EQ(std::strlen(controllerName(c)), 12u) << c;
  }
  int named = 0;
  // Adds 1 for each name that is not empty. The total catches a missing or extra manufacturer that
  // the samples above do not touch.
  for (int m = 0; m <= 127; ++m) named += manufacturerName(m)[0] != 0;
  EXPECT_EQ(named, 16);
  for (int p = 0; p <= 127; ++p) EXPECT_NE(programName(p)[0], 0) << p;
}

}  // namespace
