// The main window's field tree, its push buttons, the view switch and the routing of clicks and
// double clicks to the lists, the transport and the editor or mixer through their seams.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "platform/windowing/message_box.h"
#include "tests/views/main_window_fixture.h"
#include "views/layout_units.h"
#include "views/list_panels.h"
#include "views/main_field_table.h"
#include "views/main_routing.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"

namespace {

using MainFields = MainWindowFixture;

// Every call the seams received, as "<who> <what> <field id> [code] [entry]".
std::vector<std::string> calls;

// Negative numbers are left out, while 0 is printed: a double click on field 38 reads "tracks
// value 38 0 1", with button code 0 and entry 1.
std::string callText(const char* who, const char* what, int id, int a = -1, int b = -1) {
  std::string s = std::string(who) + " " + what + " " + std::to_string(id);
  if (a >= 0) s += " " + std::to_string(a);
  if (b >= 0) s += " " + std::to_string(b);
  return s;
}

// Holds the value columns of both lists together; the callers combine it with isArrangementField
// or isTrackListField to find the owner.
bool isListValue(int id) {
  for (int v : {7, 17, 18, 19, 20, 30, 33, 34, 37, 38, 39, 40, 41})
    if (v == id) return true;
  return false;
}

// Builds a list panel whose callbacks log what reaches them. The name is tested once, while
// building, and each callback spells out its own list because it captures nothing.
ListPanel recordingList(const char* who) {
  static std::string names[2];
  ListPanel p;
  if (std::string(who) == "arrangement") {
    p.valueField = [](PanelField& f, int, int, int code, int entry) {
      // Returning false hands the field back, so the same click can go on to the click callback.
      // Returning true claims it, and a claimed field logs no "click" line.
      if (!isArrangementField(f.id) || !isListValue(f.id)) return false;
      calls.push_back(callText("arrangement", "value", f.id, code, entry));
      return true;
    };
    p.click = [](PanelField& f, int, int, int code) { calls.push_back(callText("arrangement", "click", f.id, code)); };
    p.nameEntry = [](PanelField& f, int, int) {
      // Field 25 is the name column of this list; the track list answers for 36 and 29.
      if (f.id != 25) return false;
      calls.push_back(callText("arrangement", "name", f.id));
      return true;
    };
  } else {
    p.valueField = [](PanelField& f, int, int, int code, int entry) {
      if (!isTrackListField(f.id) || !isListValue(f.id)) return false;
      calls.push_back(callText("tracks", "value", f.id, code, entry));
      return true;
    };
    p.click = [](PanelField& f, int, int, int code) { calls.push_back(callText("tracks", "click", f.id, code)); };
    p.nameEntry = [](PanelField& f, int, int) {
      if (f.id != 36 && f.id != 29) return false;
      calls.push_back(callText("tracks", "name", f.id));
      return true;
    };
  }
  return p;
}

// An editor with one field (1002) over the whole upper area and an entry field 1014 at its top.
PanelField editorFields[2];

// Sets up the editor's two fields and the callbacks that log its calls. The fields live at file
// scope because the view keeps a pointer to them after this function returns.
UpperView recordingEditor() {
  initField(editorFields[0], 1002);
  setFieldRect(editorFields[0], {16, 32, 608, 304});
  initField(editorFields[1], 1014);
  setFieldRect(editorFields[1], {20, 36, 120, 52});
  editorFields[0].firstChild = &editorFields[1];
  UpperView v;
  // Logs first, then puts the editor's fields in place itself; close does the reverse with
  // showMainFields. A callback without that call would leave the old tree showing.
  v.open = [](int mode) {
    calls.push_back(callText("editor", "open", mode));
    showEditorFields();
  };
  v.close = [] {
    calls.push_back("editor close");
    showMainFields();
  };
  v.fields = &editorFields[0];
  v.click = [](PanelField& f, int, int, int code) { calls.push_back(callText("editor", "click", f.id, code)); };
  v.doubleClick = [](PanelField& f, int, int) { calls.push_back(callText("editor", "double", f.id)); };
  v.isDoubleClickField = [](PanelField& f, int, int) { return f.id == 1014; };
  // Names the button to be shown as pushed while the editor is open, which the tests read back
  // from the host.
  v.pushedButton = [] { return CMD_GRID; };
  return v;
}

TEST_F(MainFields, TheTreeHoldsTheTableFieldByField) {
  // Ids 1..50 without 42, once each.
  std::set<int> ids;
  std::vector<int> order;
  // A local struct, since a function that calls itself cannot be defined directly inside the test.
  // It visits a field, then its children, then the next sibling.
  struct Walk {
    static void run(PanelField* list, std::set<int>& ids, std::vector<int>& order) {
      for (PanelField* f = list; f != nullptr; f = f->next) {
        EXPECT_TRUE(ids.insert(f->id).second) << "id " << f->id << " twice";
        order.push_back(f->id);
        run(f->firstChild, ids, order);
      }
    }
  };
  Walk::run(mainTree(), ids, order);
  // 49 distinct ids, with lowest 1, highest 50 and 42 absent, can be nothing but 1 to 50 without
  // 42.
  EXPECT_EQ(ids.size(), 49u);
  EXPECT_EQ(ids.count(42), 0u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 50);
  // The builder's order is the table's.
  const std::vector<int> table = {1,  2,  3,  12, 44, 46, 45, 48, 49, 47, 50, 4,  5,  6,  43, 8,  9,
                                  10, 11, 13, 14, 15, 26, 27, 16, 18, 17, 25, 19, 20, 7,  23, 24, 21,
                                  22, 28, 31, 35, 33, 36, 37, 38, 39, 41, 32, 40, 34, 30, 29};
  EXPECT_EQ(order, table);

  // unitW 8, unitH 16: the transport panel spans x 23..601 and y 323..433.
  struct Row {
    int id;
    Rect rect;
    int kind, framed, style;
  } rows[] = {
      {1, {-32000, -32000, 32000, 32000}, FIELD_FRAME, 0, 0},
      {2, {23, 323, 601, 433}, FIELD_FRAME, 1, 1},
      {3, {407, 339, 513, 357}, FIELD_FRAME, 1, 1},
      {12, {527, 339, 585, 357}, FIELD_FRAME, 1, 1},
      {44, {328, 364, 360, 396}, FIELD_BUTTON, 0, 0},
      {48, {296, 332, 328, 364}, FIELD_BUTTON, 0, 0},
      {50, {312, 402, 376, 426}, FIELD_BUTTON, 0, 0},
      {9, {419, 371, 441, 389}, FIELD_FRAME, 0, 1},   // 52W+W/2 .. 54W+2(W/2), grown 1
      {11, {479, 371, 501, 389}, FIELD_FRAME, 0, 1},  // 59W+2(W/2) .. 61W+3(W/2)
      {13, {11, 27, 613, 309}, FIELD_FRAME, 1, 1},    // grown by H/4 + 1
      {15, {47, 31, 153, 48}, FIELD_BUTTON, 0, 0},
      {17, {58, 64, 80, 208}, FIELD_FRAME, 0, 0},     // 7W+W/4 .. 9W+W/4+3W/4
      {23, {150, 270, 174, 294}, FIELD_BUTTON, 0, 0}, // grown by W/2 on all four sides
      {21, {126, 246, 150, 270}, FIELD_BUTTON, 0, 0},
      {28, {207, 31, 609, 305}, FIELD_FRAME, 1, 1},
      {30, {395, 31, 413, 49}, FIELD_FRAME, 0, 1},
      {34, {584, 48, 608, 304}, FIELD_FRAME, 0, 0},
  };
  // Divisions are whole pixels: W/4 is 2 and H/4 is 4. Field 9 runs from 52 * 8 + 4 - 1 = 419 to
  // 54 * 8 + 8 + 1 = 441. Field 13 is 16,32,608,304 grown by 5. The frame flag and style are
  // compared for frames alone, so the zeros in the button rows are not checked.
  for (const Row& r : rows) {
    const PanelField& f = mainField(r.id);
    EXPECT_EQ(rectText(f.rect), rectText(r.rect)) << "field " << r.id;
    EXPECT_EQ(f.kind, r.kind) << "field " << r.id;
    if (r.kind == FIELD_FRAME) {
      EXPECT_EQ(f.framed, r.framed) << "field " << r.id;
      EXPECT_EQ(f.style, r.style) << "field " << r.id;
    }
  }
  // Parents: the signature fields under 8, the columns under 16 and 28, the views under 13.
  auto parentHas = [](int parent, int child) {
    for (PanelField* f = mainField(parent).firstChild; f != nullptr; f = f->next)
      if (f->id == child) return true;
    return false;
  };
  EXPECT_TRUE(parentHas(8, 9) && parentHas(8, 10) && parentHas(8, 11));
  EXPECT_TRUE(parentHas(13, 14) && parentHas(13, 28));
  EXPECT_TRUE(parentHas(16, 18) && parentHas(16, 22) && parentHas(28, 29) && parentHas(2, 50));
  EXPECT_FALSE(parentHas(1, 3));
}

TEST_F(MainFields, InitialStatesComeFromTheEngineAndTheOptions) {
  EngineState& e = engineState();
  // The state before anything plays: stop and pause are lit, play and record are not.
  EXPECT_EQ(mainField(FIELD_STOP).state, 1);
  EXPECT_EQ(mainField(FIELD_PAUSE).state, 1);
  EXPECT_EQ(mainField(FIELD_PLAY).state, 0);
  EXPECT_EQ(mainField(FIELD_RECORD).state, 0);
  EXPECT_EQ(mainField(FIELD_CLOCK).hidden, 1) << "the clock is hidden unless its option is on";
  e.songMode = 1;
  e.recording = 1;
  entryRecord(ARRANGEMENT_PARALLEL).dropMask = 4;
  preferences().showRealTimeClock = true;
  // The tree is built again because the first one was made before these flags were set. The states
  // come out as 1 even where the source is a mask of 4.
  buildMainTree();
  EXPECT_EQ(mainField(FIELD_SONG_MODE).state, 1);
  EXPECT_EQ(mainField(FIELD_RECORD).state, 1);
  EXPECT_EQ(mainField(FIELD_DROP).state, 1);
  EXPECT_EQ(mainField(FIELD_PARALLEL_MUTE).state, 1);
  EXPECT_EQ(mainField(FIELD_CLOCK).hidden, 0);
  // Puts the shared engine flags and the mask back to 0 after use.
  e.songMode = 0;
  e.recording = 0;
  entryRecord(ARRANGEMENT_PARALLEL).dropMask = 0;
}

TEST_F(MainFields, HitTestingFindsTheDeepestFieldAndRightEdgesBelongToTheNext) {
  // The result is used without a null check because field 1 spans -32000 to 32000, so a point in
  // the window finds at least that field.
  EXPECT_EQ(hitTestField(mainTree(), 400, 40)->id, FIELD_PATTERN_NUMBER)
      << "the header row at the pattern number reaches field 30, not the columns";
  EXPECT_EQ(hitTestField(mainTree(), 300, 100)->id, FIELD_TRACK_NAME);
  EXPECT_EQ(hitTestField(mainTree(), 295, 100)->id, FIELD_TRACK_TRANSPOSE);
  // A left edge belongs to its field and a right edge does not, so neighbouring columns share no
  // pixel: 295 is still the transpose column, 296 already the name.
  EXPECT_EQ(hitTestField(mainTree(), 296, 100)->id, FIELD_TRACK_NAME) << "x 296 = 37W is the name column's first";
  EXPECT_EQ(hitTestField(mainTree(), 399, 100)->id, FIELD_TRACK_NAME);
  EXPECT_EQ(hitTestField(mainTree(), 400, 100)->id, FIELD_TRACK_LOOP) << "400 = 50W starts the loop column";
  EXPECT_EQ(hitTestField(mainTree(), 3, 3)->id, FIELD_ROOT) << "a point in no panel is field 1";
  EXPECT_EQ(hitTestField(mainTree(), 340, 380)->id, FIELD_PLAY);
}

TEST_F(MainFields, DoubleClickFieldsDependOnTheView) {
  struct Row {
    int id;
    bool main;
    bool editor;
  } rows[] = {
      {3, true, true},   {4, true, true},   {5, true, true},    {9, true, true},  {12, true, true},
      {7, true, false},  {17, true, false}, {30, true, false},  {41, true, false}, {44, false, false},
      {35, false, false}, {36, false, false}, {15, false, false},
  };
  for (const Row& r : rows) {
    const DrawPoint p = centre(r.id);
    EXPECT_EQ(isDoubleClickField(p.x, p.y), r.main) << "main view, field " << r.id;
  }
  setEditorView(recordingEditor());
  // Asserted, because if the editor did not open, the rows below would test the main view a second
  // time.
  ASSERT_TRUE(openEditorView(1));
  for (const Row& r : rows) {
    // Skips ids 13 to 42, whose places the editor covers. Field 7 passes this test although it is
    // a list column; its centre now belongs to the editor, and the answer turns from true to
    // false.
    if (r.id < 13 || r.id > 42) {
      const DrawPoint p = centre(r.id);
      EXPECT_EQ(isDoubleClickField(p.x, p.y), r.editor) << "editor, field " << r.id;
    }
  }
  // 30,40 lies inside 20,36,120,52, the rectangle of 1014, while 300,200 is covered by 1002 alone.
  EXPECT_TRUE(isDoubleClickField(30, 40)) << "the editor's entry field 1014";
  EXPECT_FALSE(isDoubleClickField(300, 200)) << "the editor's other field";
}

TEST_F(MainFields, ClicksReachTheListsThroughTheirSeams) {
  // The call list is shared by the whole file, so each test empties it before it starts counting.
  calls.clear();
  setArrangementListPanel(recordingList("arrangement"));
  setTrackListPanel(recordingList("tracks"));
  // Fields 17, 33 and 41 are claimed as values. 21, 27 and 35 are turned down by the value
  // callback and arrive as clicks. The right-button click on 36 leaves no line, so eight clicks
  // make seven lines.
  const int ids[] = {17, 33, 41, 21, 27, 35, 36};
  for (int id : ids) {
    const DrawPoint p = centre(id);
    dispatchClick(p.x, p.y, 2);
  }
  const DrawPoint name = centre(36);
  dispatchClick(name.x, name.y, 1);  // the name column reacts to the left button only
  const std::vector<std::string> expected = {
      "arrangement value 17 2 0", "tracks value 33 2 0", "tracks value 41 2 0", "arrangement click 21 2",
      "arrangement click 27 2",   "tracks click 35 2",   "tracks click 36 1",
  };
  EXPECT_EQ(calls, expected);

  calls.clear();
  for (int id : {36, 29, 25, 38, 19}) {
    const DrawPoint p = centre(id);
    // A stale code is planted before each double click. The logged code 0 and the final
    // buttonState show that it is discarded and not passed on.
    buttonState = 3;
    dispatchDoubleClick(p.x, p.y);
  }
  const std::vector<std::string> doubled = {"tracks name 36", "tracks name 29", "arrangement name 25",
                                            "tracks value 38 0 1", "arrangement value 19 0 1"};
  EXPECT_EQ(calls, doubled);
  EXPECT_EQ(buttonState, 0) << "a double click starts from no button code";

  calls.clear();
  // With the option off, the loop column's double click produces no call, while the name column
  // still opens its entry.
  preferences().allowDoubleClicks = false;
  const DrawPoint loop = centre(38);
  dispatchDoubleClick(loop.x, loop.y);
  const DrawPoint trackName = centre(36);
  dispatchDoubleClick(trackName.x, trackName.y);
  EXPECT_EQ(calls, std::vector<std::string>{"tracks name 36"}) << "names take double clicks always";
}

TEST_F(MainFields, TheEditorTakesTheUpperAreaAndSeesClicksAfterThePanel) {
  calls.clear();
  setTrackListPanel(recordingList("tracks"));
  // Run before setEditorView, so that the command is tried with nothing behind it and the Grid
  // button is seen disabled first.
  EXPECT_FALSE(pushButtonCommand(CMD_GRID)) << "no editor installed: the command does nothing";
  EXPECT_FALSE(host.buttons[CMD_GRID].enabled);
  EXPECT_FALSE(host.buttons[CMD_MIXER].enabled);
  setEditorView(recordingEditor());
  EXPECT_TRUE(host.buttons[CMD_GRID].enabled) << "installing the seam enables Grid and Event";
  EXPECT_TRUE(host.buttons[CMD_EVENT].enabled);
  // Emptied so that the invalidate line found below must come from the switch to the editor. Its
  // rectangle is that of field 13, frame included.
  host.log.clear();
  ASSERT_TRUE(pushButtonCommand(CMD_GRID));
  EXPECT_EQ(editorActive, 1);
  EXPECT_EQ(mainViewActive, 0);
  EXPECT_EQ(mainField(FIELD_UPPER_AREA).firstChild, &editorFields[0]);
  EXPECT_TRUE(host.buttons[CMD_GRID].pushed);
  EXPECT_FALSE(host.buttons[CMD_EVENT].pushed);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), "invalidate 11,27,613,309 erase"), host.log.end());

  buttonState = 1;  // the poll's code of the click being dispatched
  dispatchClick(300, 200, 1);
  const Rect tempo = mainFieldRect(FIELD_TEMPO);
  // The panel handles the click and the editor gets it as well, as field 12. The last decimal is
  // worth one unit of songTempo, so 12001 reads as 120.01.
  dispatchClick(tempo.right - 5, tempo.top + 5, 1);  // the tempo's second decimal, then the editor too
  EXPECT_EQ(songSettings().songTempo, 12001);
  const std::vector<std::string> expected = {"editor open 1", "editor click 1002 1", "editor click 12 1"};
  EXPECT_EQ(calls, expected) << "the track list no longer sees clicks";

  calls.clear();
  // The point lies in the entry field 1014, which the editor reports as taking double clicks.
  dispatchDoubleClick(30, 40);
  EXPECT_EQ(calls, std::vector<std::string>{"editor double 1014"});

  calls.clear();
  // Runs the editor's close callback, which brings the main fields back. The upper area then
  // starts with the arrangement panel again and Grid is no longer pushed.
  closeUpperView();
  EXPECT_EQ(calls, std::vector<std::string>{"editor close"});
  EXPECT_EQ(mainViewActive, 1);
  EXPECT_EQ(mainField(FIELD_UPPER_AREA).firstChild, &mainField(FIELD_ARRANGEMENT_PANEL));
  EXPECT_FALSE(host.buttons[CMD_GRID].pushed);
}

