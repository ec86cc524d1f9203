// The grid mode on the fake window: geometry, drawing, the note tools driven with scripted mouse
// presses on the host's clock, the Select Notes menu, and the undo snapshot. The chain checker
// runs after every edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "editors/event_row.h"
#include "editors/note_edit.h"
#include "model/engine_requests.h"
#include "platform/windowing/cursor.h"
#include "processing/quantize.h"
#include "tests/editors/editor_fixture.h"

namespace {

using Events = std::vector<ChainEvent>;

// Throughout these tests a press names the button first (1 left, 2 right), then the position, how
// long it is held, and optionally the moves with their times within the hold. A note counts as
// selected through a flag on its note-off, so expected chains wrap the note-off, not the note-on,
// in selected().
class GridEditor : public EditorFixture {};

// Odd zooms go up to the next even width, 5 to 6 and 7 to 8, while zooms that are already even
// keep their value.
TEST_F(GridEditor, SemitoneWidthIsRoundedUpToAnEvenNumberOfPixels) {
  struct Row {
    int zoom, width;
  };
  for (const Row r : {Row{8, 8}, Row{5, 6}, Row{4, 4}, Row{32, 32}, Row{7, 8}})
    EXPECT_EQ(semitoneWidthFor(r.zoom), r.width) << "zoom " << r.zoom;
}

// Computing the geometry also writes the forced split back to the song settings, so a bad stored
// value is corrected and not merely ignored. With 416 pixels the range is 208 to 416: a stored 100
// becomes 208 and a stored 500 becomes 416.
TEST_F(GridEditor, TheSplitIsForcedIntoHalfToAllOfTheArea) {
  const Rect area{24, 48, 440, 304};  // 416 pixels wide
  struct Row {
    int stored, forced;
  };
  for (const Row r : {Row{100, 208}, Row{500, 416}, Row{336, 336}, Row{208, 208}, Row{416, 416}}) {
    songSettings().gridSplit = static_cast<std::int16_t>(r.stored);
    const GridGeometry g = computeGridGeometry(area);
    EXPECT_EQ(g.split, r.forced) << "stored " << r.stored;
    EXPECT_EQ(songSettings().gridSplit, r.forced);
    // The split strip starts on the last pixel of the grid part, hence the minus one: a split of
    // 208 puts it at 24 + 208 - 1 = 231.
    EXPECT_EQ(g.splitX, 24 + r.forced - 1);
    EXPECT_EQ(g.laneRight, 440);
  }
}

// The lowest pitch plus the number of visible semitones may reach 128 but not pass it. From 96 the
// sum is 136, so one octave is taken off, and 84 + 40 = 124 fits.
TEST_F(GridEditor, TheLowestPitchDropsByOctavesUntilNoPitchAbove127IsShown) {
  songSettings().gridSplit = 320;  // 40 semitones of 8 pixels
  lowestPitch = 96;
  const GridGeometry g = computeGridGeometry({24, 48, 440, 304});
  EXPECT_EQ(g.visibleSemitones, 40);
  EXPECT_EQ(lowestPitch, 84);
  lowestPitch = 88;  // 88 + 40 = 128: fits
  // Called only for its effect on lowestPitch. The geometry in g comes from the first call and
  // stays good for the rows checked below, since the area is the same.
  computeGridGeometry({24, 48, 440, 304});
  EXPECT_EQ(lowestPitch, 88);
  // Three units of 16 pixels lie between the top of the area and the grid, and the grid is 13
  // units high: rows 96 to 304, which the drawing tests below rely on.
  EXPECT_EQ(g.gridTop, 48 + 3 * 16);
  EXPECT_EQ(g.gridBottom, g.gridTop + 13 * 16);
}

// The boxes are announced before the call that raises them. The refusals leave editorShown at 0,
// and the same track opens normally once recording is off.
TEST_F(GridEditor, OpeningRefusesAnEmptyTrackAndWhileRecording) {
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(openEditor(0, 5), 0);
  EXPECT_EQ(editorShown, 0);
  installTrack(0, 5, {noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
  engineState().recording = 1;
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(openEditor(0, 5), 0);
  engineState().recording = 0;
  EXPECT_EQ(openEditor(0, 5), 1);
  EXPECT_EQ(editorShown, 1);
  // The commands that must not run while editing are grayed, the Select Notes menu enabled.
  auto changed = [&](int command) {
    // The newest change of a command is what counts, so the log is searched from its end. The
    // result is 1 for enabled, 0 for grayed and -1 for a command that was never changed, which
    // keeps an untouched menu item from passing as grayed.
    for (auto it = host.menuChanges.rbegin(); it != host.menuChanges.rend(); ++it)
      if (it->first == command) return it->second ? 1 : 0;
    return -1;
  };
  EXPECT_EQ(changed(1102), 0) << "Save Song";
  EXPECT_EQ(changed(2105), 0) << "Delete Events";
  EXPECT_EQ(changed(3217), 1) << "Select All";
  // Closing must reverse both directions: the grayed commands come back and the Select Notes
  // commands are grayed again.
  closeEditor();
  EXPECT_EQ(changed(1102), 1);
  EXPECT_EQ(changed(3217), 0);
}

TEST_F(GridEditor, TheGridDrawsNotesFromTheFirstVisibleEventWithTheSelectionBlack) {
  openGrid({noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60), noteOn(3264, 0, 64, 64), selected(noteOff(3456, 0, 64)),
            noteOn(9000, 0, 62, 64), noteOff(9100, 0, 62)});
  // Opening the grid may already have drawn, so the log is emptied to hold just the drawing under
  // test.
  host.dc.log.clear();
  redrawGrid(SONG_START);
  const GridGeometry g = geometry();
  // A semitone is 8 pixels wide here and the note's bar leaves one pixel free on each side, hence
  // x + 1 to x + 7.
  const int x60 = xOfPitch(g, 60), x64 = xOfPitch(g, 64);
  auto has = [&](const std::string& line) {
    return std::find(host.dc.log.begin(), host.dc.log.end(), line) != host.dc.log.end();
  };
  // Pitch 60 from row 96 (tick 3072) for 192 / 8 = 24 rows, grey; 64 selected, black.
  EXPECT_TRUE(has("fill " + std::to_string(x60 + 1) + ",96," + std::to_string(x60 + 7) + ",120 brush 2"));
  // The second note starts where the first ends: tick 3264 is 192 / 8 = 24 rows below row 96, so
  // its bar runs from row 120 to 144.
  EXPECT_TRUE(has("fill " + std::to_string(x64 + 1) + ",120," + std::to_string(x64 + 7) + ",144 brush 4"));
  const auto notes = std::count_if(host.dc.log.begin(), host.dc.log.end(), [](const std::string& l) {
    return l.rfind("fill ", 0) == 0 && (l.find("brush 2") != std::string::npos || l.find("brush 4") != std::string::npos) &&
           l.find(",96,") != std::string::npos;
  });
  EXPECT_GE(notes, 1);
  // At 8 ticks a row, tick 9000 lies (9000 - 3072) / 8 = 741 rows below the top, while the grid
  // shows 208. The line looked for is a bar over the full height, as a note clipped at both ends
  // would give.
  EXPECT_FALSE(has("fill " + std::to_string(xOfPitch(g, 62) + 1) + ",96," + std::to_string(xOfPitch(g, 62) + 7) +
                   ",304 brush 2"))
      << "the note at 9000 lies beyond the visible ticks";
}

// The note-on at 3072 has no partner. Selection is kept on the note-off, so there is nowhere to
// mark this note, and no end that a length drag could move.
TEST_F(GridEditor, ANoteWithoutNoteOffRunsToTheBottomAndCannotBeSelectedOrLengthened) {
  const Events events{noteOn(3072, 0, 60, 100), noteOn(3100, 0, 62, 90), noteOff(3200, 0, 62)};
  openGrid(events);
  host.dc.log.clear();
  redrawGrid(SONG_START);
  const int x = xOfPitch(geometry(), 60);
  EXPECT_NE(std::find(host.dc.log.begin(), host.dc.log.end(),
                      "fill " + std::to_string(x + 1) + ",96," + std::to_string(x + 7) + ",304 brush 2"),
            host.dc.log.end());
  // A short left click two rows into the open note, which would select a complete note.
  press(1, xOf(60), yOf(3072) + 2, 50);
  EXPECT_FALSE(noteSelected(noteAt(3072, 60)));
  selectAllNotes();
  EXPECT_FALSE(noteSelected(noteAt(3072, 60)));
  EXPECT_TRUE(noteSelected(noteAt(3100, 62)));
  // A right drag that starts on a note normally changes its length and one on empty space inserts.
  // Here neither may happen, so the chain is compared as a whole.
  press(2, xOf(60), yOf(3072) + 2, 400, {{250, xOf(60), yOf(3072) + 40}});
  Events expected = events;
  // The flag 0x80 in the note-off's ext is the whole trace that a selection leaves in the chain;
  // times, pitches and velocities stay as they were.
  expected[2].ext = 0x80;  // the other note stays selected by Select All
  EXPECT_EQ(trackEvents(), expected) << "nothing lengthened, nothing inserted";
  EXPECT_TRUE(poolOk());
}

TEST_F(GridEditor, ASnappedInsertStartsOnTheGridWithTheNewNoteLength) {
  openGrid({noteOn(3072, 0, 48, 100), noteOff(3264, 0, 48)});
  songSettings().gridSnap = 1;
  newNoteLength = 192;
  // Row 101 is tick 3072 + 5 x 8 = 3112; the nearest line of the 48-tick grid is 3120.
  press(2, xOf(60), 101, 50);
  // The note-off lands at 3120 + 192 = 3312, behind the older note's note-off at 3264, so the two
  // events of the new note are not neighbours in the chain. The new note is selected and becomes
  // the current event.
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 48, 100), noteOn(3120, 0, 60, 64), noteOff(3264, 0, 48),
                                   selected(noteOff(3312, 0, 60))}));
  EXPECT_EQ(getTime(currentEvent), 3120u);
  EXPECT_EQ(getData1(currentEvent), 60);
  EXPECT_TRUE(poolOk());
  const auto heard = auditions();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), (Audition{0x90, 60, 64, 0})) << "the new note is played";

  // Without Snap the note starts at the pointer's tick.
  songSettings().gridSnap = 0;
  press(2, xOf(70), 101, 50);
  EXPECT_NE(noteAt(3112, 70), 0u);
  EXPECT_TRUE(poolOk());
}

