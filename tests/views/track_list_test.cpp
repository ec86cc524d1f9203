// The track list on the whole engine: the value columns with their limits and their Ctrl and
// Shift rules, typed entry, the side effects on MIDI thru, the take pattern and the empty tracks,
// the pattern number, names, the quantize pop-up, dragging tracks (the pool checked after every
// drag), selecting and scrolling, drawing and the activity meters.
#include <gtest/gtest.h>

#include "files/song_file.h"
#include "model/free_chain.h"
#include "platform/windowing/cursor.h"
#include "processing/quantize.h"
#include "tests/views/list_panel_fixture.h"
#include "views/main_routing.h"

namespace {

// Shared by the drag, pattern number and track name tests. The icon differs: Exclamation for a
// drag, Stop for the other two.
constexpr const char* RECORDING_REFUSED = "Can't do this while recording!";

// The helpers call the column handlers directly with a visible row and a button code, without hit
// testing. A row equals a track number only while firstVisibleTrack is 0; `shown` takes a track,
// not a row.
class TrackList : public ListPanelFixture {
 protected:
  // Code 1 is the left button, 2 the right and 3 both; the last argument false means a step rather
  // than typed entry.
  void click(int fieldId, int row, int code) {
    act([&] { trackValueField(fieldId, row, code, false); });
  }
  void type(int fieldId, int row, const std::string& text) {
    // The text must be queued before the call, because the handler asks the host for it while it
    // runs.
    host.typed.push_back(text);
    act([&] { trackValueField(fieldId, row, 0, true); });
  }
  std::string shown(int fieldId, int t) {
    char text[16];
    columnText(fieldId, t, text, sizeof text);
    return text;
  }
  // Two notes, the second two semitones higher, with a controller between them. Times start at
  // 3072, the first tick of the song, so bassLine(40) plays 40 from 3072 to 3264 and 42 from 3456
  // to 3600.
  static std::vector<ChainEvent> bassLine(int note) {
    return {noteOn(3072, 0, note, 100), noteOff(3264, 0, note), controller(3300, 0, 7, 90),
            noteOn(3456, 0, note + 2, 90), noteOff(3600, 0, note + 2)};
  }
  // Presses the left button on the name column of `row` and holds it while the pointer goes
  // through `moves` (after the hold that starts a drag), then lets go.
  void drag(int row, std::vector<DrawPoint> moves, std::set<std::uint16_t> keys = {}) {
    const Rect name = trackCell(FIELD_TRACK_NAME, row);
    const DrawPoint start{name.left + 20, name.top + 4};
    host.cursor = start;
    host.leftButton = true;
    host.path.clear();
    // The pointer rests on the pressed row for 32 positions, which makes the press a hold. Without
    // them it would be a short press, which only selects the track.
    for (int i = 0; i < 32; ++i) host.path.push_back({start.x, name.top + unitH / 2});
    for (const DrawPoint& m : moves) host.path.push_back(m);
    host.keys = std::move(keys);
    act([&] { trackNameClick(row); });
    // The keys are released so that the next drag is a plain copy unless it asks for a key itself.
    host.keys.clear();
  }
  // `dx` moves the point sideways only; -150 takes it left of x = 100, where a drop clears the
  // track.
  DrawPoint rowPoint(int row, int dx = 0) {
    const Rect name = trackCell(FIELD_TRACK_NAME, row);
    return {name.left + 20 + dx, name.top + unitH / 2};
  }
};

// loopEnd holds the last tick of the loop, counted from the song start at 3072. A beat of 4/4 is
// 192 ticks, so n beats are stored as n * 192 + 3071, and 0xFF000 stands for no loop.
TEST_F(TrackList, LoopIsShownAndEditedInBeatsOfTheSignature) {
  type(FIELD_TRACK_LOOP, 0, "4");
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 3839) << "4 beats of 4/4: 3072 + 768 - 1";
  EXPECT_EQ(shown(FIELD_TRACK_LOOP, 0), "  4");
  EXPECT_EQ(lastBox(), rectText(offsetRect(trackCell(FIELD_TRACK_LOOP, 0), 0, -1)) + " '0' 3")
      << "the box over the cell moved up a pixel, starting with the shown value";
  type(FIELD_TRACK_LOOP, 0, "0");
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 0xFF000) << "0 is no loop";
  EXPECT_EQ(shown(FIELD_TRACK_LOOP, 0), "  0");

  // 800 ticks are 4 beats of 192 and 32 left over, which cannot be shown as a number of beats.
  trackRecord(0, 0).loopEnd = 3072 + 800 - 1;
  EXPECT_EQ(shown(FIELD_TRACK_LOOP, 0), "  !") << "4 beats and a remainder";
  // The remainder is dropped before the step: 4 whole beats become 5, stored as 4031.
  click(FIELD_TRACK_LOOP, 0, 1);
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 5 * 192 + 3071) << "the whole beats, stepped";
  host.keys = {KEY_CONTROL};
  click(FIELD_TRACK_LOOP, 0, 1);
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 0xFF000) << "Ctrl sets 0";
  host.keys.clear();
  // No loop counts as 0 beats, so a step up gives one beat: 192 + 3071 = 3263.
  click(FIELD_TRACK_LOOP, 0, 1);
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 3263);
  // With a denominator of 4 the limit is 4 * 249 / 4 = 249 beats, so 999 is cut to 249.
  type(FIELD_TRACK_LOOP, 0, "999");
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 249 * 192 + 3071) << "at most denominator x 249 / 4 beats";
  type(FIELD_TRACK_LOOP, 0, "4x");
  EXPECT_EQ(+trackRecord(0, 0).loopEnd, 249 * 192 + 3071) << "unparsable text keeps the value";
}

