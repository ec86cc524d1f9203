// The arrangement panel on the whole engine: entry names and the STOP rule, Del and Ins, the
// "Bar", "Pat", "Position Length", "Pre Start" and "Trsp" fields with their rules across
// entries, the song position arrows, the mute strip and the parallel mute, the main view's timer
// duty, and a song built in the panel playing in song mode in the order of the arrangement.
#include <gtest/gtest.h>

#include "model/song_structure.h"
#include "model/transport.h"
#include "views/main_view_tick.h"
#include "tests/views/list_panel_fixture.h"

namespace {

constexpr const char* RECORDING_REFUSED = "Can't do this while recording!";

// Drives the panel through its own click functions and holds the arrangement's rules in one place.
// A record stores an entry's end but not its start: entry e starts where entry e - 1 ends, and
// record -1 supplies the start of entry 0, tick 3072. The figures in the tests count 768 ticks to
// a bar, and entries 0 and 1 begin eight bars long, ending at 9216 and 15360.
class ArrangementList : public ListPanelFixture {
 protected:
  // A click at the left of a length field: the bar zone.
  void clickField(int fieldId, int code, int row = 1) {
    // The two list columns have one cell per row; the other fields have a single rectangle, so row
    // has no effect on them.
    const Rect r = fieldId == FIELD_ENTRY_BAR || fieldId == FIELD_ENTRY_PATTERN ? arrangementCell(fieldId, row)
                                                                                : rectOf(fieldId);
    // The held button is set to the same code as the click passes: 1 steps a value up, 2 steps it
    // down.
    buttonState = static_cast<std::int16_t>(code);
    // With false as the last argument the click steps the value; tests that pass true with code 0
    // take the value from host.typed instead.
    act([&] { arrangementValueField(fieldId, r.left + 2, r.top + 2, code, false); });
  }
  static Tick start(int e) { return entryStart(e); }
  static Tick length(int e) { return entryRecord(e).endTick - entryStart(e); }
  // Walks the entries in order and reports the first broken rule. It belongs after any edit that
  // moves an end, because shortening one entry can make the next entry's pre start too long.
  static ::testing::AssertionResult arrangementIsValid() {
    for (int e = 0; e <= ARRANGEMENT_END; ++e) {
      // For entry 0 this compares with record -1, so the first entry must also last at least one
      // tick.
      if (entryRecord(e).endTick <= entryRecord(e - 1).endTick)
        return ::testing::AssertionFailure() << "entry " << e << " does not end after entry " << e - 1;
      // A pre start has to be shorter than the entry before it: after 768 ticks the most is 767,
      // after a single tick it is 0. Entry 0 has no such neighbour, so only MAX_PRE_START binds
      // it.
      const Tick limit = e == 0 ? MAX_PRE_START : std::min<Tick>(MAX_PRE_START, length(e - 1) - 1);
      if (entryRecord(e).preStart > limit) return ::testing::AssertionFailure() << "entry " << e << "'s pre start";
    }
    // The last entry's end is fixed one tick past 0xFF000, whatever happens to the entries before
    // it.
    if (entryRecord(ARRANGEMENT_END).endTick != 0xFF001) return ::testing::AssertionFailure() << "entry 31's end";
    return ::testing::AssertionSuccess();
  }
  // Writes the name straight into the record, so the stop flag is not worked out again as it is by
  // editEntryName. The field is ten characters padded with spaces plus a terminator; text must
  // therefore be no longer than ten characters.
  static void setName(int e, const char* text) {
    char* n = entryRecord(e).name;
    std::memset(n, ' ', 10);
    std::memcpy(n, text, std::strlen(text));
    n[10] = 0;
  }
};

TEST_F(ArrangementList, AnEntryNamedStopInItsFirstCharactersStopsTheSong) {
  struct Case {
    const char* typed;
    int stop;
  };
  // The word counts in either case when it begins at index 0 to 3: "abcstop" has it at 3 and
  // stops, "abcdstop" and "End STOP" have it at 4 and do not. Its letters must be adjacent.
  const Case cases[] = {{"STOP", 1}, {"End STOP", 0}, {"XSTOP", 1}, {"abcstop", 1}, {"abcdstop", 0}, {"Chorus", 0},
                        {"sto p", 0}};
  // Each case renames the same entry, so a name without the word also has to clear the flag set by
  // the case before it.
  for (const Case& c : cases) {
    host.typedNames = {c.typed};
    act([] { editEntryName(1); });
    EXPECT_EQ(+entryRecord(0).stop, c.stop) << c.typed;
  }
  EXPECT_EQ(name(entryRecord(0).name), "sto p     ");
  // Row r of the list shows entry songPosition + r - 1. With position 5, row 3 gives 5 + 3 - 1 =
  // 7.
  sharedStore(&engineState().songPosition, std::uint8_t{5});
  host.typedNames = {"Bridge"};
  act([] { editEntryName(3); });
  EXPECT_EQ(name(entryRecord(7).name), "Bridge    ") << "row 3 shows the entry two after the song position";
  sharedStore(&engineState().songPosition, std::uint8_t{0});
  act([] { editEntryName(0); });  // row 0 at song position 0 would be entry -1
  EXPECT_TRUE(host.typedNames.empty());
  // Seven cases and "Bridge" make eight dialogs; the edit of row 0 must not add a ninth.
  EXPECT_EQ(host.namesShown.size(), 8u) << "no dialog for an entry outside 0..31";
}

TEST_F(ArrangementList, DelOnTheLastEntryLeavesABlankEntry31) {
  setName(30, "Coda");
  setName(31, "End");
  sharedStore(&engineState().songPosition, std::uint8_t{30});
  act([] { deleteSongPosition(); });
  EXPECT_EQ(name(entryRecord(30).name), "End       ") << "entry 31 moved up";
  EXPECT_EQ(name(entryRecord(31).name), "          ");
  // Eight bars are 8 * 768 = 6144 ticks. Without the cut, entry 30 could reach almost to the fixed
  // end of the arrangement.
  EXPECT_LE(length(30), 6144) << "entry 30 cut to eight bars";
  EXPECT_TRUE(arrangementIsValid());

  setName(31, "Tail");
  sharedStore(&engineState().songPosition, std::uint8_t{31});
  // Entry 31 has no follower to move up and its end is fixed, so nothing but the name can go.
  act([] { deleteSongPosition(); });
  EXPECT_EQ(name(entryRecord(31).name), "          ") << "Del at the end entry only blanks its name";
  EXPECT_TRUE(arrangementIsValid());

  setName(2, "Verse");
  setName(3, "Chorus");
  // Both values are read before the deletion, because afterwards the indices name other entries.
  const Tick removed = length(2);
  const Tick endOf4 = entryRecord(4).endTick;
  sharedStore(&engineState().songPosition, std::uint8_t{2});
  act([] { deleteSongPosition(); });
  EXPECT_EQ(name(entryRecord(2).name), "Chorus    ");
  // The old entry 4 is now entry 3, and its end has moved forward by the length that was taken
  // out.
  EXPECT_EQ(+entryRecord(3).endTick, endOf4 - removed);
  EXPECT_TRUE(arrangementIsValid());

  sharedStore(&engineState().recording, std::int16_t{1});
  // One box is queued for each refused call, and it has to be queued before the call that opens
  // it.
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  act([] { deleteSongPosition(); });
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  act([] { insertSongPosition(); });
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_EQ(name(entryRecord(2).name), "Chorus    ");
}

TEST_F(ArrangementList, InsDuplicatesTheEntryAtTheSongPosition) {
  setName(1, "Verse");
  entryRecord(1).patternNo = 4;
  // The pattern number and the track reference describe the same choice and are set together, here
  // to track 0 of pattern 4.
  entryRecord(1).pattern = trackAt(4, 0);
  const Tick verse = length(1);
  // Taken before the insertion: the old entry 5 becomes entry 6.
  const Tick endOf5 = entryRecord(5).endTick;
  sharedStore(&engineState().songPosition, std::uint8_t{1});
  act([] { insertSongPosition(); });
  EXPECT_EQ(name(entryRecord(2).name), "Verse     ");
  EXPECT_EQ(+entryRecord(2).patternNo, 4);
  EXPECT_EQ(+entryRecord(6).endTick, endOf5 + verse) << "later entries move on by its length";
  EXPECT_TRUE(arrangementIsValid());
  // Forty more insertions are more than the 32 entries can hold, so entries are pushed off the
  // end. Order, pre starts and the fixed last end must survive that too.
  for (int i = 0; i < 40; ++i) act([] { insertSongPosition(); });
  EXPECT_TRUE(arrangementIsValid()) << "entry 30 never ends after 0xFED00";
  // 0xFED00 is 0xFF000 - 768, the same limit that the length field keeps for entry 30.
  EXPECT_LE(+entryRecord(30).endTick, 0xFED00);
}

TEST_F(ArrangementList, PositionLengthShiftsTheSongAfterItAndKeepsPreStartsBelowIt) {
  // 500 is allowed at first, since entry 0 lasts 6144 ticks; it becomes too long only as entry 0
  // shrinks.
  entryRecord(1).preStart = 500;
  const Tick endOf3 = entryRecord(3).endTick;
  // Seven clicks take 6144 down to 768. The eighth would give 0 and is held at 1, and the ninth
  // changes nothing.
  for (int i = 0; i < 9; ++i) clickField(FIELD_POSITION_LENGTH, 2);
  EXPECT_EQ(length(0), 1) << "at least one tick";
  EXPECT_EQ(+entryRecord(1).preStart, 0) << "the next entry's pre start below the new length";
  // Entry 0 went from 6144 ticks to 1, so the entries behind it move by 6143 and keep their own
  // lengths.
  EXPECT_EQ(+entryRecord(3).endTick, endOf3 - 6143) << "every later entry moved";
  // Plain addition would give 1 + 768 = 769; the step up from the minimum lands on the whole bar
  // instead, so later steps stay on bars.
  clickField(FIELD_POSITION_LENGTH, 1);
  EXPECT_EQ(length(0), 768) << "one bar after a 1-tick length is exactly one bar";
  clickField(FIELD_POSITION_LENGTH, 1);
  EXPECT_EQ(length(0), 1536);
  EXPECT_TRUE(arrangementIsValid());

  // The tick zone at the field's right edge steps single ticks.
  const Rect r = rectOf(FIELD_POSITION_LENGTH);
  // This click does not go through clickField, so the held button has to be set by hand.
  buttonState = 1;
  act([&] { arrangementValueField(FIELD_POSITION_LENGTH, r.right - 2, r.top + 2, 1, false); });
  EXPECT_EQ(length(0), 1537);

  // Entry 30 may not end beyond 0xFF000 - 768.
  sharedStore(&engineState().songPosition, std::uint8_t{30});
  // 1500 bars are 1152000 ticks, more than 0xFF000 (1044480), so the limit is reached wherever
  // entry 30 ended before.
  for (int i = 0; i < 1500; ++i) clickField(FIELD_POSITION_LENGTH, 1);
  EXPECT_EQ(+entryRecord(30).endTick, 0xFF000 - 768);
  EXPECT_TRUE(arrangementIsValid());
}

TEST_F(ArrangementList, PreStartStaysBelowThePreviousEntrysLength) {
  // More clicks than are needed to reach the limit, so the last ones must leave the value there.
  for (int i = 0; i < 6; ++i) clickField(FIELD_PRE_START, 1);
  EXPECT_EQ(+entryRecord(0).preStart, 3072) << "entry 0 may have 3072";
  host.keys = {KEY_CONTROL};
  // Code 1 would normally raise the value; with Ctrl held it resets it instead.
  clickField(FIELD_PRE_START, 1);
  host.keys.clear();
  EXPECT_EQ(+entryRecord(0).preStart, 0) << "Ctrl: 0 at once";

  // Entry 0 one bar long: entry 1's lead-in stays below it.
  for (int i = 0; i < 7; ++i) clickField(FIELD_POSITION_LENGTH, 2);
  ASSERT_EQ(length(0), 768);
  sharedStore(&engineState().songPosition, std::uint8_t{1});
  clickField(FIELD_PRE_START, 1);
  clickField(FIELD_PRE_START, 1);
  // One less than entry 0's 768 ticks, the rule that arrangementIsValid checks for each entry
  // after the first.
  EXPECT_EQ(+entryRecord(1).preStart, 767);
  EXPECT_TRUE(arrangementIsValid());
}

TEST_F(ArrangementList, TheBarColumnMovesOneBoundaryWithinItsNeighbours) {
  // Row 2 shows entry 1, which starts where entry 0 ends.
  clickField(FIELD_ENTRY_BAR, 1, 2);
  EXPECT_EQ(+entryRecord(0).endTick, 9216 + 768) << "a bar later: entry 0 grows, entry 1 shrinks";
  EXPECT_EQ(+entryRecord(1).endTick, 15360) << "only this boundary moves";
  // From 9984 eight steps lead to 3840. A ninth would put the boundary on 3072, where entry 0
  // itself starts, and leave it empty.
  for (int i = 0; i < 20; ++i) clickField(FIELD_ENTRY_BAR, 2, 2);
  EXPECT_EQ(+entryRecord(0).endTick, 3072 + 768) << "strictly after the previous entry's start";
  // Entry 1 must now stay longer than 700 ticks, or entry 2's pre start would break its rule. The
  // boundary has to stay below 15360 - 700 = 14660; in whole bars the last place is 14592, which
  // leaves entry 1 with 768 ticks.
  entryRecord(2).preStart = 700;
  for (int i = 0; i < 30; ++i) clickField(FIELD_ENTRY_BAR, 1, 2);
  EXPECT_LT(+entryRecord(0).endTick, +entryRecord(1).endTick - 700) << "before the end minus the next lead-in";
  // The lower bound shows that the boundary went as far as bar steps allow and did not stop early.
  EXPECT_GE(+entryRecord(0).endTick, +entryRecord(1).endTick - 700 - 768);
  EXPECT_TRUE(arrangementIsValid());
  const Tick endOf0 = entryRecord(0).endTick;
  clickField(FIELD_ENTRY_BAR, 1, 1);  // row 1 shows entry 0, which always starts at 3072
  EXPECT_EQ(+entryRecord(0).endTick, endOf0);
  // Record -1 holds the start of the whole arrangement, so no click on the first row may change
  // it.
  EXPECT_EQ(+entryRecord(-1).endTick, 3072);
}

TEST_F(ArrangementList, ThePatternColumnStepsWithin1To16AndShowsTheCurrentEntrysPattern) {
  clickField(FIELD_ENTRY_PATTERN, 1, 1);
  EXPECT_EQ(+entryRecord(0).patternNo, 1);
  // The track reference must follow the number, or the entry would show one pattern and refer to
  // another.
  EXPECT_EQ(+entryRecord(0).pattern, trackAt(1, 0));
  EXPECT_EQ(+engineState().currentPattern, 1) << "stopped: the list shows the new pattern";
  // Typed numbers count from 1 and stored ones from 0: 17 is limited to 16 and stored as 15.
  host.typed = {"17"};
  const Rect cell = arrangementCell(FIELD_ENTRY_PATTERN, 3);
  act([&] { arrangementValueField(FIELD_ENTRY_PATTERN, cell.left + 1, cell.top + 1, 0, true); });
  EXPECT_EQ(+entryRecord(2).patternNo, 15) << "the parallel and take patterns are not for entries";
  // Text that is no number leaves the stored pattern as it was.
  host.typed = {"zz"};
  act([&] { arrangementValueField(FIELD_ENTRY_PATTERN, cell.left + 1, cell.top + 1, 0, true); });
  EXPECT_EQ(+entryRecord(2).patternNo, 15);
  for (int i = 0; i < 5; ++i) clickField(FIELD_ENTRY_PATTERN, 2, 1);
  EXPECT_EQ(+entryRecord(0).patternNo, 0);

  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  clickField(FIELD_ENTRY_PATTERN, 1, 1);
  EXPECT_EQ(+entryRecord(0).patternNo, 0) << "refused on the current row while recording";
  // No box is queued for this click, since only the entry at the song position is locked while
  // recording.
  clickField(FIELD_ENTRY_PATTERN, 1, 2);
  EXPECT_EQ(+entryRecord(1).patternNo, 2) << "other rows may change";
  sharedStore(&engineState().recording, std::int16_t{0});
}

TEST_F(ArrangementList, TheEntryTranspositionKeepsItsLimits) {
  // A typed value is limited to the range -36 to 36 and not refused.
  host.typed = {"50"};
  const Rect r = rectOf(FIELD_ENTRY_TRANSPOSE);
  act([&] { arrangementValueField(FIELD_ENTRY_TRANSPOSE, r.left + 1, r.top + 1, 0, true); });
  EXPECT_EQ(+entryRecord(0).transpose, 36);
  clickField(FIELD_ENTRY_TRANSPOSE, 1);
  EXPECT_EQ(+entryRecord(0).transpose, 36);
  host.keys = {KEY_CONTROL};
  clickField(FIELD_ENTRY_TRANSPOSE, 1);
  host.keys.clear();
  EXPECT_EQ(+entryRecord(0).transpose, 0);
  // From 0, 36 steps reach the lower limit; the other four must have no effect.
  for (int i = 0; i < 40; ++i) clickField(FIELD_ENTRY_TRANSPOSE, 2);
  EXPECT_EQ(+entryRecord(0).transpose, -36);
}

TEST_F(ArrangementList, TheStripMutesATrackAtTheSongPositionAndMMutesTheParallelPattern) {
  sharedStore(&engineState().songPosition, std::uint8_t{3});
  act([] { muteStripClick(4); });
  EXPECT_EQ(+entryRecord(3).dropMask, 1 << 4);
  EXPECT_EQ(+entryRecord(2).dropMask, 0);
  // Row 4 stood for bit 4 and now stands for bit 9, so a click has to go through the scroll
  // position and not use the row as the track.
  act([] { selectTrack(20); });  // scrolls: row 4 now shows track 10
  act([] { muteStripClick(4); });
  EXPECT_EQ(+entryRecord(3).dropMask, (1 << 4) | (1 << 9));
  // The second click on the row clears its own bit and keeps the mute set before scrolling.
  act([] { muteStripClick(4); });
  EXPECT_EQ(+entryRecord(3).dropMask, 1 << 4);

  act([] { parallelMuteClick(); });
  // The parallel pattern has its own entry record, apart from the song position. Its mute switches
  // all the mask bits together, between -1 and 0, and the field's state has to follow.
  EXPECT_EQ(+entryRecord(ARRANGEMENT_PARALLEL).dropMask, -1);
  EXPECT_EQ((&mainField(FIELD_PARALLEL_MUTE))->state, 1);
  act([] { parallelMuteClick(); });
  EXPECT_EQ(+entryRecord(ARRANGEMENT_PARALLEL).dropMask, 0);
  EXPECT_EQ((&mainField(FIELD_PARALLEL_MUTE))->state, 0);
}

TEST_F(ArrangementList, TheArrowsMoveTheSongPosition) {
  act([] { stepSongPosition(-1, 1); });
  EXPECT_EQ(+engineState().songPosition, 0) << "not below entry 0";
  act([] { stepSongPosition(1, 1); });
  EXPECT_EQ(+engineState().songPosition, 1);
  EXPECT_EQ(+engineState().currentPattern, 1) << "pattern mode: the entry's pattern becomes current";
  EXPECT_EQ(+engineState().tickPos, 3072);

  sharedStore(&engineState().songMode, std::uint8_t{1});
  // The second argument is the mouse button; 2 also moves both locators around the entry.
  act([] { stepSongPosition(1, 2); });
  EXPECT_EQ(+engineState().songPosition, 2);
  EXPECT_EQ(+engineState().tickPos, entryStart(2)) << "song mode: located at the entry's start";
  EXPECT_EQ(+engineState().leftLocator, entryStart(2)) << "the right button sets the locators";
  EXPECT_EQ(+engineState().rightLocator, +entryRecord(2).endTick);
  EXPECT_EQ(+engineState().currentPattern, 2);

  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  act([] { stepSongPosition(1, 1); });
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_EQ(+engineState().songPosition, 2);
  // Forty steps are more than the arrangement has, so the position must stop at the last entry.
  for (int i = 0; i < 40; ++i) act([] { stepSongPosition(1, 1); });
  EXPECT_EQ(+engineState().songPosition, 31);
}

TEST_F(ArrangementList, TheMainViewFollowsThePatternTheEnginePlays) {
  // The engine leaves a pattern number here for the view's timer to pick up. The tick makes it
  // current and writes 255, which marks that nothing is waiting.
  sharedStore(&engineState().curPatternShown, std::uint8_t{4});
  act([&] { mainViewTick(0); });
  EXPECT_EQ(+engineState().currentPattern, 4);
  EXPECT_EQ(+engineState().curPatternShown, 255);
  const std::string strip = "invalidate " + rectText(rectOf(FIELD_ENTRY_MUTE_STRIP));
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), strip), host.log.end());

  sharedStore(&engineState().songMode, std::uint8_t{1});
  act([] { selectPattern(PARALLEL_PATTERN); });
  sharedStore(&engineState().curPatternShown, std::uint8_t{2});
  // The waiting number is still taken and cleared, so it cannot be applied later when the parallel
  // pattern is left.
  act([&] { mainViewTick(0); });
  EXPECT_EQ(+engineState().currentPattern, PARALLEL_PATTERN) << "the parallel pattern stays while it is edited";
  EXPECT_EQ(+engineState().curPatternShown, 255);
}