// The refusal has to come before the first event is inserted: the chain afterwards equals the
// original, with no half of a note left behind.
TEST_F(GridEditor, InsertingOntoANoteOfTheSamePitchShowsNoteOverlaps) {
  const Events events{noteOn(3200, 0, 60, 100), noteOff(3300, 0, 60)};
  openGrid(events);
  newNoteLength = 192;
  // Ctrl + right inserts even over a note; 3072 + 192 reaches into the note at 3200.
  host.control = true;
  windowing.expectBox("Note Overlaps!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  press(2, xOf(60), yOf(3072), 50);
  host.control = false;
  EXPECT_EQ(trackEvents(), events);
}

// The pointer ends 25 rows below the note's start, which is 25 x 8 = 200 ticks. The nearest
// multiple of 48 is 192, and one tick is taken off so that the note ends just before the grid
// line: 3072 + 191 = 3263. The length is measured from the note's start, not from the row where
// the press began.
TEST_F(GridEditor, ALengthDragOf200TicksWithSnapAnd48BecomesLength191) {
  openGrid({noteOn(3072, 0, 60, 100), noteOff(3168, 0, 60)});
  songSettings().gridSnap = 1;
  songSettings().editNoteLength = 48;
  const int row = yOf(3072);
  press(2, xOf(60), row + 2, 500, {{250, xOf(60), row + 25}});
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 60, 100), selected(noteOff(3263, 0, 60))}));
  // The dragged length also becomes the length of the next inserted note.
  EXPECT_EQ(newNoteLength, 191);
  EXPECT_TRUE(poolOk());
}