TEST_F(TrackList, ShiftStepsTheTranspositionByOctavesAndStopsAt60) {
  EngineState& s = engineState();
  host.keys = {KEY_SHIFT};
  // Each click takes 12 off. The sixth would reach -72 and is held at -60.
  const int expected[] = {-12, -24, -36, -48, -60, -60};
  for (int want : expected) {
    click(FIELD_TRACK_TRANSPOSE, 0, 2);  // the right button, "Left button increases"
    EXPECT_EQ(+trackRecord(0, 0).transpose, want);
  }
  EXPECT_EQ(+s.thruTranspose, -60) << "MIDI thru plays through the current track's transposition";
  // Shift is still down, so the left button adds an octave to -60.
  click(FIELD_TRACK_TRANSPOSE, 0, 1);
  EXPECT_EQ(+trackRecord(0, 0).transpose, -48);
  host.keys = {KEY_CONTROL};
  click(FIELD_TRACK_TRANSPOSE, 0, 1);
  EXPECT_EQ(+trackRecord(0, 0).transpose, 0) << "Ctrl sets 0";
  host.keys.clear();
  // Track 0 is still the current one, so the change to track 3 must not reach thru, which keeps
  // the 0 that Ctrl set.
  click(FIELD_TRACK_TRANSPOSE, 3, 1);
  EXPECT_EQ(+trackRecord(0, 3).transpose, 1);
  EXPECT_EQ(+s.thruTranspose, 0) << "another row leaves thru alone";
}

// While takeRecording is set, an edit of a following column in any pattern's row is written to the
// whole take pattern, so takes are recorded with the same settings.
TEST_F(TrackList, TheTakePatternFollowsWhileTakesAreRecorded) {
  sharedStore(&engineState().takeRecording, std::uint8_t{1});
  type(FIELD_TRACK_VELOCITY, 1, "-20");
  type(FIELD_TRACK_DELAY, 1, "5");
  // Every track of the take pattern is checked, although only row 1 was edited.
  for (int k = 0; k < TRACKS_PER_PATTERN; ++k) {
    EXPECT_EQ(+trackRecord(TAKE_PATTERN, k).velocity, -20) << k;
    EXPECT_EQ(+trackRecord(TAKE_PATTERN, k).delay, 0) << "the delay is not among the columns that follow";
  }
  sharedStore(&engineState().takeRecording, std::uint8_t{0});
  // With the flag back at 0 the edit stays in its own pattern.
  type(FIELD_TRACK_COMPRESS, 1, "3");
  EXPECT_EQ(+trackRecord(TAKE_PATTERN, 0).compress, 0);
}

// The stored channel runs from 0 to 16 and is shown one higher, with 16 as OFF. An edit is also
// carried to the same track in other patterns where that track is empty.
TEST_F(TrackList, TheChannelStepsThroughItsShownValuesAndThenOff) {
  // Track 0 of pattern 6 gets data, which makes it the exception to the copying checked below.
  installTrack(6, 0, bassLine(40));
  std::vector<std::string> seen;
  // Starting from stored 0, the 15th click stores 15 and shows 16, the 16th stores 16 and shows
  // OFF, and the 17th finds the limit.
  for (int i = 0; i < 17; ++i) {
    click(FIELD_TRACK_CHANNEL, 0, 1);
    seen.push_back(shown(FIELD_TRACK_CHANNEL, 0));
  }
  EXPECT_EQ(seen.front(), " 2");
  EXPECT_EQ(seen[14], " 16");
  EXPECT_EQ(seen[15], "--") << "stored 16 is OFF";
  EXPECT_EQ(seen[16], "--") << "nothing beyond OFF";
  EXPECT_EQ(+trackRecord(0, 0).channel, 16);
  EXPECT_EQ(+trackRecord(5, 0).channel, 16) << "an empty track of another pattern follows";
  EXPECT_EQ(+trackRecord(PARALLEL_PATTERN, 0).channel, 16);
  EXPECT_EQ(+trackRecord(6, 0).channel, 0) << "a track with data keeps its channel";
  EXPECT_EQ(+trackRecord(TAKE_PATTERN, 0).channel, 0) << "the take pattern is not among them";
  // 16 steps are enough to get from OFF to stored 0; the other four test the lower limit.
  for (int i = 0; i < 20; ++i) click(FIELD_TRACK_CHANNEL, 0, 2);
  EXPECT_EQ(shown(FIELD_TRACK_CHANNEL, 0), " 1") << "stepping down stops at 1";
  type(FIELD_TRACK_CHANNEL, 0, "3");
  EXPECT_EQ(+trackRecord(0, 0).channel, 2) << "the value typed minus 1";
  EXPECT_EQ(+engineState().thruChannel, 2);
  // 20 minus 1 is 19, which is clamped to 16, so a number typed too high turns the channel off.
  type(FIELD_TRACK_CHANNEL, 0, "20");
  EXPECT_EQ(+trackRecord(0, 0).channel, 16);
}