TEST_F(ArrangementList, StoredTakesAreQuantizedWithTheirTracksValues) {
  installTrack(TAKE_PATTERN, 1, {noteOn(3080, 0, 60, 100), noteOff(3200, 0, 60)});
  trackRecord(TAKE_PATTERN, 1).quantize = 16;
  installTrack(TAKE_PATTERN, 2, {noteOn(3080, 0, 62, 100), noteOff(3200, 0, 62)});
  // Bit n stands for track n of the take pattern, so only track 1 is due.
  sharedStore(&engineState().takeMask, std::int16_t{0b010});
  act([] { quantizeStoredTakes(); });
  // The note began 8 ticks after 3072 and is pulled back to it.
  EXPECT_EQ(getTime(trackRecord(TAKE_PATTERN, 1).firstEvent), 3072u);
  EXPECT_EQ(getTime(trackRecord(TAKE_PATTERN, 2).firstEvent), 3080u) << "its bit was not set";
  EXPECT_EQ(+engineState().takeMask, 0);
  EXPECT_TRUE(trackRecord(TAKE_PATTERN, 1).hasData);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(ArrangementList, ASongBuiltInThePanelPlaysInSongModeInThatOrder) {
  // Pattern p holds one note, 60 + p, on the first beat.
  for (int p = 0; p < 3; ++p) installTrack(p, 0, {noteOn(3072, 0, 60 + p, 100), noteOff(3200, 0, 60 + p)});
  // Entries: one bar each, patterns 3, 1, 2, and a stop.
  const int patterns[] = {2, 0, 1};
  for (int e = 0; e < 3; ++e) {
    // With the song position on entry e, the length field and row 1 of the list both work on that
    // entry.
    sharedStore(&engineState().songPosition, static_cast<std::uint8_t>(e));
    for (int i = 0; i < 7; ++i) clickField(FIELD_POSITION_LENGTH, 2);
    ASSERT_EQ(length(e), 768);
    // Entry 0 needs two steps up, entries 1 and 2 one step down each.
    const int steps = patterns[e] - entryRecord(e).patternNo;
    for (int i = 0; i < std::abs(steps); ++i) clickField(FIELD_ENTRY_PATTERN, steps > 0 ? 1 : 2);
    ASSERT_EQ(+entryRecord(e).patternNo, patterns[e]);
  }
  sharedStore(&engineState().songPosition, std::uint8_t{3});
  host.typedNames = {"STOP"};
  act([] { editEntryName(1); });
  ASSERT_EQ(+entryRecord(3).stop, 1);
  EXPECT_TRUE(arrangementIsValid());

  sharedStore(&engineState().songPosition, std::uint8_t{0});
  sharedStore(&engineState().songMode, std::uint8_t{1});
  // Drops what was sent before, so that the notes read below come from the playback alone.
  clearSent();
  act([] { transportPlay(); });
  // Time runs in steps of 10 ms until the song stops itself; 7000 ms is the bound that keeps a
  // song without a stop from looping here for good.
  for (int ms = 0; ms < 7000 && sharedLoad(&engineState().stopped) == 0; ms += 10) advance(10);
  EXPECT_EQ(+engineState().stopped, 1) << "the entry named STOP ends the song";
  std::vector<int> notes;
  // The mask removes the channel from the status byte. A note-on with velocity 0 is a note-off in
  // MIDI and is not counted.
  for (const Bytes& b : bytes(0))
    if ((b.status & 0xF0) == 0x90 && b.data2 > 0) notes.push_back(b.data1);
  EXPECT_EQ(notes, (std::vector<int>{62, 60, 61})) << "patterns 3, 1, 2 as the arrangement lists them";
}

}  // namespace