// Both rows must end alike whichever note is held. The drag asks for 80 / 8 = 10 semitones, but
// 120 can rise by only 7 to 127, so the whole selection moves by 7 and the interval between its
// notes is kept: 100 becomes 107.
TEST_F(GridEditor, TheSelectionIsTransposedOnlyAsFarAsItsHighestNoteAllows) {
  struct Row {
    int clicked;  // the pitch pressed on
    const char* what;
  };
  for (const Row r : {Row{120, "the clicked note limits the drag"}, Row{100, "the move limits the whole selection"}}) {
    SCOPED_TRACE(r.what);
    openGrid({noteOn(3072, 0, 100, 90), noteOn(3072, 0, 120, 90), selected(noteOff(3168, 0, 100)),
              selected(noteOff(3168, 0, 120)), noteOn(3300, 0, 110, 90), noteOff(3400, 0, 110)});
    // Lowered to 84 so that both pitches pressed on, 100 and 120, are in view before their
    // positions are computed.
    lowestPitch = 84;
    redrawGrid(SONG_START);
    const int x = xOf(r.clicked), y = yOf(3072) + 2;
    // The first small move is sideways, which makes this a transposition; the later move then sets
    // its size. The press falls on a selected note, so the other selected note goes along, while
    // the unselected one at 3300 stays.
    press(1, x, y, 600, {{250, x + 2, y}, {300, x + 80, y}});
    EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 107, 90), noteOn(3072, 0, 127, 90), selected(noteOff(3168, 0, 107)),
                                     selected(noteOff(3168, 0, 127)), noteOn(3300, 0, 110, 90), noteOff(3400, 0, 110)}));
    EXPECT_TRUE(poolOk());
    closeEditor();
    // The next pass installs a new track, so the editor is closed and the undo of this one dropped
    // before it.
    discardTrackUndo();
  }
}