TEST_F(TrackList, ThePortTakesATypedLetter) {
  type(FIELD_TRACK_PORT, 2, "C");
  EXPECT_EQ(+trackRecord(0, 2).port, 1) << "C gives 2, clamped to port B";
  EXPECT_EQ(lastBox(), rectText(offsetRect(trackCell(FIELD_TRACK_PORT, 2), 0, -1)) + " '' 1") << "empty at the start";
  EXPECT_EQ(shown(FIELD_TRACK_PORT, 2), " B");
  type(FIELD_TRACK_PORT, 2, "");
  EXPECT_EQ(+trackRecord(0, 2).port, 1) << "an empty entry changes nothing";
  type(FIELD_TRACK_PORT, 2, "a");
  EXPECT_EQ(+trackRecord(0, 2).port, 0);
  // The handler keeps pumping until the left button is up, here after three pumps. One press
  // therefore moves the port by a single step, from 0 to 1, and is not repeated while held.
  host.leftButton = true;
  host.releaseAfterPumps = 3;
  click(FIELD_TRACK_PORT, 2, 1);
  EXPECT_EQ(+trackRecord(0, 2).port, 1);
  EXPECT_FALSE(host.leftButton) << "once per press: it waited for the button to come up";
}

TEST_F(TrackList, EveryColumnKeepsItsLimits) {
  // The fields have different types, so each case carries a small function that reads its own
  // field as an int.
  struct Case {
    int fieldId;
    int lo, hi;
    int (*value)(const TrackRecord&);
  };
  const Case cases[] = {
      {FIELD_TRACK_TRANSPOSE, -60, 60, [](const TrackRecord& t) { return int{t.transpose}; }},
      {FIELD_TRACK_COMPRESS, 0, 4, [](const TrackRecord& t) { return int{t.compress}; }},
      {FIELD_TRACK_VELOCITY, -99, 127, [](const TrackRecord& t) { return int{t.velocity}; }},
      {FIELD_TRACK_DELAY, -99, 127, [](const TrackRecord& t) { return int{t.delay}; }},
      {FIELD_TRACK_CHANNEL, 0, 16, [](const TrackRecord& t) { return int{t.channel}; }},
  };
  for (const Case& c : cases) {
    type(c.fieldId, 5, "999");
    EXPECT_EQ(c.value(trackRecord(0, 5)), c.hi) << c.fieldId;
    // For the channel, -999 less 1 is also held at 0, the stored form of channel 1.
    type(c.fieldId, 5, "-999");
    EXPECT_EQ(c.value(trackRecord(0, 5)), c.lo) << c.fieldId;
  }
  // Both buttons step by ten in the direction of the button that stepped last.
  click(FIELD_TRACK_VELOCITY, 6, 1);
  click(FIELD_TRACK_VELOCITY, 6, 3);
  EXPECT_EQ(+trackRecord(0, 6).velocity, 11);
  click(FIELD_TRACK_VELOCITY, 6, 2);
  click(FIELD_TRACK_VELOCITY, 6, 3);
  EXPECT_EQ(+trackRecord(0, 6).velocity, 0);
}

// The steps build on each other: the bass is copied from 2 to 4, another line goes from 7 over it
// and then moves to 9, the swap puts that line on 2 and the bass on 9, and the last drag clears 9.
TEST_F(TrackList, DraggingATrackCopiesMovesSwapsAndClears) {
  installTrack(0, 2, bassLine(40));
  // Ten characters padded with blanks and the terminating zero make 11 bytes.
  std::memcpy(trackRecord(0, 2).name, "Bass      ", 11);
  trackRecord(0, 2).transpose = 5;
  // Chains are compared by their decoded events, since firstEvent only says where a chain begins
  // in the pool.
  const std::vector<ChainEvent> bass = decodeChain(trackRecord(0, 2).firstEvent);

  // The pointer crosses row 3 on the way; only the row where the button comes up is the target.
  drag(2, {rowPoint(3), rowPoint(4)});
  EXPECT_EQ(decodeChain(trackRecord(0, 4).firstEvent), bass) << "a plain drop copies";
  // A copy gets a name of its own, while a swap below keeps the names with their tracks.
  EXPECT_EQ(name(trackRecord(0, 4).name), "   part   ");
  EXPECT_EQ(+trackRecord(0, 4).transpose, 5) << "with the source's parameters";
  EXPECT_EQ(decodeChain(trackRecord(0, 2).firstEvent), bass);
  EXPECT_EQ(+engineState().currentTrack, 4) << "the target becomes the current track";
  EXPECT_TRUE(poolIsConsistent());
  EXPECT_EQ(host.scrollPos, -1) << "no scrolling";

  installTrack(0, 7, bassLine(60));
  drag(7, {rowPoint(4)});
  EXPECT_EQ(decodeChain(trackRecord(0, 4).firstEvent), decodeChain(trackRecord(0, 7).firstEvent))
      << "a copy replaces what the target held";
  EXPECT_TRUE(poolIsConsistent());

  // Read before the drag, because the move clears track 7.
  const std::vector<ChainEvent> high = decodeChain(trackRecord(0, 7).firstEvent);
  drag(7, {rowPoint(9)}, {KEY_CONTROL});
  EXPECT_FALSE(trackRecord(0, 7).hasData) << "Ctrl moves: the source is cleared";
  EXPECT_EQ(decodeChain(trackRecord(0, 9).firstEvent), high);
  EXPECT_TRUE(poolIsConsistent());

  drag(2, {rowPoint(9)}, {KEY_SHIFT});
  EXPECT_EQ(decodeChain(trackRecord(0, 2).firstEvent), high) << "Shift swaps";
  EXPECT_EQ(decodeChain(trackRecord(0, 9).firstEvent), bass);
  EXPECT_EQ(name(trackRecord(0, 9).name), "Bass      ") << "with every setting";
  EXPECT_EQ(+trackRecord(0, 9).transpose, 5);
  EXPECT_EQ(+engineState().currentTrack, 9);
  EXPECT_TRUE(poolIsConsistent());

  // The point lies on the source's own row, so only its x position decides that the track is
  // cleared.
  drag(9, {rowPoint(9, -150)});
  EXPECT_FALSE(trackRecord(0, 9).hasData) << "dropped left of x = 100: cleared";
  EXPECT_TRUE(poolIsConsistent());
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
}