TEST_F(MainFields, PushButtonsSitWhereTheUnitsPutThem) {
  // Places follow the unit width of 8: Event at 5W is 40, Grid at 13W is 104, Solo at 50W is 400.
  // The widths are whole units plus one pixel: 7W + 1 = 57, 8W + 1 = 65 and 9W + 1 = 73.
  struct Row {
    int command;
    const char* caption;
    int x, y, width;
  } rows[] = {
      {CMD_UNDO, "Undo", 64, 338, 73},    {CMD_MIXER, "Mixer", 64, 370, 73},  {CMD_EVENT, "Event", 40, 404, 57},
      {CMD_GRID, "Grid", 104, 404, 57},   {CMD_CYCLE, "Cycle", 168, 404, 57}, {CMD_PUNCH, "Punch", 232, 404, 57},
      {CMD_SOLO, "Solo", 400, 404, 57},   {CMD_SIGNATURE_TRACK, "Sign T", 464, 404, 57},
      {CMD_TEMPO_TRACK, "Tempo T", 528, 404, 65},
  };
  // Checked before the loop, because looking up a missing command in the map would add an empty
  // button.
  ASSERT_EQ(host.buttons.size(), 9u);
  for (const Row& r : rows) {
    const FakeHost::Button& b = host.buttons[r.command];
    EXPECT_EQ(b.caption, r.caption);
    EXPECT_EQ(b.x, r.x) << r.caption;
    EXPECT_EQ(b.y, r.y) << r.caption;
    EXPECT_EQ(b.width, r.width) << r.caption;
    EXPECT_EQ(b.height, 21) << r.caption;
  }
  // With the real-time clock shown "Undo" moves to 4W.
  preferences().showRealTimeClock = true;
  // The old buttons must go first: the host refuses a command it already has, and Undo would stay
  // at 64.
  destroyPushButtons();
  createPushButtons();
  EXPECT_EQ(host.buttons[CMD_UNDO].x, 32);
}