// The press falls on an unselected note, which is thereby selected alone; the note at pitch 64
// stays in place. Twelve rows of 8 ticks move the note by 96, from 3072 to 3168.
TEST_F(GridEditor, AVerticalDragMovesTheSelectionInTimeAndAltCopiesIt) {
  openGrid({noteOn(3072, 0, 60, 90), noteOn(3072, 0, 64, 90), noteOff(3168, 0, 60), noteOff(3168, 0, 64)});
  const int y = yOf(3072) + 2;
  // The first movement is vertical: 12 rows of 8 ticks later, no transposition.
  press(1, xOf(60), y, 600, {{250, xOf(60), y + 2}, {300, xOf(60) + 3, y + 12}});
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 64, 90), noteOff(3168, 0, 64), noteOn(3168, 0, 60, 90),
                                   selected(noteOff(3264, 0, 60))}));
  EXPECT_TRUE(poolOk());
  host.alt = true;
  const int y2 = yOf(3168) + 2;
  // With Alt the original stays at 3168 and loses its selection, and the copy at 3264 is selected
  // in its place. The original ends exactly where the copy begins, so the order at tick 3264
  // matters.
  press(1, xOf(60), y2, 600, {{250, xOf(60), y2 + 2}, {300, xOf(60), y2 + 12}});
  host.alt = false;
  // At one tick a note-off comes before a note-on, so that every note keeps its own note-off.
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 64, 90), noteOff(3168, 0, 64), noteOn(3168, 0, 60, 90),
                                   noteOff(3264, 0, 60), noteOn(3264, 0, 60, 90), selected(noteOff(3360, 0, 60))}));
  EXPECT_TRUE(poolOk());
}

// The range goes from pitch 0 up to and including the highest selected pitch. With 60 selected, 0
// and 30 join it and 61 stays out. The command counts as handled, returning 1, even when it only
// shows the box.
TEST_F(GridEditor, LowerSamePitchSelectsEveryNoteUpToTheHighestSelectedPitch) {
  openGrid({noteOn(3072, 0, 30, 90), noteOn(3072, 0, 60, 90), noteOn(3072, 0, 61, 90), noteOn(3072, 0, 0, 90),
            noteOff(3100, 0, 30), noteOff(3100, 0, 60), noteOff(3100, 0, 61), noteOff(3100, 0, 0)});
  windowing.expectBox("At least one note must be selected!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(editorCommand(3221), 1);
  setNoteSelected(noteAt(3072, 60), true);
  EXPECT_EQ(editorCommand(3221), 1);
  EXPECT_TRUE(noteSelected(noteAt(3072, 0)));
  EXPECT_TRUE(noteSelected(noteAt(3072, 30)));
  EXPECT_TRUE(noteSelected(noteAt(3072, 60)));
  EXPECT_FALSE(noteSelected(noteAt(3072, 61)));
  // Toggle, Equal Pitch and Following from there.
  EXPECT_EQ(editorCommand(3218), 1);
  EXPECT_TRUE(noteSelected(noteAt(3072, 61)));
  EXPECT_FALSE(noteSelected(noteAt(3072, 60)));
}

// The clicked note passes on its velocity, 33, and its length, 3290 - 3200 = 90, to the notes
// inserted next. The note selected before loses its selection.
TEST_F(GridEditor, ClickingANoteSelectsItAloneAndMakesItTheTemplate) {
  openGrid({noteOn(3072, 0, 60, 90), selected(noteOff(3168, 0, 60)), noteOn(3200, 0, 64, 33), noteOff(3290, 0, 64)});
  press(1, xOf(64), yOf(3200) + 2, 50);
  EXPECT_FALSE(noteSelected(noteAt(3072, 60)));
  EXPECT_TRUE(noteSelected(noteAt(3200, 64)));
  EXPECT_EQ(currentEvent, noteAt(3200, 64));
  EXPECT_EQ(newNoteVelocity, 33);
  EXPECT_EQ(newNoteLength, 90);
  // Shift toggles without touching the others.
  host.shift = true;
  press(1, xOf(60), yOf(3072) + 2, 50);
  host.shift = false;
  EXPECT_TRUE(noteSelected(noteAt(3072, 60)));
  EXPECT_TRUE(noteSelected(noteAt(3200, 64)));
  // A left click on empty space clears the selection and plays the pitch with velocity 81.
  press(1, xOf(80), yOf(3500), 50);
  EXPECT_FALSE(anyNoteSelected());
  EXPECT_EQ(auditions().back(), (Audition{0x90, 80, 81, 0}));
}

// Overlap is enough: the note at 3072 begins before the rectangle's first tick, 3100, but still
// sounds there until 3168. Pitch 70 fails on pitch and the note at 3600 on time. The current event
// goes to the earliest note selected.
TEST_F(GridEditor, ASelectionRectangleSelectsTheNotesItOverlaps) {
  openGrid({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60), noteOn(3200, 0, 62, 90), noteOn(3200, 0, 70, 90),
            noteOff(3290, 0, 62), noteOff(3290, 0, 70), noteOn(3600, 0, 62, 90), noteOff(3700, 0, 62)});
  // From pitch 59, tick 3100 to pitch 63, tick 3250.
  press(1, xOf(59), yOf(3100), 600, {{250, xOf(59) + 1, yOf(3100)}, {300, xOf(63), yOf(3250)}});
  EXPECT_TRUE(noteSelected(noteAt(3072, 60)));
  EXPECT_TRUE(noteSelected(noteAt(3200, 62)));
  EXPECT_FALSE(noteSelected(noteAt(3600, 62)));
  EXPECT_FALSE(noteSelected(noteAt(3200, 70)));
  EXPECT_EQ(currentEvent, noteAt(3072, 60));
}