TEST_F(TrackList, AShortPressOnlySelectsAndAHiddenTargetScrollsIntoView) {
  installTrack(0, 2, bassLine(40));
  const Rect name = trackCell(FIELD_TRACK_NAME, 2);
  host.cursor = {name.left + 5, name.top + 3};
  host.leftButton = true;
  host.releaseAfterPumps = -1;
  // Two positions are too short for a hold, so nothing is copied and only the selection changes.
  host.path = {host.cursor, host.cursor};  // up after 30 ms
  act([&] { trackNameClick(2); });
  EXPECT_EQ(+engineState().currentTrack, 2);
  EXPECT_FALSE(trackRecord(0, 3).hasData);
  EXPECT_TRUE(poolIsConsistent());

  // Held below the list: it scrolls one track per 100 ms; dropped on the last row.
  std::vector<DrawPoint> moves;
  const Rect below = trackCell(FIELD_TRACK_NAME, 15);
  // 24 tracks in 16 rows can scroll by 8 at most, and 100 positions below the list are enough to
  // get there. Row 15 then shows track 8 + 15 = 23.
  for (int i = 0; i < 100; ++i) moves.push_back({below.left + 20, below.bottom + 5});
  moves.push_back(rowPoint(15));
  drag(2, moves);
  EXPECT_EQ(firstVisibleTrack, 8);
  EXPECT_EQ(host.scrollPos, 8);
  EXPECT_TRUE(trackRecord(0, 23).hasData) << "dropped on the last row, now track 24";
  EXPECT_EQ(+engineState().currentTrack, 23);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(TrackList, DraggingWhileRecordingIsRefused) {
  installTrack(0, 2, bassLine(40));
  sharedStore(&engineState().recording, std::int16_t{1});
  // Each drag is expected to raise one box, so the answer is set up again before the second.
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  drag(2, {rowPoint(5)});
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  // A drop to the left would clear track 2, so this also shows that clearing is refused.
  drag(2, {rowPoint(2, -150)});
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_FALSE(trackRecord(0, 5).hasData);
  EXPECT_TRUE(trackRecord(0, 2).hasData);
}

// Patterns are stored from 0 and shown from 1, so the parallel pattern is 16 and shown as 17. It
// is the last one this field can reach.
TEST_F(TrackList, ThePatternNumberStopsBeforeTheTakePattern) {
  act([] { selectPattern(PARALLEL_PATTERN); });
  // The log is read from this point on, so earlier drawing does not count as a redraw.
  const std::size_t from = host.dc.log.size();
  act([] { patternNumberField(1, false); });
  EXPECT_EQ(+engineState().currentPattern, PARALLEL_PATTERN) << "17 shown stays 17";
  EXPECT_TRUE(host.drawn(from, "text").empty()) << "the pattern shown already: nothing redrawn";
  // 18 is one too many and is held at 17, the pattern already selected.
  host.typed = {"18"};
  act([] { patternNumberField(0, true); });
  EXPECT_EQ(+engineState().currentPattern, PARALLEL_PATTERN);
  host.typed = {"x"};
  act([] { patternNumberField(0, true); });
  EXPECT_EQ(+engineState().currentPattern, PARALLEL_PATTERN) << "a failed parse keeps the pattern";
  host.typed = {"3"};
  act([] { patternNumberField(0, true); });
  EXPECT_EQ(+engineState().currentPattern, 2);
  const Rect f = rectOf(FIELD_PATTERN_NUMBER);
  // The box differs from its field: one pixel lower at the top, half a unit wider to the right and
  // an eighth of a row shorter at the bottom. It opens with 17, the number shown before 3 was
  // typed.
  EXPECT_EQ(lastBox(),
            rectText({f.left, static_cast<std::int16_t>(f.top + 1), static_cast<std::int16_t>(f.right + unitW / 2),
                      static_cast<std::int16_t>(f.bottom - unitH / 8)}) + " '17' 2");
  // Pattern 2 goes to 1 and 0, and the third step stops at 0.
  for (int i = 0; i < 3; ++i) act([] { patternNumberField(2, false); });
  EXPECT_EQ(+engineState().currentPattern, 0);

  // editParallel follows each selection made in song mode: set for the parallel pattern, cleared
  // for another one.
  sharedStore(&engineState().songMode, std::uint8_t{1});
  act([] { selectPattern(PARALLEL_PATTERN); });
  EXPECT_EQ(+engineState().editParallel, 1) << "song mode with pattern 17: the parallel pattern is edited";
  act([] { selectPattern(3); });
  EXPECT_EQ(+engineState().editParallel, 0);

  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  // Without the refusal this click would step from 3 to 4.
  act([] { patternNumberField(1, false); });
  EXPECT_EQ(+engineState().currentPattern, 3) << "no pattern change while recording";
  sharedStore(&engineState().recording, std::int16_t{0});
}

TEST_F(TrackList, NamingAnEmptyTrackGivesItAnEditableChain) {
  act([] { selectTrack(3); });
  // The new chain must cost exactly one chunk from the pool, so the count is noted before the
  // dialog.
  const std::int32_t freeBefore = engineState().freeChunks;
  host.typedNames = {"Bass guitar strings"};
  act([] { editTrackName(); });
  // `t` refers to the record itself, so the later checks see each new name through it.
  const TrackRecord& t = trackRecord(0, 3);
  EXPECT_TRUE(t.hasData);
  EXPECT_EQ(+t.chunkCount, 1);
  EXPECT_EQ(+engineState().freeChunks, freeBefore - 1);
  EXPECT_EQ(decodeChain(t.firstEvent), std::vector<ChainEvent>{}) << "an END alone";
  EXPECT_EQ(host.namesShown.back(), " editable");
  EXPECT_EQ(host.dialogMaxChars, 10);
  EXPECT_EQ(name(t.name), "Bass guita") << "at most 10 characters";
  const Rect cell = trackCell(FIELD_TRACK_NAME, 3);
  // The fake host's screen lies 1000 to the right and 2000 below the client area, which is where
  // the two offsets come from.
  EXPECT_EQ(host.lastDialogAt.x, cell.left + 1000) << "its left edge at the name column, in screen coordinates";
  EXPECT_EQ(host.lastDialogAt.y, cell.top + unitH / 2 - 15 + 2000) << "centred on the row";
  EXPECT_TRUE(poolIsConsistent());

  // A name of blanks alone is replaced by the default name instead of being stored.
  host.typedNames = {"   "};
  act([] { editTrackName(); });
  EXPECT_EQ(name(t.name), " No name  ");
  host.typedNames = {"Kick"};
  act([] { editTrackName(); });
  EXPECT_EQ(name(t.name), "Kick      ") << "padded with blanks";
  EXPECT_EQ(+t.chunkCount, 1) << "a track with data keeps its chain";

  // Track 4 is empty, so hasData would show whether a chain had been made before the refusal.
  act([] { selectTrack(4); });
  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox(RECORDING_REFUSED, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  act([] { editTrackName(); });
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_FALSE(trackRecord(0, 4).hasData);
}

TEST_F(TrackList, NoFreeChunkForAnEmptyTrackMeansNothingHappens) {
  // Take every chunk but the last one.
  while (engineState().freeChunks > 1) {
    const FarPtr c = takeChunk();
    if (c == 0) break;
  }
  act([] { editTrackName(); });
  EXPECT_FALSE(trackRecord(0, 0).hasData);
  EXPECT_TRUE(host.namesShown.empty()) << "no dialog";
}

TEST_F(TrackList, ABlankPatternNameBecomesTheDefault) {
  host.typedNames = {"Verse"};
  act([] { editPatternName(); });
  EXPECT_EQ(name(patternRecord(0).name), "Verse     ");
  host.typedNames = {""};
  act([] { editPatternName(); });
  EXPECT_EQ(name(patternRecord(0).name), " PATTERN  ");
  // The parallel pattern has a default name of its own, so the replacement depends on the pattern
  // selected.
  act([] { selectPattern(PARALLEL_PATTERN); });
  host.typedNames = {""};
  act([] { editPatternName(); });
  EXPECT_EQ(name(patternRecord(PARALLEL_PATTERN).name), " PARALLEL ");
}

TEST_F(TrackList, TheQuantizeColumnOpensTheMenuAtTheCell) {
  // The note starts 8 ticks after the song start. A sixteenth is 192 / 4 = 48 ticks, so 3072 is
  // the nearest grid point.
  installTrack(0, 5, {noteOn(3080, 0, 60, 100), noteOff(3200, 0, 60)});
  const Rect cell = trackCell(FIELD_TRACK_QUANTIZE, 5);
  host.menuChoice = 4016;
  EXPECT_FALSE(openQuantizeMenu(cell.left - 1, cell.top + 2)) << "outside the column";
  EXPECT_TRUE(openQuantizeMenu(cell.left + 3, cell.top + 2));
  // The menu opens at the corner of the cell, not at the point clicked.
  EXPECT_EQ(host.menus, std::vector<std::string>{"QUANT_MENU " + std::to_string(cell.left) + "," +
                                                 std::to_string(cell.top)});
  // The command that follows carries only a number, so opening the menu has to record which track
  // it is for.
  EXPECT_EQ(+quantizeMenuTrack, 5);
  act([] { quantizeMenuCommand(4016); });
  EXPECT_EQ(+trackRecord(0, 5).quantize, 16);
  EXPECT_EQ(getTime(trackRecord(0, 5).firstEvent), 3072u) << "quantized to sixteenths";
  char text[8];
  columnText(FIELD_TRACK_QUANTIZE, 5, text, sizeof text);
  EXPECT_STREQ(text, " 16");
  // The commands are 4000 plus the quantize value, and 4000 itself turns it off. The played time
  // is kept beside the quantized one, so it can come back unchanged.
  act([] { quantizeMenuCommand(4000); });
  columnText(FIELD_TRACK_QUANTIZE, 5, text, sizeof text);
  EXPECT_STREQ(text, "NO");
  EXPECT_EQ(getTime(trackRecord(0, 5).firstEvent), 3080u) << "back to the played time";
}

TEST_F(TrackList, SelectingATrackScrollsItIntoViewAndCarriesItsSettingsToThru) {
  trackRecord(0, 20).transpose = 7;
  trackRecord(0, 20).port = 1;
  trackRecord(0, 20).channel = 9;
  act([] { selectTrack(20); });
  // The list scrolls only as far as needed: track 20 lands on the last of 16 rows, 20 - 15 = 5.
  // Going back up to track 1 puts it on the first row.
  EXPECT_EQ(firstVisibleTrack, 5);
  EXPECT_EQ(host.scrollPos, 5);
  EXPECT_EQ(+engineState().thruTranspose, 7);
  EXPECT_EQ(+engineState().thruPort, 1);
  EXPECT_EQ(+engineState().thruChannel, 9);
  // From 20 the steps reach 21, 22 and 23; the fourth changes nothing.
  act([] { stepTrack(1); });
  act([] { stepTrack(1); });
  act([] { stepTrack(1); });
  act([] { stepTrack(1); });
  EXPECT_EQ(+engineState().currentTrack, 23) << "not beyond track 24";
  EXPECT_EQ(firstVisibleTrack, 8);
  act([] { selectTrack(1); });
  EXPECT_EQ(firstVisibleTrack, 1);
  // A page down from 1 would pass the end, so it stops at 8. Track 1 is then out of sight and the
  // first visible track becomes the current one.
  act([] { scrollTrackList(ScrollRequest::PageDown, -1); });
  EXPECT_EQ(firstVisibleTrack, 8);
  EXPECT_EQ(+engineState().currentTrack, 8) << "the current track stays among the visible rows";

  // Within the visible rows only the two rows' inversions change.
  const std::size_t from = host.dc.log.size();
  act([] { selectTrack(10); });
  // One inversion takes the highlight off the old row and the other puts it on the new one; no
  // text is drawn again.
  EXPECT_EQ(host.drawn(from, "invert").size(), 2u);
  EXPECT_TRUE(host.drawn(from, "text").empty());
}

TEST_F(TrackList, TheListDrawsEveryColumnOfARow) {
  TrackRecord& t = trackRecord(0, 0);
  t.mute = 1;
  t.transpose = -5;
  t.delay = 3;
  t.velocity = 12;
  t.compress = 2;
  t.quantize = 16;
  t.port = 1;
  t.channel = 16;
  t.loopEnd = 3839;
  std::memcpy(t.name, "Bass      ", 11);
  // Track 20 lies below the last visible row, which is what makes the header's corner appear
  // inverted.
  installTrack(0, 20, bassLine(40));  // a hidden track with data
  act([] { selectPattern(0); });
  const int r31 = rectOf(FIELD_TRACK_NUMBER).right;
  const int y = rectOf(FIELD_TRACK_NUMBER).top;
  // Columns are placed in units from the right edge of the number column, less 2 pixels; 8 units
  // of 8 pixels give r31 + 62.
  auto at = [&](int units, const char* text) {
    return "text " + std::to_string(r31 + units * unitW - 2) + "," + std::to_string(y) + " '" + text + "'";
  };
  const std::vector<std::string> texts = host.drawn(0, "text");
  for (const std::string& want : {at(0, " 1"), at(4, "*  "), at(8, " -5"), at(25, "  4"), at(29, " 3"), at(33, " 2"),
                                  at(37, " 12"), at(41, " 16"), at(44, " B"), at(47, "--")})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  const Rect list = rectOf(FIELD_TRACK_LIST);
  const std::vector<std::string> inverted = host.drawn(0, "invert");
  // The marked part of the header is three and a half units wide and one row high, inside the
  // list's one-pixel border.
  const std::string header = "invert " + rectText({static_cast<std::int16_t>(list.left + 1), static_cast<std::int16_t>(list.top + 1),
                                                   static_cast<std::int16_t>(list.left + 1 + 3 * unitW + unitW / 2),
                                                   static_cast<std::int16_t>(list.top + 1 + unitH)});
  EXPECT_NE(std::find(inverted.begin(), inverted.end(), header), inverted.end()) << "a hidden track holds data";
  const std::string row0 = "invert " + rectText({static_cast<std::int16_t>(list.left + 1), static_cast<std::int16_t>(y),
                                                 static_cast<std::int16_t>(list.right - 1), static_cast<std::int16_t>(y + unitH)});
  // The current row is inverted after the header, so it is the last inversion in the log.
  EXPECT_EQ(inverted.back(), row0) << "the current track's row inverted across the list";
}

TEST_F(TrackList, MuteTogglesAndSilencesFirst) {
  installTrack(0, 1, bassLine(40));
  act([] { trackMuteClick(1); });
  EXPECT_EQ(+trackRecord(0, 1).mute, 1);
  char text[8];
  // The mark is three characters wide, a star and two blanks, as in the list drawing test.
  columnText(FIELD_TRACK_MUTE, 1, text, sizeof text);
  EXPECT_STREQ(text, "*  ");
  act([] { trackMuteClick(1); });
  EXPECT_EQ(+trackRecord(0, 1).mute, 0);
}

TEST_F(TrackList, MetersGrowAtOnceAndShrinkTwoPixelsATick) {
  struct Case {
    int level;
    BrushId colour;
  };
  const Rect meter{100, 50, 124, 60};
  // The colour follows the level, except that 128 is a special value: it is drawn green and
  // measured as 64.
  const Case cases[] = {{127, BRUSH_RED}, {100, BRUSH_ORANGE}, {128, BRUSH_GREEN}};
  for (const Case& c : cases) {
    std::uint8_t activity = 1;
    std::int16_t length = 0;
    const std::size_t from = host.dc.log.size();
    drawMeter(meter, activity, length, c.level, false, false);
    const int level = c.level == 128 ? 64 : c.level;
    // With unitH 16, level 100 gives 303 / 8 = 37 and 37 * 64 / 48 = 49, which is cut to the
    // meter's 24 pixels. The divisions drop their remainders, so their order matters.
    const int expected = std::clamp(((level * 3 + 3) / 8) * (4 * unitH) / 48, 1, 24);
    EXPECT_EQ(length, expected) << c.level;
    EXPECT_EQ(activity, 0);
    EXPECT_EQ(host.drawn(from, "fill"),
              std::vector<std::string>{"fill 100,50," + std::to_string(100 + expected) + ",60 brush " + std::to_string(c.colour)});
    // The first call set activity to 0, so this one only shrinks the bar: from 24 to 22, filling
    // the two pixels it gives up, 122 to 124, with the background.
    drawMeter(meter, activity, length, c.level, true, false);
    EXPECT_EQ(length, expected - 2);
    EXPECT_EQ(host.drawn(from, "fill").back(), "fill " + std::to_string(100 + expected - 2) + ",50," +
                                                   std::to_string(100 + expected) + ",60 brush " +
                                                   std::to_string(BRUSH_DARK_GREY))
        << "the current row's background";
  }
  std::uint8_t activity = 255;
  std::int16_t length = 0;
  const std::size_t from = host.dc.log.size();
  drawMeter(meter, activity, length, 120, false, false);
  EXPECT_TRUE(host.drawn(from, "fill").empty()) << "255: no meter";

  // A muted track shows none.
  trackRecord(0, 0).mute = 1;
  // Both tracks report activity, so only the mute makes the difference: track 0 is turned to 255,
  // the value for no meter, while track 1 uses its activity up and gets a bar.
  sharedStore(&engineState().trackActivity[0], std::uint8_t{1});
  sharedStore(&engineState().trackActivity[1], std::uint8_t{1});
  sharedStore(&engineState().trackLevel[1], std::uint8_t{100});
  updateTrackMeters();
  EXPECT_EQ(+engineState().trackActivity[0], 255);
  EXPECT_EQ(+engineState().trackActivity[1], 0);
  EXPECT_GT(meterLength[1], 0);
}

TEST_F(TrackList, ClearSongPutsTheFirstVisibleTrackAndTheScrollBarBack) {
  // Track 22 on the last row makes the first visible track 22 - 15 = 7, so there is something to
  // put back.
  act([] { selectTrack(22); });
  ASSERT_EQ(firstVisibleTrack, 7);
  ASSERT_EQ(host.scrollPos, 7);
  // The reset function is held in a global, so it is taken out again afterwards and other tests
  // clear the song without it.
  setClearSongViewReset(&resetTrackListView);
  act([] { clearSong(); });
  setClearSongViewReset(nullptr);
  EXPECT_EQ(firstVisibleTrack, 0);
  EXPECT_EQ(host.scrollPos, 0);
  // -1 matches no pattern, so even pattern 0 counts as not yet shown.
  EXPECT_EQ(shownPattern, -1) << "the next draw is forced";
  EXPECT_EQ(+engineState().currentTrack, 0);
}

}  // namespace

namespace {

// The lists reached through the main window's routing, as the mouse poll reaches them.
class ListRouting : public TrackList {
 protected:
  // Three pixels inside the corner is well within a cell.
  static DrawPoint inCell(const Rect& r) { return {r.left + 3, r.top + 3}; }
};

TEST_F(ListRouting, ClicksAndDoubleClicksReachTheirColumns) {
  const DrawPoint mute = inCell(trackCell(FIELD_TRACK_MUTE, 2));
  act([&] { dispatchClick(mute.x, mute.y, 2); });
  EXPECT_EQ(+trackRecord(0, 2).mute, 1) << "the mute column takes any button";
  const DrawPoint channel = inCell(trackCell(FIELD_TRACK_CHANNEL, 4));
  EXPECT_TRUE(isDoubleClickField(channel.x, channel.y));
  host.typed = {"9"};
  // The typed 9 is stored as 8, just as when the column handler is called directly.
  act([&] { dispatchDoubleClick(channel.x, channel.y); });
  EXPECT_EQ(+trackRecord(0, 4).channel, 8);
  const DrawPoint nameCell = inCell(trackCell(FIELD_TRACK_NAME, 6));
  EXPECT_FALSE(isDoubleClickField(nameCell.x, nameCell.y)) << "the name column acts at once";
  act([&] { dispatchClick(nameCell.x, nameCell.y, 2); });
  EXPECT_EQ(+engineState().currentTrack, 0) << "the name column reacts to the left button only";
  act([&] { dispatchClick(nameCell.x, nameCell.y, 1); });
  EXPECT_EQ(+engineState().currentTrack, 6);
  host.typedNames = {"Organ"};
  // Renaming works on the current track, and the left click just before made that track 6.
  act([&] { dispatchDoubleClick(nameCell.x, nameCell.y); });
  EXPECT_EQ(name(trackRecord(0, 6).name), "Organ     ");
  const DrawPoint number = inCell(mainFieldRect(FIELD_PATTERN_NUMBER));
  act([&] { dispatchClick(number.x, number.y, 1); });
  EXPECT_EQ(+engineState().currentPattern, 1) << "the header's pattern number, not a column";
  const DrawPoint quantize = inCell(trackCell(FIELD_TRACK_QUANTIZE, 3));
  // This is more than a question: answering it also opens the menu and records the track.
  EXPECT_TRUE(leftDownOpensMenu(quantize.x, quantize.y));
  EXPECT_EQ(+quantizeMenuTrack, 3);
}

TEST_F(ListRouting, TheArrangementPanelsFieldsAreReached) {
  const DrawPoint insert{(mainFieldRect(FIELD_ENTRY_INSERT).left + mainFieldRect(FIELD_ENTRY_INSERT).right) / 2,
                         (mainFieldRect(FIELD_ENTRY_INSERT).top + mainFieldRect(FIELD_ENTRY_INSERT).bottom) / 2};
  act([&] { dispatchClick(insert.x, insert.y, 1); });
  // 15360 is 3072 plus 16 bars of 768, the end that the copy takes over from entry 0.
  EXPECT_EQ(+entryRecord(1).endTick, 15360);
  EXPECT_EQ(+entryRecord(1).patternNo, 0) << "entry 1 is a copy of entry 0";
  // Row 1 of the arrangement shows entry 0, so a click in row 2 changes entry 1, and row 1 below
  // names entry 0.
  const DrawPoint pattern = inCell(arrangementCell(FIELD_ENTRY_PATTERN, 2));
  act([&] { dispatchClick(pattern.x, pattern.y, 1); });
  EXPECT_EQ(+entryRecord(1).patternNo, 1);
  const DrawPoint entryName = inCell(arrangementCell(FIELD_ENTRY_NAME, 1));
  host.typedNames = {"Intro"};
  act([&] { dispatchDoubleClick(entryName.x, entryName.y); });
  EXPECT_EQ(name(entryRecord(0).name), "Intro     ");
  // The strip is a single field beside the track list, so the point takes its x from the strip and
  // its y from track row 5. That row sets bit 5 of the mask.
  const DrawPoint strip = inCell(Rect{mainFieldRect(FIELD_ENTRY_MUTE_STRIP).left, trackCell(FIELD_TRACK_NUMBER, 5).top,
                                      mainFieldRect(FIELD_ENTRY_MUTE_STRIP).right, trackCell(FIELD_TRACK_NUMBER, 5).bottom});
  act([&] { dispatchClick(strip.x, strip.y, 1); });
  EXPECT_EQ(+entryRecord(0).dropMask, 1 << 5);
  const DrawPoint length = inCell(mainFieldRect(FIELD_POSITION_LENGTH));
  host.typed = {"2.0.0.0"};
  act([&] { dispatchDoubleClick(length.x, length.y); });
  // Two bars of 768 after the start at 3072 end at 4608.
  EXPECT_EQ(+entryRecord(0).endTick, 3072 + 2 * 768) << "a typed length of two bars";
  const DrawPoint bar = inCell(arrangementCell(FIELD_ENTRY_BAR, 2));
  host.typed = {"2"};
  act([&] { dispatchDoubleClick(bar.x, bar.y); });
  // An entry begins where the one before it ends, so typing a start for entry 1 changes the end of
  // entry 0. Bar 1 begins at 3072, so bar 2 begins at 3840.
  EXPECT_EQ(+entryRecord(0).endTick, 3072 + 768) << "entry 1 typed to start at bar 2";
}

}  // namespace