TEST_F(MainFields, AButtonThatCannotBeDestroyedIsReportedOnceAndTheOthersGo) {
  // The first two destroy calls fail, and each failure brings one box, so two boxes are queued.
  // The loop carries on past a failure, which leaves 9 - 7 = 2 buttons.
  host.destroyRefusals = 2;
  windowing.expectBox("ERROR! Could not destroy child window", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  windowing.expectBox("ERROR! Could not destroy child window", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  destroyPushButtons();
  EXPECT_EQ(host.buttons.size(), 2u) << "seven of nine destroyed";
  host.buttons.clear();
}

TEST_F(MainFields, ThePositionHeaderCarriesTheDenominatorAndTheGroove) {
  EXPECT_STREQ(positionHeader(), "\tBar\t 4\t16\tTck");
  // One signature of 7/8 from the start turns the second column from 4 to 8. A note length of 32
  // appears in the header as 24.
  setSignatureMap({{0, 7, 8}});
  songSettings().editNoteLength = 32;
  updatePositionHeader();
  EXPECT_STREQ(positionHeader(), "\tBar\t 8\t24\tTck");
  // The simple display blanks the groove column with two spaces and keeps its tab, so the columns
  // after it stay in place.
  preferences().simpleBarDisplay = true;
  updatePositionHeader();
  EXPECT_STREQ(positionHeader(), "\tBar\t 8\t  \tTck");
}

TEST_F(MainFields, ThePaintDrawsTheFacesTextsAndCaptions) {
  engineState().tickPos = 3072;
  // Drops whatever was drawn during setup, so a match below comes from this paint.
  host.dc.log.clear();
  drawMainTree();
  // Searches for a part of a line, since each logged line also carries the kind of call and its
  // position. Headers are matched with their tabs, which the recorder keeps.
  auto has = [&](const std::string& needle) {
    for (const std::string& line : host.dc.log)
      if (line.find(needle) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("PATTERN MODE"));
  EXPECT_TRUE(has("Drop In"));
  EXPECT_TRUE(has("Left Locator"));
  EXPECT_TRUE(has("Signature  Groove"));
  EXPECT_TRUE(has("Tempo"));
  EXPECT_TRUE(has("\tTrk\tMute\tTrsp\tLoop\tDel\tComp\tVel\tQua\tCha"));
  EXPECT_TRUE(has("\tBar\tPat\tName"));
  // Tick 3072 is shown as the first position of bar 1, so bar 1 does not begin at tick 0.
  EXPECT_TRUE(has("   1  1  1  1")) << "the song position at tick 3072";

}

}  // namespace