// One press erases along the pointer's path: 60 at the press, then 62. The last point, pitch 63 at
// tick 3300, touches no note, so 64 survives. The note-offs must go together with their note-ons.
TEST_F(GridEditor, ShiftRightErasesEveryNoteThePointerTouches) {
  openGrid({noteOn(3072, 0, 60, 90), noteOn(3072, 0, 62, 90), noteOn(3072, 0, 64, 90), noteOff(3168, 0, 60),
            noteOff(3168, 0, 62), noteOff(3168, 0, 64)});
  host.shift = true;
  press(2, xOf(60), yOf(3080), 400, {{50, xOf(62), yOf(3080)}, {100, xOf(63), yOf(3300)}});
  host.shift = false;
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 64, 90), noteOff(3168, 0, 64)}));
  EXPECT_TRUE(poolOk());
}

// The grid lines start at 3072, so 3080 is moved back by 8 ticks. Dequantizing brings the note
// back to 3080, so quantizing must not lose the played time.
TEST_F(GridEditor, QuaAndDeqMoveTheSelectedNotesAndRefuseWithoutSelection) {
  openGrid({noteOn(3080, 0, 60, 90), noteOn(3080, 0, 62, 90), noteOff(3170, 0, 60), noteOff(3170, 0, 62)});
  windowing.expectBox("No events selected!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_EQ(editorCommand(CMD_EDITOR_QUA), 1);
  // Selecting by hand after the refusal leaves pitch 62 unselected, as the control for the command
  // that follows.
  setNoteSelected(noteAt(3080, 60), true);
  songSettings().editNoteLength = 48;
  EXPECT_EQ(editorCommand(CMD_EDITOR_QUA), 1);
  EXPECT_NE(noteAt(3072, 60), 0u) << "quantized to the 48-tick grid";
  EXPECT_NE(noteAt(3080, 62), 0u) << "an unselected note stays";
  EXPECT_TRUE(chainIsValid(editTrackFirst));
  EXPECT_EQ(editorCommand(CMD_EDITOR_DEQ), 1);
  EXPECT_NE(noteAt(3080, 60), 0u) << "back at its played position";
  EXPECT_TRUE(poolOk());
}

// Values in the lane grow from right to left: the middle gives 64 and the pixel just inside the
// right edge gives 1. At the same tick the controller is placed after the note-on that was there
// first.
TEST_F(GridEditor, DrawingControllersInTheLaneInsertsAndSetsTheirValues) {
  openGrid({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  songSettings().gridLane = 7;  // volume
  songSettings().editNoteLength = 48;
  const GridGeometry g = geometry();
  const int x = g.laneRight - (g.laneRight - g.laneLeft) / 2;  // value 64
  press(2, x, yOf(3072), 100);
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 60, 90), controller(3072, 0, 7, 64), noteOff(3168, 0, 60)}));
  // Shift + left sets the value of the events of that row.
  host.shift = true;
  press(1, g.laneRight - 1, yOf(3072), 100);
  // The event is expected at index 1, so it is set in place and no second controller is added
  // beside it.
  EXPECT_EQ(trackEvents()[1], controller(3072, 0, 7, 1)) << "the pane's right edge is the lowest value";
  // Shift + right erases them.
  press(2, x, yOf(3072), 100);
  host.shift = false;
  EXPECT_EQ(trackEvents(), (Events{noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)}));
  EXPECT_TRUE(poolOk());
}

// Three edits of different kinds are taken back by a single undo, so the snapshot has to date from
// before the first of them and must not be renewed by the later ones.
TEST_F(GridEditor, UndoRestoresTheTrackByteForByteAfterSeveralEdits) {
  openGrid({noteOn(3072, 0, 60, 90), controller(3100, 0, 7, 100), noteOff(3168, 0, 60), noteOn(3300, 0, 64, 70),
            noteOff(3400, 0, 64)});
  const std::vector<EventSlot> before = rawSlots(trackRecord(0, 0).firstEvent);
  press(2, xOf(70), yOf(3500), 50);  // insert
  EXPECT_TRUE(poolOk());
  const int y = yOf(3072) + 2;
  // Twenty-four pixels at 8 a semitone are 3 semitones, which takes pitch 60 to 63.
  press(1, xOf(60), y, 600, {{250, xOf(60) + 3, y}, {300, xOf(60) + 24, y}});  // transpose by 3
  EXPECT_NE(noteAt(3072, 63), 0u);
  EXPECT_TRUE(poolOk());
  host.shift = true;
  press(2, xOf(64), yOf(3310), 100);  // erase
  host.shift = false;
  EXPECT_EQ(noteAt(3300, 64), 0u);
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(editorCommand(CMD_UNDO), 1);
  const std::vector<EventSlot> after = rawSlots(trackRecord(0, 0).firstEvent);
  ASSERT_EQ(after.size(), before.size());
  // The comparison covers the first six bytes of each slot, in order along the track.
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(std::equal(before[i].bytes, before[i].bytes + 6, after[i].bytes)) << "slot " << i;
  EXPECT_TRUE(poolOk());
  // The editor's own pointer to the track must follow the restored record; an old one would lead
  // into chunks that the undo has replaced.
  EXPECT_EQ(editTrackFirst, trackRecord(0, 0).firstEvent);
}

// A drawing begins its walk in the chunk where the last one began. Whatever moves or frees the
// track's chunks must not leave the grid walking from there: after each change below (made as
// the editor's tools make it), and after scrolls back and on, the grid draws exactly what a grid
// that remembers nothing draws.
TEST_F(GridEditor, AfterEveryChangeTheGridDrawsTheTrackAsItIsNow) {
  Events events;
  // Notes start every 48 ticks and last 96, so neighbours overlap, but a pitch returns only after
  // 24 notes, or 1152 ticks, and never overlaps itself.
  for (int i = 0; i < 1500; ++i) {
    const Tick on = 3072 + 48 * i;
    events.push_back(noteOn(on, 0, 48 + i % 24, 40 + i % 80));
    if (i % 4 == 0) events.push_back(controller(on, 0, 7, i % 128));
    events.push_back(noteOff(on + 96, 0, 48 + i % 24));
  }
  // The sort must be stable: at equal ticks the note-off of an earlier note was pushed before the
  // next note-on and has to stay in front of it.
  std::stable_sort(events.begin(), events.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
  openGrid(events);
  // The middle is where note 900 starts; a page is the height of the grid's 13 units converted to
  // ticks.
  const Tick middle = 3072 + 48 * 900, page = 13 * unitH * songSettings().gridTimeZoom;
  const auto drawing = [&](Tick at) {
    host.dc.log.clear();
    redrawGrid(at);
    return host.dc.log;
  };
  // The same drawing by a grid that remembers nothing (as at a fresh start, at the same pitches).
  const auto fresh = [&](Tick at) {
    // The reset also touches the lowest pitch, which would shift the drawing sideways, so it is
    // carried over. What may differ is then only the remembered place.
    const int lowest = lowestPitch;
    resetGridEditor();
    lowestPitch = lowest;
    return drawing(at);
  };
  // The note at `i` (of the fixture) as it stands now.
  const auto note = [&](int i) { return noteAt(3072 + 48 * i, 48 + i % 24); };
  struct Change {
    const char* name;
    std::function<void()> apply;
    Tick at;  // where the grid is drawn after it
  };
  const Change changes[] = {
      {"notes inserted before the place and in view", [&] {
         takeEditorSnapshot();
         const EnginePauseScope pause;
         for (int k = 0; k < 40; ++k) {
           // Twenty notes go in from note 880 on, ahead of the drawn place, and twenty from note
           // 905 on, inside the view. Pitch 100 lies outside the fixture's range of 48 to 71. A
           // failing ASSERT leaves only this lambda, not the test.
           const auto at = static_cast<std::uint32_t>(3072 + 48 * (k < 20 ? 880 : 905) + k);
           ASSERT_NE(insertEventAt(at, true, makeEventSlot(100, 64, at, 0x90)), 0u);
           ASSERT_NE(insertEventAt(at + 5, false, makeEventSlot(100, 0, at + 5, 0x80)), 0u);
         }
         relocateEditedTrackNow();
       }, middle},
      {"notes deleted before it and in view", [&] {
         const EnginePauseScope pause;
         // Every second note is removed from well before the middle to past it, so both the chunks
         // before the remembered place and those in view change.
         for (int i = 600; i < 930; i += 2) deleteNote(note(i));
         relocateEditedTrackNow();
       }, middle},
      {"the track rebuilt with notes moved", [&] {
         std::vector<NoteMove> moves;
         // Starting from the odd 701 in steps of 6 gives only odd numbers, while the deletion took
         // even ones. Each note moves by 30 ticks and two semitones.
         for (int i = 701; i < 930; i += 6) {  // notes the deletion above left
           int open = 0;
           const FarPtr on = note(i), off = findNoteOff(on, open);
           moves.push_back({on, off, getTime(on) + 30, getTime(off) + 30, getData1(on) + 2});
         }
         const EnginePauseScope pause;
         ASSERT_EQ(rebuildWithMoves(moves, false), 1);
         relocateEditedTrackNow();
       }, middle},
      {"undone", [&] { EXPECT_EQ(editorCommand(CMD_UNDO), 1); }, middle},
      {"a note inserted in the grid", [&] {
         redrawGrid(3072 + 48 * 300);
         press(2, xOf(70), yOf(3072 + 48 * 300 + 200), 50);
         redrawGrid(middle);
       }, middle},
      {"scrolled back by three pages", [] {}, middle - 3 * page},
      {"scrolled back to the start", [] {}, SONG_START},
      {"scrolled on to the end", [] {}, 3072 + 48 * 1490},
      {"scrolled back by a page", [] {}, 3072 + 48 * 1490 - page},
      {"the last notes deleted while the end is shown", [&] {
         // The end is drawn first so that the remembered place lies among the notes about to be
         // deleted. The check then draws at note 1230, just before the new end.
         drawing(3072 + 48 * 1490);
         const EnginePauseScope pause;
         for (int i = 1250; i < 1500; ++i)
           if (const FarPtr on = note(i); on != 0) deleteNote(on);
         relocateEditedTrackNow();
       }, 3072 + 48 * 1230},
  };
  for (const Change& change : changes) {
    // Each change starts from a drawing at the middle, not from where the previous one finished,
    // so the grid has a remembered place to go wrong from.
    drawing(middle);
    change.apply();
    ASSERT_TRUE(poolOk()) << change.name;
    // This drawing must come before the fresh one, which resets the grid and would wipe out the
    // very memory under test.
    const auto drawn = drawing(change.at);
    const auto expected = fresh(change.at);
    // Two empty drawings would also be equal, so a minimum of note-coloured lines is required
    // before the comparison means anything.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](const std::string& l) { return l.find("brush 2") != std::string::npos; }),
              20)
        << change.name << ": notes are drawn";
    EXPECT_EQ(drawn, expected) << change.name;
  }
}

TEST_F(GridEditor, TheCurrentEventRowShowsTheNoteInTheListFormat) {
  openGrid({noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60)});
  // Fields sit at fixed columns, so each is checked by offset. The length is 3264 - 3072 = 192
  // ticks, one beat.
  const std::string row = eventRowText(currentEvent);
  ASSERT_EQ(row.size(), 52u);
  EXPECT_EQ(row.substr(0, 13), "   1  1  1  1");
  EXPECT_EQ(row.substr(14, 8), "Note    ");
  EXPECT_EQ(row.substr(22, 3), "  1");
  EXPECT_EQ(row.substr(26, 4), "  C4");
  EXPECT_EQ(row.substr(31, 3), "100");
  EXPECT_EQ(row.substr(36, 13), "      1  0  0") << "a quarter note: no bars (blank), one beat";
  // Octaves are numbered from -1: pitch 60 is C4, 1 is C#-1 and 127 is G9.
  EXPECT_EQ(noteName(1), "C#-1");
  EXPECT_EQ(noteName(127), "  G9");
}

// Each tool shows its cursor while it acts (after the undo snapshot's wait cursor too), no other
// tool's, and the arrow comes back when the tool is done.
TEST_F(GridEditor, EachToolShowsItsCursorWhileItActs) {
  struct Row {
    const char* tool;
    int code;
    bool shift, inLane, onNote, held;
    std::set<CursorShape> whileHeld;
  };
  using C = CursorShape;
  const std::vector<Row> rows{
      {"insert", 2, false, false, false, false, {C::Pencil}},
      {"note length", 2, false, false, true, true, {C::PointingFinger}},
      {"move", 1, false, false, true, true, {C::Move}},
      {"erase", 2, true, false, true, false, {C::Eraser}},
      {"a short click on empty space", 1, false, false, false, false, {}},
      {"lane: inspect", 1, false, true, false, false, {C::Magnifier}},
      {"lane: set values", 1, true, true, false, false, {C::PointingFinger}},
      {"lane: draw", 2, false, true, false, false, {C::Pencil}},
      {"lane: erase", 2, true, true, false, false, {C::Eraser}},
  };
  openGrid({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  songSettings().gridLane = 7;
  std::set<CursorShape> seen;
  // The cursor is sampled on each pump while a button is down, since by the time press returns the
  // tool has finished and the arrow is back.
  host.onPump = [&] {
    if (host.left || host.right) seen.insert(currentCursor());
  };
  // The track is opened once, so each row works on what the rows before it left behind.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tool);
    seen.clear();
    const GridGeometry g = geometry();
    const int x = r.inLane ? (g.laneLeft + g.laneRight) / 2 : xOf(r.onNote ? 60 : 70);
    const int y = yOf(3080);
    host.shift = r.shift;
    // Tools marked held get a longer press with a move inside it, as a short click would not start
    // them; the others act on the press itself.
    if (r.held) press(r.code, x, y, 400, {{250, x + 20, y + 30}});
    else press(r.code, x, y, 100);
    host.shift = false;
    seen.erase(CursorShape::Arrow);  // before a held tool starts, and after it is done
    EXPECT_EQ(seen, r.whileHeld);
    EXPECT_EQ(currentCursor(), CursorShape::Arrow);
    EXPECT_TRUE(poolOk());
  }
  // The hook refers to the local set, so it is removed before that set goes out of scope.
  host.onPump = nullptr;
}

// With no button held the pointer shows the move cursor over the split strip (a press there
// drags the split), and a red marker on the keyboard strip follows the key under it.
TEST_F(GridEditor, ThePointerShowsTheSplitCursorAndTheKeyboardMarksItsKey) {
  openGrid({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  // These positions hold until the split is dragged, which is why the drag comes last in the test.
  const GridGeometry g = geometry();
  // The red bars the drawing since the last clear holds, by pitch; and whether the strip was drawn.
  auto redBars = [&] {
    std::vector<int> pitches;
    for (const std::string& line : host.dc.log)
      for (int pitch = 0; pitch < 128; ++pitch) {
        const int x = xOfPitch(g, pitch);
        // The marker is one semitone wide and covers the top quarter of the keyboard strip.
        const Rect bar{static_cast<std::int16_t>(x), static_cast<std::int16_t>(g.keyTop),
                       static_cast<std::int16_t>(x + g.semitoneWidth),
                       static_cast<std::int16_t>(g.keyTop + (g.gridTop - g.keyTop) / 4)};
        if (line == "fill " + rectText(bar) + " brush " + std::to_string(BRUSH_RED)) pitches.push_back(pitch);
      }
    return pitches;
  };
  // The list of marked keys describes what this one move draws, not what is on the screen. Moving
  // within a key draws nothing, so the list is empty although the marker is still there; moving
  // onto the split strip redraws the keys without a marker.
  struct Move {
    const char* where;
    int x, y;
    bool stripDrawn;
    std::vector<int> marked;
    CursorShape cursor;
  };
  const std::vector<Move> moves{
      {"over pitch 60 in the grid", xOf(60), yOf(3100), true, {60}, CursorShape::Arrow},
      {"over pitch 61 on the keyboard", xOf(61), g.keyTop + 2, true, {61}, CursorShape::Arrow},
      {"within the same key", xOf(61) + 1, yOf(3200), false, {}, CursorShape::Arrow},
      {"onto the split strip", g.splitX + 1, yOf(3100), true, {}, CursorShape::Move},
      {"into the lane", g.laneLeft + 10, yOf(3100), false, {}, CursorShape::Arrow},
      {"above the keyboard strip", xOf(64), g.keyTop - 2, false, {}, CursorShape::Arrow},
      {"back over pitch 64", xOf(64), yOf(3100), true, {64}, CursorShape::Arrow},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.where);
    host.dc.log.clear();
    editorMouseMove(m.x, m.y);
    EXPECT_EQ(!host.dc.log.empty(), m.stripDrawn);
    EXPECT_EQ(redBars(), m.marked);
    EXPECT_EQ(currentCursor(), m.cursor);
  }
  // A redraw of the grid draws the marker with the keys.
  host.dc.log.clear();
  redrawGrid(firstVisibleTick);
  // The pointer last rested over pitch 64, so a redraw without a new mouse move must still mark
  // that key.
  EXPECT_EQ(redBars(), std::vector<int>{64});
  // A press on the split strip drags the split with the move cursor and leaves the arrow.
  editorMouseMove(g.splitX + 1, yOf(3100));
  press(1, g.splitX + 1, yOf(3100), 100, {{30, g.splitX - 20, yOf(3100)}});
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
  // The new split is the pointer's final x measured from the grid's left edge.
  EXPECT_EQ(songSettings().gridSplit, g.splitX - 20 - g.gridLeft);
}

}  // namespace
