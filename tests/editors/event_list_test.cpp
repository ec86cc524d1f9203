// The event list on the fake window: the rows and their cells edited by click, typed entry and
// the value routines the cells share; the buttons; the text and system exclusive dialogs with
// their checks and messages; the slot operations across chunk boundaries; the tempo and
// signature track editors; the chain checker after every edit and undo back to the first bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "editors/editor_view.h"
#include "editors/event_cells.h"
#include "editors/event_list.h"
#include "editors/event_row.h"
#include "editors/list_commands.h"
#include "editors/list_edit.h"
#include "editors/sysex_text.h"
#include "model/chain_edit.h"
#include "processing/tempo_processing.h"
#include "processing/track_command.h"
#include "processing/track_undo.h"
#include "resources/dialog_templates.h"
#include "views/upper_area.h"
#include "tests/editors/editor_fixture.h"
#include "tests/model/song_fixture.h"
#include "views/value_entry_box.h"
#include "views/value_fields.h"

namespace {

using Events = std::vector<ChainEvent>;

// A dialog whose items keep their texts, for the entry dialogs.
class TextDialog : public FakeDialog {
 public:
  // Items are keyed by dialog item id. Reading an id that was never written yields an empty
  // string, because operator[] adds the entry.
  std::map<int, std::string> texts;
  // -1 means that the procedure never selected or scrolled anything. The tests rely on it to tell
  // a first opening from a reopening at a fault.
  int selectedFrom = -1;
  int scrolledTo = -1;
  void setItemText(int id, std::string_view t) override { texts[id] = std::string(t); }
  std::string itemText(int id) override { return texts[id]; }
  void selectItemRange(int, int from, int) override { selectedFrom = from; }
  void scrollItemTo(int, int first) override { scrolledTo = first; }
};

// Shared by the table of checks and the scripted message box, so a change to the wording, spaces
// or line breaks of the real message has to be made in this one place.
constexpr const char* NOT_CORRECT =
    "Sysex string not correct!\n Only 0 - 9 and A - F allowed!\nSysex bytes must be\nseparated with a comma [ , ] !";

// Adds the list mode, the typed-entry runner and the dialog answers to the editor fixture. A test
// opens a track, acts through command(), clickCell() or typeCell(), each of which runs a tick and
// checks the event pool, and then compares the decoded track with the events it expects.
class EventList : public EditorFixture {
 protected:
  // The base goes first because it sets up song memory, the window host and the grid editor that
  // the list is installed beside. A failed ASSERT in the base returns only from the base function,
  // so the failure has to be asked for here before going on.
  void SetUp() override {
    EditorFixture::SetUp();
    if (HasFatalFailure()) return;
    resetEventList();
    installEventList();
    installEntryBoxRunner();
    // Routes each modal dialog of the host to answer(), which types the queued texts. Without this
    // the host would fall back to the plain fake's own reply.
    host.dialog = [this](const DialogTemplate& t, DialogProcedure& p) { return answer(t, p); };
    buttonsShown.clear();
    // The lambda captures nothing and can therefore reach only static state. That is why
    // buttonsShown is static, and why it is cleared above: it would otherwise carry buttons over
    // from the test before.
    EditorShellHooks hooks;
    hooks.showButton = [](int id, bool on) {
      if (on) buttonsShown.insert(id);
      else buttonsShown.erase(id);
    };
    setEditorShellHooks(hooks);
  }
  // The base closes the editor, so it has to run while the list view, the entry runner and the
  // hooks are still registered. Only then are they withdrawn, so that the next fixture does not
  // meet pointers into this one.
  void TearDown() override {
    EditorFixture::TearDown();
    setEditorModeView(EDITOR_MODE_LIST, nullptr);
    setEntryBoxRunner(nullptr);
    setEditorShellHooks(EditorShellHooks{});
  }
  static inline std::set<int> buttonsShown;

  // The events and the mode must be in place before openEditor, which reads them. The closing tick
  // carries out the first positioning, so currentEvent and the row table are ready when a test
  // starts. A failed ASSERT leaves only this helper, not the calling test.
  void openList(const Events& events) {
    installTrack(0, 0, events);
    editorMode = EDITOR_MODE_LIST;
    ASSERT_EQ(openEditor(0, 0), 1);
    tick();
  }
  // Exactly one of the two flags is set, and before openEditor, because they make it take the
  // tempo or signature track instead of pattern 0, track 0, although the arguments are the same as
  // in openList.
  void openSpecial(bool tempo, const Events& events) {
    EngineState& s = engineState();
    installSpecialTrack(tempo ? s.tempoTrack : s.signatureTrack, events);
    tempoEditorOn = tempo ? 1 : 0;
    signEditorOn = tempo ? 0 : 1;
    editorMode = EDITOR_MODE_LIST;
    ASSERT_EQ(openEditor(0, 0), 1);
    tick();
  }

  // A button of the editor, then the tick that follows it.
  void command(int id) {
    // The return value is dropped on purpose: some tests send commands that must be refused, and
    // they judge the outcome by the track. The pool check counts a valid undo copy as a further
    // chain in use, so the copy an edit takes does not look like a leak.
    editorCommand(id);
    tick();
    EXPECT_TRUE(poolOk()) << "after command " << id;
  }
  // Makes the n-th event of the track (counting every event) current.
  void select(int n) {
    // The count includes note-offs, even while the filter hides them, so n is the same index as in
    // track(). With a note-on, its note-off and a controller, select(2) gives the controller.
    // There is no check for the end, so n must lie within the track.
    FarPtr e = editTrackFirst;
    for (int i = 0; i < n; ++i) e = nextEvent(e);
    currentEvent = e;
    // currentEvent was set behind the frame's back, so the rows still describe the old place. The
    // request makes the next tick rebuild them around the new event; without it a click could land
    // on a stale row.
    requestFullListRedraw();
    tick();
  }
  // A click at character `index` of the current row (entry: a double click typing `typed`).
  void clickCell(int index, int code) {
    // Turns a character position into a pixel inside that character: with unitW 8, character 24
    // starts 192 pixels right of textLeft, and 1 more is safely within it. The row comes from
    // currentRow, so the click stays on the current event. Code 1 is the left button, 2 the right.
    const ListGeometry g = listGeometry();
    editorClick(g.textLeft + index * unitW + 1, g.top + currentRow * g.rowHeight + 2, code, false);
    tick();
    EXPECT_TRUE(poolOk()) << "after a click on character " << index;
  }
  void typeCell(int index, const std::string& typed) {
    // The text must be queued before the click, because the entry box opens and is answered inside
    // editorClick. The final true marks a double click, which comes with button code 0.
    host.typed.push_back(typed);
    const ListGeometry g = listGeometry();
    editorClick(g.textLeft + index * unitW + 1, g.top + currentRow * g.rowHeight + 2, 0, true);
    tick();
    EXPECT_TRUE(poolOk()) << "after typing " << typed;
  }

  // Every byte of the chain's slots up to END.
  static std::vector<std::uint8_t> rawBytes(FarPtr first) {
    // Compares storage rather than meaning: two chains can decode to the same events and still
    // differ in their slot bytes. The undo tests use it to show that the very same bytes come
    // back.
    std::vector<std::uint8_t> bytes;
    for (const EventSlot& slot : rawSlots(first)) bytes.insert(bytes.end(), slot.bytes, slot.bytes + SLOT_SIZE);
    return bytes;
  }
  // Decodes the chain afresh into a copy on each call, so a result kept from before an edit can be
  // compared with the track afterwards.
  static Events track() { return decodeChain(trackRecord(0, 0).firstEvent); }
  static Events special(bool tempo) {
    const EngineState& s = engineState();
    return decodeChain(tempo ? s.tempoTrack.firstEvent : s.signatureTrack.firstEvent);
  }

  // The entry dialogs: each queued text is typed and OK pressed; with none left, Cancel.
  struct Shown {
    // What one opening of the dialog looked like straight after onInit, before anything was typed.
    std::string title, text;
    int selectedFrom, scrolledTo;
  };
  std::vector<std::string> dialogTexts;
  std::vector<Shown> shown;
  // Plays one opening of the dialog: onInit fills it, its state is recorded, then the next queued
  // text is entered and OK sent. A refused text makes the editor open the dialog again, so an edit
  // with two faulty texts and a good one leaves three entries in shown. With the queue empty it
  // cancels, which also ends an edit that would otherwise keep asking.
  int answer(const DialogTemplate& t, DialogProcedure& p) {
    EXPECT_STREQ(t.name, "SYSEDITBOX");
    TextDialog d;
    p.onInit(d);
    shown.push_back({d.texts[SYSEDIT_TITLE_ITEM], d.texts[SYSEDIT_EDIT_ITEM], d.selectedFrom, d.scrolledTo});
    if (dialogTexts.empty()) {
      p.onCommand(d, DIALOG_CANCEL);
      return DIALOG_CANCEL;
    }
    d.texts[SYSEDIT_EDIT_ITEM] = dialogTexts.front();
    dialogTexts.erase(dialogTexts.begin());
    p.onCommand(d, DIALOG_OK);
    return DIALOG_OK;
  }
};

// Character positions of the columns.
constexpr int POSITION = 11, EVENT = 15, CHANNEL = 24, DATA1 = 28, DATA2 = 32, LENGTH = 45;

// Twenty events for sixteen rows, so that no row stays empty and the list cannot show everything.
TEST_F(EventList, TheListDrawsTheHeaderAndSixteenRowsWithTheCurrentOneInverted) {
  Events events;
  for (int i = 0; i < 20; ++i) events.push_back(controller(3072 + 10 * i, 2, 7, i));
  openList(events);
  // Opening the list has already drawn. Clearing the log leaves only the output of the one
  // drawEditorArea call, so the count of inversions is exact.
  host.dc.log.clear();
  drawEditorArea();
  bool header = false;
  int inverted = 0;
  for (const std::string& line : host.dc.log) {
    if (line.find("Position\tEvent\tCha\t-1-\t-2-\tLength / Info") != std::string::npos) header = true;
    if (line.rfind("invert", 0) == 0) ++inverted;
  }
  EXPECT_TRUE(header);
  EXPECT_EQ(inverted, 1) << "only the current row";
  for (int r = 0; r < 16; ++r) EXPECT_NE(rowEvent(r), 0u) << r;
  // The event's channel 2 is shown as 3, since channels count from 1 on screen, while the
  // controller number 7 and the value 3 appear as stored. The first 14 characters hold the
  // position and are left out.
  EXPECT_EQ(eventRowText(rowEvent(3)).substr(14), "Control   3    7   3     Volume       ");
}

// The second row is the second note, because the note-off between them is hidden. In track() the
// same note is index 2, because there the note-off counts.
TEST_F(EventList, AClickOnAnotherRowSelectsItAndPlaysANote) {
  openList({noteOn(3072, 0, 60, 90), noteOff(3100, 0, 60), noteOn(3200, 0, 64, 80), noteOff(3300, 0, 64)});
  const ListGeometry g = listGeometry();
  editorClick(g.textLeft + 5 * unitW, g.top + g.rowHeight + 2, 1, false);
  EXPECT_EQ(currentRow, 1);
  EXPECT_EQ(getData1(currentEvent), 64);
  // auditions() waits until the request has been taken by the serving thread; looking at the list
  // straight after the click could come too early.
  const std::vector<Audition> heard = auditions();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), (Audition{0x90, 64, 80, 0}));
  EXPECT_EQ(track()[2], noteOn(3200, 0, 64, 80)) << "selecting changes nothing";
}

// Two notes of the same key are nested: the one at 3072 ends at 3200, the inner one from 3080 ends
// at 3100. Taking simply the next note-off of the key would change 3100 and leave both notes with
// the wrong partner.
TEST_F(EventList, ChangingANoteOnsChannelMovesItsNoteOffToTheSameChannel) {
  openList({noteOn(3072, 0, 60, 90), noteOn(3080, 0, 60, 90), noteOff(3100, 0, 60), noteOff(3200, 0, 60)});
  clickCell(CHANNEL, 1);  // step up: channel 2
  EXPECT_EQ(track(), (Events{noteOn(3072, 1, 60, 90), noteOn(3080, 0, 60, 90), noteOff(3100, 0, 60), noteOff(3200, 1, 60)}))
      << "the nested note keeps its own note-off";
  // Typed channels count from 1, so 16 is stored as 15 and the kind byte becomes 0x9F.
  typeCell(CHANNEL, "16");
  EXPECT_EQ(track()[0], noteOn(3072, 15, 60, 90));
  EXPECT_EQ(track()[3], noteOff(3200, 15, 60));
  EXPECT_EQ(newNoteKind, 0x9F) << "the grid's new notes take the kind";
  EXPECT_TRUE(poolOk());
}

TEST_F(EventList, DataCellsTakeTheirRangesAndVelocityZeroGivesOne) {
  openList({noteOn(3072, 0, 60, 90), noteOff(3100, 0, 60), controller(3110, 0, 7, 100), programChange(3120, 0, 5),
            shortEvent(0xE0, 3130, 0, 64)});
  // In MIDI a note-on of velocity 0 means a note-off, so a typed 0 is raised to 1 to keep the
  // event a note. The value also becomes the velocity for new notes in the grid.
  typeCell(DATA2, "0");
  EXPECT_EQ(track()[0], noteOn(3072, 0, 60, 1)) << "a note-on keeps a velocity";
  EXPECT_EQ(newNoteVelocity, 1);
  // Note names are accepted in this cell. C#5 is 73, that is 12 * (5 + 1) + 1, so the key 60 used
  // in these tests is C4.
  typeCell(DATA1, "C#5");
  EXPECT_EQ(track()[0], noteOn(3072, 0, 73, 1));
  EXPECT_EQ(track()[1], noteOff(3100, 0, 73)) << "the note-off follows the pitch";
  // Index 2 is the controller: the hidden note-off at index 1 counts too.
  select(2);
  // Values above the range are cut to 127, not refused.
  typeCell(DATA2, "300");
  EXPECT_EQ(track()[2], controller(3110, 0, 7, 127));
  clickCell(LENGTH, 1);  // the information column steps the controller number
  EXPECT_EQ(track()[2], controller(3110, 0, 8, 127));
  select(3);
  clickCell(DATA2, 1);  // a program has no second data byte
  EXPECT_EQ(track()[3], programChange(3120, 0, 5));
  select(4);
  typeCell(DATA2, "100");
  EXPECT_EQ(track()[4], shortEvent(0xE0, 3130, 0, 100));
  EXPECT_TRUE(poolOk());
}

// The typed length of two bars is 1536 ticks and would end the note at 4608. The next note of key
// 60 starts at 3264, so the length is cut to 192. The note of key 62 at 3200 does not limit it,
// and the note-off passes behind that note in the chain.
TEST_F(EventList, LengtheningStopsAtTheNextNoteOfTheSamePitch) {
  openList({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60), noteOn(3200, 0, 62, 80), noteOn(3264, 0, 60, 80),
            noteOff(3400, 0, 62), noteOff(3456, 0, 60)});
  typeCell(LENGTH, "2");  // two bars
  EXPECT_EQ(track(), (Events{noteOn(3072, 0, 60, 90), noteOn(3200, 0, 62, 80), noteOff(3264, 0, 60),
                             noteOn(3264, 0, 60, 80), noteOff(3400, 0, 62), noteOff(3456, 0, 60)}))
      << "the note-off ends at the next note's start, in front of it";
  // The order at tick 3264 decides the pairing. Pairing counts nested notes of a key, so with the
  // note-off behind the second note-on it would close that note, and the first would be taken to
  // last until 3456.
  int open = 0;
  EXPECT_EQ(getTime(findNoteOff(editTrackFirst, open)), 3264u);
  typeCell(LENGTH, "0");  // a typed 0 changes nothing
  EXPECT_EQ(track()[2], noteOff(3264, 0, 60));
  // 3072 + 10 is 3082, which lies before the other note at 3200, so the note-off goes from index 2
  // back to index 1.
  EXPECT_TRUE(setNoteLength(10));
  EXPECT_EQ(track()[1], noteOff(3082, 0, 60)) << "shortened, the note-off moves back";
  EXPECT_TRUE(poolOk());
}

// The note-on at 50 can move by only 50 of the 100 ticks asked for. Its note-off moves by the same
// 50, from 150 to 100, so the length of 100 ticks is kept. The controllers stay, and the note-on
// passes in front of the one at 20.
TEST_F(EventList, MovingANoteOnEarlierThanTickZeroMovesTheWholeNoteByWhatIsLeft) {
  openList({controller(20, 0, 1, 1), noteOn(50, 0, 60, 90), controller(60, 0, 1, 2), noteOff(150, 0, 60)});
  select(1);
  EXPECT_TRUE(moveCurrentEvent(-100));
  tick();
  EXPECT_EQ(track(), (Events{noteOn(0, 0, 60, 90), controller(20, 0, 1, 1), controller(60, 0, 1, 2), noteOff(100, 0, 60)}));
  EXPECT_EQ(getTime(currentEvent), 0u) << "the current event is the moved note-on";
  // Later, typed: the note goes in front of the events at its new tick.
  typeCell(POSITION, "1.1.1.1");
  EXPECT_EQ(track(), (Events{controller(20, 0, 1, 1), controller(60, 0, 1, 2), noteOn(3072, 0, 60, 90), noteOff(3172, 0, 60)}));
  EXPECT_TRUE(poolOk());
}

// The rule for equal times keeps events in the order they had. Moved from 3100 to 3200, the event
// stops in front of the one already there; moved from 3300 to 3200, it stops behind. The values 1,
// 2, 3, 4 therefore never change places.
TEST_F(EventList, EventsMovedEarlierGoBehindAndLaterInFrontOfEventsOfTheirTime) {
  openList({controller(3072, 0, 1, 1), controller(3100, 0, 1, 2), controller(3200, 0, 1, 3), controller(3300, 0, 1, 4)});
  select(1);
  EXPECT_TRUE(moveCurrentEvent(100));
  EXPECT_EQ(track(), (Events{controller(3072, 0, 1, 1), controller(3200, 0, 1, 2), controller(3200, 0, 1, 3),
                             controller(3300, 0, 1, 4)}));
  select(3);
  EXPECT_TRUE(moveCurrentEvent(-100));
  EXPECT_EQ(track(), (Events{controller(3072, 0, 1, 1), controller(3200, 0, 1, 2), controller(3200, 0, 1, 3),
                             controller(3200, 0, 1, 4)}));
  // A move by nothing reports false, as a refused move does.
  EXPECT_FALSE(moveCurrentEvent(0));
  EXPECT_TRUE(poolOk());
}

// A note-off's time belongs to its note and is changed through the length, so the move is refused
// even when the filter gives the note-off a row of its own.
TEST_F(EventList, ANoteOffIsNotMovedByThePositionColumn) {
  displayFilters().noteOffs = true;
  openList({noteOn(3072, 0, 60, 90), noteOff(3100, 0, 60)});
  select(1);
  EXPECT_FALSE(moveCurrentEvent(10));
  EXPECT_EQ(track()[1], noteOff(3100, 0, 60));
}

TEST_F(EventList, SysexTextsAreCheckedInOrderWithTheirMessagesAndPositions) {
  // position is the character index in the entered text at which the fault is reported, which the
  // dialog later selects. It is 0 for accepted texts and for faults that concern the text from its
  // start.
  struct Case {
    std::string text;
    const char* message;  // null: accepted
    int position;
    std::vector<std::uint8_t> bytes;
  };
  // The text is 3005 characters long, and each of its thousand data bytes is 80, which would be
  // refused by itself. That the length message comes, at position 0, shows that the length is
  // judged before the data bytes.
  const std::string longText = [] {
    std::string t = "F0";
    for (int i = 0; i < 1000; ++i) t += ",80";
    return t + ",F7";
  }();
  // Accepted are small letters, a single digit for a byte and one comma at the end. The positions
  // point at the first character that breaks a rule: in "F0,123,F7" character 5 is the third
  // digit, in "F0,7G,F7" character 4 is the G, and in "F0,7,F6" character 5 begins the last byte.
  const Case cases[] = {
      {"F0,7,F7", nullptr, 0, {0xF0, 0x07, 0xF7}},
      {"f0,41,10,42,12,f7,", nullptr, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}},
      {"F0,80,F7", "Data bytes must be between 00 and 7F!", 3, {}},
      {"F0 7 F7", NOT_CORRECT, 2, {}},
      {"F0,,F7", NOT_CORRECT, 3, {}},
      {"F0,123,F7", NOT_CORRECT, 5, {}},
      {"F0,7G,F7", NOT_CORRECT, 4, {}},
      {"F1,7,F7", "Sysex string must start with F0!", 0, {}},
      {"F0,7,F6", "Sysex string must end with F7!", 5, {}},
      {longText, "Entered sysex string is too long!", 0, {}},
  };
  for (const Case& c : cases) {
    const SysexCheck check = checkSysexText(c.text);
    if (c.message == nullptr) {
      EXPECT_TRUE(check.ok) << c.text;
      EXPECT_EQ(check.bytes, c.bytes) << c.text;
    } else {
      EXPECT_FALSE(check.ok) << c.text;
      EXPECT_STREQ(check.message, c.message) << c.text.substr(0, 20);
      EXPECT_EQ(check.position, c.position) << c.text.substr(0, 20);
    }
  }
  // The way back always writes two capital digits per byte and no comma at the end.
  EXPECT_EQ(sysexText({0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}), "F0,41,10,42,12,F7");
}

// The sysex() helper takes the bytes after F0, so {0x41, 0xF7} is shown as "F0,41,F7".
TEST_F(EventList, TheSysexEditorAsksAgainAtTheFaultAndWritesTheMessageOverSeveralSlots) {
  openList({noteOn(3072, 0, 60, 90), sysex(3080, {0x41, 0xF7}), noteOff(3100, 0, 60)});
  select(1);
  dialogTexts = {"F0 7 F7", "F0,41,10,42,12,40,80,7F,00,41,F7", "F0,41,10,42,12,40,00,7F,00,41,F7"};
  // Both boxes are scripted before the click, because the whole exchange of dialogs and messages
  // runs inside the one clickCell call.
  windowing.expectBox(NOT_CORRECT, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  windowing.expectBox("Data bytes must be between 00 and 7F!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  clickCell(EVENT, 2);  // a right click on the kind
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Edit System Exclusive");
  EXPECT_EQ(shown[0].text, "F0,41,F7");
  EXPECT_EQ(shown[0].selectedFrom, -1) << "nothing selected at the first opening";
  EXPECT_EQ(shown[1].text, "F0 7 F7") << "the entered text again";
  EXPECT_EQ(shown[1].selectedFrom, 2) << "the fault selected";
  // The seventh byte (index 6) is the fault: at character 18, the field scrolled to 80 % of it.
  EXPECT_EQ(shown[2].text, "F0,41,10,42,12,40,80,7F,00,41,F7");
  // Each byte takes two digits and a comma, so index 6 starts at 6 * 3 = 18. The scroll position
  // is 18 * 80 / 100, cut from 14.4 to 14.
  EXPECT_EQ(shown[2].selectedFrom, 18);
  EXPECT_EQ(shown[2].scrolledTo, 14);
  EXPECT_EQ(track(), (Events{noteOn(3072, 0, 60, 90), sysex(3080, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),
                             noteOff(3100, 0, 60)}));
  EXPECT_TRUE(poolOk());
  // Shorter again: the surplus continuation slot goes.
  dialogTexts = {"F0,7,F7"};
  clickCell(EVENT, 2);
  EXPECT_EQ(track(), (Events{noteOn(3072, 0, 60, 90), sysex(3080, {0x07, 0xF7}), noteOff(3100, 0, 60)}));
  EXPECT_TRUE(poolOk());
  // Cancel changes nothing.
  clickCell(EVENT, 2);
  // The queue is empty by now, so answer() pressed Cancel.
  EXPECT_EQ(track()[1], sysex(3080, {0x07, 0xF7}));
}

// Both refusals come before the dialog is opened, which the empty list of shown dialogs proves.
// For the first the message itself is too long, for the second too few chunks are free.
TEST_F(EventList, TheSysexEditorRefusesWithoutMemoryAndOverLongMessages) {
  std::vector<std::uint8_t> data(1100, 0x11);
  data.back() = 0xF7;
  openList({sysex(3072, data), sysex(3080, {0x01, 0xF7})});
  windowing.expectBox("Can't edit that long messages!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  clickCell(EVENT, 2);
  EXPECT_TRUE(shown.empty());
  select(1);
  EngineState& s = engineState();
  const std::int16_t free = s.freeChunks;
  s.freeChunks = 9;  // the pool check would count the real chunks: the click runs bare
  windowing.expectBox("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.",
                      BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  // The same click as clickCell makes, written out because clickCell ends with the pool check. The
  // real count goes back right after it, before anything else looks at the pool.
  const ListGeometry g = listGeometry();
  editorClick(g.textLeft + EVENT * unitW + 1, g.top + currentRow * g.rowHeight + 2, 2, false);
  s.freeChunks = free;
  EXPECT_TRUE(shown.empty());
}

TEST_F(EventList, TheTextEditorStoresSevenBitCharactersAndEndsTheTextAtAnAccentedOne) {
  openList({text(3072, "Hi"), controller(3080, 0, 1, 1)});
  // The accented letter is two bytes in UTF-8, and each of them is stored as 0. The first two
  // characters stand in the event's own slot, the others in the continuation.
  dialogTexts = {"Caf\xC3\xA9 au lait"};
  clickCell(EVENT, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Edit Text Event");
  EXPECT_EQ(shown[0].text, "Hi");
  const Events t = track();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].byte0, 'C');
  EXPECT_EQ(t[0].byte1, 'a');
  // "f", then 0 for each byte of the accented letter, then the rest as written.
  const std::vector<std::uint8_t> expected = {'f', 0, 0, ' ', 'a', 'u', ' ', 'l', 'a', 'i', 't', 0};
  EXPECT_EQ(t[0].continuation, expected);
  // The row shows the text up to the first zero, so what follows the accented letter is stored but
  // not drawn.
  EXPECT_EQ(eventRowText(editTrackFirst).substr(23, 4), "Caf ");
  EXPECT_TRUE(poolOk());
}

// The two data bytes 12 and 34 survive the stages that cannot hold them, because they are parked
// in the template for other events. The template's kind is left at 0xA0, so the event returns as
// pressure on channel 0, not on the channel 3 it had as 0xE3.
TEST_F(EventList, ChangeEventCyclesAPitchWheelThroughSysexAndTextToPressure) {
  openList({shortEvent(0xE3, 3072, 12, 34), noteOn(3100, 0, 60, 90), noteOff(3200, 0, 60)});
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track()[0], sysex(3072, {0x00, 0xF7}));
  EXPECT_EQ(otherTemplate().data1, 12);
  EXPECT_EQ(otherTemplate().data2, 34);
  EXPECT_EQ(otherTemplate().kind, 0xA0) << "its kind stays";
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track()[0], text(3072, ""));
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track()[0], shortEvent(0xA0, 3072, 12, 34));
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track()[0], shortEvent(0xB0, 3072, 12, 34)) << "pressure goes on to a controller";
  EXPECT_TRUE(poolOk());
}

// Sysex with real contents and text with characters are refused with a message, since the change
// would lose them. A note-on with a note-off behind it is refused silently: no box is scripted for
// it, and the track stays equal to the copy taken before.
TEST_F(EventList, ChangeEventRefusesLongSysexTextWithTextAndSoundingNotes) {
  openList({sysex(3072, {1, 2, 3, 0xF7}), text(3080, "x"), noteOn(3100, 0, 60, 90), noteOff(3200, 0, 60)});
  const Events before = track();
  windowing.expectBox("Can't change that long sysex messages!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  command(CMD_CHANGE_EVENT);
  select(1);
  windowing.expectBox(" Can't convert text event containing text!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  command(CMD_CHANGE_EVENT);
  select(2);
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track(), before);
  // A note-off becomes a note-on of velocity 0 and back.
  displayFilters().noteOffs = true;
  select(3);
  command(CMD_CHANGE_EVENT);
  EXPECT_EQ(track()[3], noteOn(3200, 0, 60, 0));
  command(CMD_CHANGE_EVENT);
  // Going back to a note-off writes a release velocity of 64; the 0 of the note-on is not carried
  // over.
  EXPECT_EQ(track()[3], noteOff(3200, 0, 60, 64));
}

TEST_F(EventList, InsertNoteDuplicatesANoteOrWritesTheTemplateBehindTheCurrentEvent) {
  openList({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60), controller(3200, 0, 7, 1), noteOn(3201, 0, 64, 70),
            noteOff(3300, 0, 64)});
  // On a note the command copies the note-on and gives the copy a note-off of its own, so the two
  // notes end together at 3168. The copied key and velocity also become the template.
  command(CMD_INSERT_NOTE);
  EXPECT_EQ(track(), (Events{noteOn(3072, 0, 60, 90), noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60), noteOff(3168, 0, 60),
                             controller(3200, 0, 7, 1), noteOn(3201, 0, 64, 70), noteOff(3300, 0, 64)}));
  EXPECT_EQ(noteTemplate().data1, 60);
  EXPECT_EQ(noteTemplate().data2, 90);
  EXPECT_EQ(currentEvent, nextEvent(editTrackFirst)) << "the copy is current";
  // Behind a controller: the template note, and the next note of its key one tick later lends
  // its note-off.
  noteTemplate() = {0x90, 64, 50};
  // After the first insertion the track starts with two note-ons and two note-offs, so index 4 is
  // the controller. In the result the template note of key 64 ends at 3300, where the later note
  // of that key ends.
  select(4);
  command(CMD_INSERT_NOTE);
  EXPECT_EQ(track(), (Events{noteOn(3072, 0, 60, 90), noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60), noteOff(3168, 0, 60),
                             controller(3200, 0, 7, 1), noteOn(3200, 0, 64, 50), noteOn(3201, 0, 64, 70),
                             noteOff(3300, 0, 64), noteOff(3300, 0, 64)}));
  // Behind it with no such note later: a note of one tick.
  noteTemplate() = {0x91, 70, 50};
  // The new note goes directly behind the controller, in front of the note inserted before it at
  // the same tick. Its note-off at 3201 stands in front of the note-on of that tick, which makes
  // it index 7.
  select(4);
  command(CMD_INSERT_NOTE);
  const Events t = track();
  EXPECT_EQ(t[5], noteOn(3200, 1, 70, 50));
  EXPECT_EQ(t[7], noteOff(3201, 1, 70));
  EXPECT_TRUE(poolOk());
}

TEST_F(EventList, InsertOtherAtTheEndAndBehindEventsAndNothingBelowFourFreeChunks) {
  openList({noteOn(3100, 0, 60, 90), noteOff(3200, 0, 60)});
  // The template goes behind the note-on and takes its time, 3100. The new event becomes current,
  // which is why the second command finds pressure there and copies it.
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(track()[1], shortEvent(0xA0, 3100, 64, 64)) << "after a note, the template";
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(track()[2], shortEvent(0xA0, 3100, 64, 64)) << "after pressure, a copy";
  // The END has no time to lend, so the event is given tick 3072. That is earlier than the others,
  // so it is sorted to the front of the track.
  currentEvent = trackEnd(editTrackFirst);
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(track()[0], shortEvent(0xA0, 3072, 64, 64)) << "at the end: at tick 3072";
  EngineState& s = engineState();
  const std::int16_t free = s.freeChunks;
  s.freeChunks = 3;  // the pool check would count the real chunks: the commands run bare
  const Events before = track();
  // Sent directly and not through command(), whose pool check would compare against the false
  // count. The true count is restored before the tick.
  editorCommand(CMD_INSERT_OTHER);
  editorCommand(CMD_INSERT_NOTE);
  s.freeChunks = free;
  tick();
  EXPECT_EQ(track(), before);
  EXPECT_TRUE(poolOk());
}

// A note-on takes its note-off with it, although a controller lies between the two. A note-off
// deleted by itself would leave its note without an end, hence the question.
TEST_F(EventList, DeleteTakesANoteWholeAndASingleNoteOffOnlyAfterAsking) {
  displayFilters().noteOffs = true;
  openList({noteOn(3072, 0, 60, 90), controller(3100, 0, 7, 1), noteOff(3168, 0, 60), noteOn(3200, 0, 62, 90),
            noteOff(3300, 0, 62), text(3310, "words that span slots")});
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(track(), (Events{controller(3100, 0, 7, 1), noteOn(3200, 0, 62, 90), noteOff(3300, 0, 62),
                             text(3310, "words that span slots")}));
  EXPECT_EQ(currentEvent, editTrackFirst) << "the next shown event";
  select(2);
  windowing.expectBox("Delete single note off?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(track().size(), 4u);
  windowing.expectBox("Delete single note off?", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(track().size(), 3u);
  // With the note-off gone, index 2 is the text. It covers several slots and is removed as one
  // event, without a question.
  select(2);
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(track(), (Events{controller(3100, 0, 7, 1), noteOn(3200, 0, 62, 90)}));
  EXPECT_TRUE(poolOk());
}

TEST_F(EventList, EditsAcrossChunkBoundariesKeepTheChainAndUndoGivesBackTheFirstBytes) {
  // Thirty controllers fill most of the first chunk, so the text and the sysex cross into the
  // second one and the moves carry events over the boundary.
  Events events;
  for (int i = 0; i < 30; ++i) events.push_back(controller(3072 + 4 * i, 0, 1, i));
  events.push_back(text(3200, "across"));
  events.push_back(sysex(3210, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7}));
  for (int i = 0; i < 40; ++i) events.push_back(controller(3300 + 4 * i, 0, 2, i));
  events.push_back(noteOn(3500, 0, 60, 90));
  events.push_back(noteOff(3600, 0, 60));
  openList(events);
  // Taken before the first edit, so it also shows when the undo copy is made: a single undo at the
  // end has to reach back over all the edits between.
  const std::vector<std::uint8_t> original = rawBytes(trackRecord(0, 0).firstEvent);
  const std::int16_t chunksBefore = trackRecord(0, 0).chunkCount;

  select(30);  // the text: longer, over the boundary
  dialogTexts = {"a text long enough to need several more continuation slots"};
  clickCell(EVENT, 2);
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(track()[30], text(3200, "a text long enough to need several more continuation slots"));
  select(31);
  dialogTexts = {"F0,7E,7F,09,01,F7"};
  clickCell(EVENT, 2);
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(track()[31], sysex(3210, {0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  // The text moves to the end of the track, over every slot behind it, and back.
  select(30);
  // From 3200 to 3800, past the note-off at 3600, so the text becomes the last event.
  EXPECT_TRUE(moveCurrentEvent(600));
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(getKind(currentEvent), 0xF3);
  EXPECT_EQ(track().back(), text(3800, "a text long enough to need several more continuation slots"));
  // 3800 - 700 is 3100. The controllers at 3072, 3076 and so on up to 3100 are eight, and the
  // text, moved earlier, goes behind the one of its own time: index 8.
  EXPECT_TRUE(moveCurrentEvent(-700));
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(track()[8], text(3100, "a text long enough to need several more continuation slots"));
  // A controller from the first chunk to the last.
  select(0);
  // 3072 + 1000 is 4072, behind everything else. The moved controller stays current, so the delete
  // that follows removes it.
  EXPECT_TRUE(moveCurrentEvent(1000));
  EXPECT_TRUE(poolOk());
  EXPECT_EQ(track().back(), controller(4072, 0, 1, 0));
  command(CMD_EDITOR_DELETE);
  EXPECT_TRUE(poolOk());

  editorUndo();
  EXPECT_TRUE(poolOk());
  // One undo takes back both dialog edits, the three moves and the delete.
  EXPECT_EQ(rawBytes(trackRecord(0, 0).firstEvent), original);
  EXPECT_EQ(static_cast<int>(trackRecord(0, 0).chunkCount), chunksBefore);
}

TEST_F(EventList, TheSlotOperationsKeepTheCountsWhenAChunkIsTakenAndGivenBack) {
  // 31 events and the END fill the first chunk exactly.
  Events events;
  for (int i = 0; i < 31; ++i) events.push_back(controller(3072 + i, 0, 1, i));
  openList(events);
  takeEditorSnapshot();  // the undo copy takes chunks of its own
  const std::int16_t free = engineState().freeChunks;
  ASSERT_EQ(static_cast<int>(trackRecord(0, 0).chunkCount), 1);
  select(30);
  // The first chunk has no slot left, so the new event forces a second one. With the undo copy
  // already taken, the free count must fall by exactly 1.
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(static_cast<int>(trackRecord(0, 0).chunkCount), 2);
  EXPECT_EQ(static_cast<int>(engineState().freeChunks), free - 1);
  EXPECT_TRUE(poolOk());
  // The inserted event is current. Removing it empties the second chunk, which has to return to
  // the pool, or each insert and delete at a boundary would use up a chunk.
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(static_cast<int>(trackRecord(0, 0).chunkCount), 1);
  EXPECT_EQ(static_cast<int>(engineState().freeChunks), free);
  EXPECT_TRUE(poolOk());
}

TEST_F(EventList, TheTempoEditorInsertsAndEditsTempoEvents) {
  openSpecial(true, {});
  // Notes, filters, quantizing, step input and changing the kind mean nothing in a track of tempo
  // events, so their buttons must not be shown.
  for (int id : {CMD_INSERT_NOTE, CMD_CHANGE_EVENT, CMD_FILTER_ON, CMD_FILTER_CTR, CMD_EDITOR_QUA, CMD_STEP_INPUT})
    EXPECT_EQ(buttonsShown.count(id), 0u) << id;
  for (int id : {CMD_EDITOR_OK, CMD_EDITOR_DELETE, CMD_INSERT_OTHER}) EXPECT_EQ(buttonsShown.count(id), 1u) << id;
  EditorButtonPlace place{};
  ASSERT_TRUE(editorButtonPlace(CMD_INSERT_OTHER, place));
  EXPECT_STREQ(place.caption, "Insert Tempo");
  const Events none;
  EXPECT_EQ(special(true), none) << "an empty tempo track opens";
  // With no event to copy, the insertion gives 120 at tick 3072. The second one copies the current
  // event at the same tick and makes the copy current, so the edits below change index 1.
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(special(true), (Events{tempoEvent(3072, 120)}));
  command(CMD_INSERT_OTHER);
  EXPECT_EQ(special(true), (Events{tempoEvent(3072, 120), tempoEvent(3072, 120)}));
  // 200 is more than the 127 allowed for MIDI data bytes, but a tempo may use the full byte. The
  // cell's limits are 25 and 250, as the next two entries show.
  typeCell(DATA1, "200");
  EXPECT_EQ(special(true)[1], tempoEvent(3072, 200)) << "the whole byte";
  typeCell(DATA1, "300");
  EXPECT_EQ(special(true)[1], tempoEvent(3072, 250));
  typeCell(DATA1, "3");
  EXPECT_EQ(special(true)[1], tempoEvent(3072, 25));
  // One 4/4 bar is 768 ticks, so bar 2 starts at 3072 + 768 = 3840.
  typeCell(POSITION, "2.1.1.1");
  EXPECT_EQ(special(true), (Events{tempoEvent(3072, 120), tempoEvent(3840, 25)}));
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(special(true), (Events{tempoEvent(3072, 120)}));
  EXPECT_TRUE(poolOk());
}

// The first data cell is the numerator, the second the denominator. A bar is numerator * 768 /
// denominator ticks: 768 for 4/4, 576 for 3/4, 288 for 3/8. A later signature must stay on its bar
// line, so its tick changes whenever the bars before it change length.
TEST_F(EventList, ASignatureOfShorterBarsMovesEveryLaterSignatureEarlier) {
  openSpecial(false, {signatureEvent(3072, 4, 4), signatureEvent(3072 + 8 * 768, 3, 8), signatureEvent(3072 + 8 * 768 + 5 * 384, 2, 4)});
  EditorButtonPlace place{};
  ASSERT_TRUE(editorButtonPlace(CMD_INSERT_OTHER, place));
  EXPECT_STREQ(place.caption, "Insert Sign");
  typeCell(DATA1, "3");
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 3, 4), signatureEvent(3072 + 8 * 576, 3, 8),
                                    signatureEvent(3072 + 8 * 576 + 5 * 384, 2, 4)}))
      << "8 x 192 ticks earlier, each keeping its bar number";
  clickCell(DATA2, 1);  // the denominator steps to 8: bars of 288
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 3, 8), signatureEvent(3072 + 8 * 288, 3, 8),
                                    signatureEvent(3072 + 8 * 288 + 5 * 384, 2, 4)}));
  typeCell(DATA2, "7");  // lowered to 4
  EXPECT_EQ(special(false)[0], signatureEvent(3072, 3, 4));
  EXPECT_EQ(special(false)[1], signatureEvent(3072 + 8 * 576, 3, 8));
  EXPECT_TRUE(poolOk());
}

// With 8/4 the first bar grows from 768 to 1536 ticks and pushes the later signatures on by 768.
// The last one, 100 ticks before 0xFF000, would land 668 past it. None of the three may have moved
// after the refusal, not even those that would still fit.
TEST_F(EventList, ASignatureChangeThatWouldPassTheLastTickIsRefused) {
  openSpecial(false, {signatureEvent(3072, 4, 4), signatureEvent(3072 + 768, 4, 4), signatureEvent(0xFF000 - 100, 4, 4)});
  select(0);
  windowing.expectBox("Meassure overflow!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  typeCell(DATA1, "8");
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 4, 4), signatureEvent(3072 + 768, 4, 4),
                                    signatureEvent(0xFF000 - 100, 4, 4)}))
      << "the old values stay";
}

TEST_F(EventList, SignatureEventsMoveAndAreDeletedInWholeBarsKeepingLaterBarNumbers) {
  // 4/4 from bar 1, 3/4 from bar 3, 4/4 from bar 5.
  const Tick bar3 = 3072 + 2 * 768, bar5 = bar3 + 2 * 576;
  openSpecial(false, {signatureEvent(3072, 4, 4), signatureEvent(bar3, 3, 4), signatureEvent(bar5, 4, 4)});
  select(0);
  EXPECT_FALSE(moveCurrentEvent(768)) << "the first signature stays";
  select(1);
  // The step of 576 is one bar of the signature's own 3/4, but the signature lands one 4/4 bar
  // later, at 5376, because the added bar now counts as 4/4. Bar 5 then starts at 3072 + 3 * 768 +
  // 576 = 5952, 192 later than before.
  EXPECT_TRUE(moveCurrentEvent(576));  // one bar later: 3/4 from bar 4
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 4, 4), signatureEvent(bar3 + 768, 3, 4),
                                    signatureEvent(bar5 + 768 - 576, 4, 4)}));
  EXPECT_FALSE(moveCurrentEvent(576)) << "only one 3/4 bar is left before the next signature";
  // Going back, the step is a bar of the 4/4 that lies before the signature, 768 ticks. Both later
  // signatures return to their first ticks.
  EXPECT_TRUE(moveCurrentEvent(-768));
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 4, 4), signatureEvent(bar3, 3, 4), signatureEvent(bar5, 4, 4)}));
  // Bars 3 and 4 become 4/4 again, so the signature of bar 5 moves from two bars of 576 to two
  // bars of 768 behind bar 3.
  command(CMD_EDITOR_DELETE);  // 4/4 then lasts to bar 5 again
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 4, 4), signatureEvent(bar3 + 2 * 768, 4, 4)}));
  select(0);
  command(CMD_EDITOR_DELETE);
  EXPECT_EQ(special(false).size(), 2u) << "the first signature cannot be deleted";
  command(CMD_INSERT_OTHER);  // "Insert Sign": a copy one bar later
  EXPECT_EQ(special(false), (Events{signatureEvent(3072, 4, 4), signatureEvent(3072 + 768, 4, 4),
                                    signatureEvent(bar3 + 2 * 768, 4, 4)}));
  select(0);
  // The copy made above lies one bar behind the first signature, so there is no free bar for
  // another and the command leaves the track alone.
  command(CMD_INSERT_OTHER);  // the next lies less than two bars on
  EXPECT_EQ(special(false).size(), 3u);
  EXPECT_TRUE(poolOk());
}

}  // namespace

namespace {

// The note at 3080 goes to the grid tick 3072. The note at 3090 belongs to another key and must
// not be touched, because here the command works on the current note only.
TEST_F(EventList, QuaAndDeqQuantizeTheCurrentNoteAloneAndTakeItBack) {
  openList({noteOn(3080, 0, 60, 90), noteOn(3090, 0, 64, 90), noteOff(3170, 0, 60), noteOff(3180, 0, 64)});
  command(CMD_EDITOR_QUA);
  Events t = track();
  EXPECT_EQ(t[0].time, 3072u);
  // The pitch is compared without its top bit, so the check holds whether or not quantizing sets
  // that bit.
  EXPECT_EQ(t[0].byte0 & 0x7F, 60);
  EXPECT_EQ(t[1].time, 3090u) << "the other note stays";
  EXPECT_EQ(getData1(currentEvent), 60);
  EXPECT_EQ(getTime(currentEvent), 3072u) << "the moved note stays current";
  EXPECT_TRUE(poolOk());
  command(CMD_EDITOR_DEQ);
  t = track();
  EXPECT_EQ(t[0].time, 3080u);
  EXPECT_EQ(t[2].time, 3170u);
  EXPECT_TRUE(poolOk());
}

}  // namespace

namespace {

// In grid mode the current event is shown in one row above the notes. It uses the columns of
// listGeometry(), so the same character positions apply, only at another height.
TEST_F(EventList, TheGridsRowTakesTheSameCellEdits) {
  openGrid({noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  ASSERT_EQ(getData1(currentEvent), 60);
  const ListGeometry g = listGeometry();
  const int y = geometry().areaTop + 2;
  // The click goes straight to editorClick and not through press(), so the button state is set by
  // hand. It is lowered again before the tick, which would otherwise see a held button.
  leftDown = 1;
  editorClick(g.textLeft + DATA2 * unitW + 1, y, 1, false);
  leftDown = 0;
  tick();
  EXPECT_EQ(track()[0], noteOn(3072, 0, 60, 91));
  host.cursor = {g.textLeft + CHANNEL * unitW + 1, y};
  EXPECT_TRUE(editorDoubleClickField(host.cursor.x, y)) << "the row takes typed values";
  host.typed.push_back("3");
  editorClick(host.cursor.x, y, 0, true);
  tick();
  EXPECT_EQ(track(), (Events{noteOn(3072, 2, 60, 91), noteOff(3168, 2, 60)}));
  // The same x, but down among the notes. Waiting there for a possible second click would delay
  // each action in the grid.
  host.cursor = {g.textLeft + CHANNEL * unitW + 1, geometry().gridTop + 20};
  EXPECT_FALSE(editorDoubleClickField(host.cursor.x, host.cursor.y)) << "the notes do not wait for a double click";
  EXPECT_TRUE(poolOk());
}

}  // namespace

namespace {

// 01 and 02 stand in the event's own slot and 03 to 07 fill bytes 0 to 4 of the continuation, so
// the closing F7 falls on byte 5, where a slot keeps its kind. Reading must still count it as
// data: eight bytes come back, F7 included, and the message is reported complete.
TEST_F(EventList, AnF7OnTheLastByteOfAContinuationSlotBecomesItsKind) {
  openList({sysex(3072, {0x01, 0xF7}), controller(3080, 0, 1, 1)});
  dialogTexts = {"F0,01,02,03,04,05,06,07,F7"};
  clickCell(EVENT, 2);
  const std::vector<EventSlot> slots = rawSlots(trackRecord(0, 0).firstEvent);
  ASSERT_GE(slots.size(), 3u);
  EXPECT_EQ(slots[1].bytes[5], 0xF7) << "the closing F7 in byte 5 is the slot's kind";
  EXPECT_EQ(track(), (Events{sysex(3072, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF7}), controller(3080, 0, 1, 1)}));
  EXPECT_TRUE(poolOk());
  bool complete = false;
  EXPECT_EQ(multiSlotData(editTrackFirst, 1000, complete).size(), 8u);
  EXPECT_TRUE(complete);
}

TEST_F(EventList, TheTrackEditorCommandsOpenTheListOnTheTempoOrSignatureTrack) {
  installEditorView();
  installTrack(0, 0, {noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  EngineState& s = engineState();
  ASSERT_TRUE(openTrackEditor(CMD_SIGNATURE_TRACK_EDITOR));
  EXPECT_EQ(editorShown, 1);
  EXPECT_EQ(editorMode, EDITOR_MODE_LIST);
  EXPECT_EQ(signEditorOn, 1);
  EXPECT_EQ(tempoEditorOn, 0);
  // The flags alone would not prove that the right events are edited; the list must start at the
  // first event of the special track itself.
  EXPECT_EQ(editTrackFirst, static_cast<FarPtr>(s.signatureTrack.firstEvent));
  // The other one closes it first.
  ASSERT_TRUE(openTrackEditor(CMD_TEMPO_TRACK_EDITOR));
  EXPECT_EQ(editorShown, 1);
  EXPECT_EQ(tempoEditorOn, 1);
  EXPECT_EQ(signEditorOn, 0);
  EXPECT_EQ(editTrackFirst, static_cast<FarPtr>(s.tempoTrack.firstEvent));
  closeUpperView();
  EXPECT_EQ(tempoEditorOn, 0) << "closing clears both flags";
  // Refused while recording: no flag stays behind.
  s.recording = 1;
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  EXPECT_TRUE(openTrackEditor(CMD_TEMPO_TRACK_EDITOR));
  s.recording = 0;
  EXPECT_EQ(editorShown, 0);
  EXPECT_EQ(tempoEditorOn, 0);
  EXPECT_FALSE(openTrackEditor(3213)) << "another command";
  closeUpperView();
  // The view is registered globally, so an empty one is put back for the tests that follow.
  setEditorView(UpperView{});
}

}  // namespace

namespace {

// The undo copy of the tempo and signature track editors, and their "Process..." button.
class TrackEditorUndo : public EventList {
 protected:
  // The process function and the upper view are taken away first, while the editor underneath
  // still exists. The base classes then close the editor and release the song.
  void TearDown() override {
    setProcessTempoTrack(nullptr);
    closeUpperView();
    setEditorView(UpperView{});
    EventList::TearDown();
  }
  static std::vector<std::uint8_t> specialBytes(bool tempo) {
    const EngineState& s = engineState();
    return rawBytes(tempo ? s.tempoTrack.firstEvent : s.signatureTrack.firstEvent);
  }
  // What "Process..." runs in place of the dialog: +50 % from its OK, or its CANCEL.
  static inline int processRuns = 0;
  static inline bool processOk = true;
  // beforeChange takes the undo copy and therefore has to run before the tempos change; called
  // later, it would keep the changed track. On CANCEL it is not called at all, so an undo copy
  // from earlier is not replaced.
  static bool process(WindowHost&, void (*beforeChange)()) {
    ++processRuns;
    if (!processOk) return false;
    beforeChange();
    processTempoPercent(50);
    return true;
  }
};

TEST_F(TrackEditorUndo, UndoInTheTempoEditorGivesBackTheTempoTrackAndASecondUndoTheEdits) {
  openSpecial(true, {tempoEvent(0, 120), tempoEvent(3840, 90)});
  const std::vector<std::uint8_t> original = specialBytes(true);
  const std::int16_t chunks = engineState().tempoTrack.chunkCount;
  select(1);
  typeCell(DATA1, "60");
  typeCell(POSITION, "3.1.1.1");
  command(CMD_INSERT_OTHER);
  const Events edited{tempoEvent(0, 120), tempoEvent(4608, 60), tempoEvent(4608, 60)};
  ASSERT_EQ(special(true), edited);
  EXPECT_EQ(trackUndo().undoKind, UNDO_TEMPO_TRACK);
  EXPECT_EQ(specialBytes(true) == original, false);

  editorUndo();
  EXPECT_EQ(specialBytes(true), original) << "the tempo track's bytes as they were";
  EXPECT_EQ(static_cast<int>(engineState().tempoTrack.chunkCount), static_cast<int>(chunks));
  // Undo can give the track another first event, so the editor's own pointer has to be set again,
  // or the list would go on showing the chain that was put aside.
  EXPECT_EQ(editTrackFirst, static_cast<FarPtr>(engineState().tempoTrack.firstEvent)) << "the list shows it";
  EXPECT_TRUE(poolOk());
  // The first undo keeps the edited track as its copy, so a second one acts as a redo of the three
  // edits together.
  editorUndo();
  EXPECT_EQ(special(true), edited);
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackEditorUndo, UndoInTheSignatureEditorBringsBackTheMovedSignaturesAndTheMapInForce) {
  EngineState& s = engineState();
  const Events original{signatureEvent(3072, 4, 4), signatureEvent(3072 + 8 * 768, 3, 8)};
  openSpecial(false, original);
  s.signatureTrackOn = 1;
  // Copies only the track record, not the events: the map in force and the track then share one
  // chain. If undo exchanged the chain of the track alone, the map would still point at the edited
  // one.
  std::memcpy(&s.signatureInForce, &s.signatureTrack, sizeof(SpecialTrack));
  const std::vector<std::uint8_t> bytes = specialBytes(false);
  typeCell(DATA1, "3");
  ASSERT_EQ(special(false), (Events{signatureEvent(3072, 3, 4), signatureEvent(3072 + 8 * 576, 3, 8)}));
  editorUndo();
  EXPECT_EQ(specialBytes(false), bytes);
  EXPECT_EQ(static_cast<FarPtr>(s.signatureInForce.firstEvent), static_cast<FarPtr>(s.signatureTrack.firstEvent))
      << "the map in force is the track again";
  EXPECT_EQ(static_cast<int>(s.signatureInForce.chunkCount), static_cast<int>(s.signatureTrack.chunkCount));
  EXPECT_TRUE(poolOk());
  // The mixer never undoes a copy of the signature track.
  windowing.expectBox("Can\u00B4t undo! Make a new recording!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  undoCommand(UndoView::Mixer);
  EXPECT_EQ(specialBytes(false), bytes);
  // Puts the fixed signature back in force before the song is torn down, so that the map no longer
  // refers to the chain of this test's track.
  s.signatureTrackOn = 0;
  std::memcpy(&s.signatureInForce, &s.fixedSignature, sizeof(SpecialTrack));
}

TEST_F(TrackEditorUndo, ATrackOperationInTheTempoEditorCopiesTheTrackItChanges) {
  installEditorView();
  installTrack(0, 0, {noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  ASSERT_TRUE(openTrackEditor(CMD_TEMPO_TRACK_EDITOR));
  // Asks for a copy of a pattern track while the tempo editor is open. The open editor must not
  // decide which track is copied; the arguments do.
  keepUndoCopy(0, 0);
  EXPECT_EQ(trackUndo().undoValid, 1);
  EXPECT_EQ(trackUndo().undoKind, UNDO_PATTERN_TRACK) << "the MIDI track, not the tempo track";
  EXPECT_EQ(trackUndo().undoTrack, 0);
  EXPECT_EQ(undoTaken, 0) << "the tempo editor's own copy is still to come";
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackEditorUndo, ProcessIsShownInTheTempoEditorOnlyAndItsChangeIsUndone) {
  installEditorView();
  EngineState& s = engineState();
  installSpecialTrack(s.tempoTrack, {tempoEvent(0, 100), tempoEvent(3840, 160)});
  const std::vector<std::uint8_t> original = specialBytes(true);
  ASSERT_TRUE(openTrackEditor(CMD_TEMPO_TRACK_EDITOR));
  // The process function is not set yet, and the button depends on it. Setting it later takes
  // effect at the next opening, which is why the editor is closed and opened again.
  EXPECT_EQ(host.buttons.count(CMD_PROCESS), 0u) << "not shown while nothing runs it";
  closeUpperView();

  setProcessTempoTrack(process);
  processRuns = 0;
  ASSERT_TRUE(openTrackEditor(CMD_TEMPO_TRACK_EDITOR));
  ASSERT_EQ(host.buttons.count(CMD_PROCESS), 1u);
  EXPECT_EQ(host.buttons[CMD_PROCESS].caption, "Process...");
  EXPECT_EQ(host.buttons.count(CMD_CHANGE_EVENT), 0u) << "it takes the place of Change Event";
  // CANCEL: nothing changes and no copy is taken.
  processOk = false;
  // CANCEL still counts as a handled command, hence the 1. That the function ran but no copy was
  // taken shows that the copy hangs on beforeChange and not on the button.
  EXPECT_EQ(editorView().command(CMD_PROCESS), 1);
  EXPECT_EQ(processRuns, 1);
  EXPECT_EQ(undoTaken, 0);
  processOk = true;
  EXPECT_EQ(editorView().command(CMD_PROCESS), 1);
  tick();
  // 50 % more gives 150 for 100 and 240 for 160.
  EXPECT_EQ(special(true), (Events{tempoEvent(0, 150), tempoEvent(3840, 240)}));
  EXPECT_EQ(undoTaken, 1) << "the copy is taken before the change";
  editorUndo();
  EXPECT_EQ(specialBytes(true), original);
  EXPECT_TRUE(poolOk());

  ASSERT_TRUE(openTrackEditor(CMD_SIGNATURE_TRACK_EDITOR));
  EXPECT_EQ(host.buttons.count(CMD_PROCESS), 0u) << "not in the signature editor";
  // Here 0 means that the command is not taken. The final count of 2 confirms that the function
  // ran for the cancelled and the accepted call and for nothing else.
  EXPECT_EQ(editorView().command(CMD_PROCESS), 0);
  closeUpperView();
  installTrack(0, 0, {noteOn(3072, 0, 60, 90), noteOff(3168, 0, 60)});
  ASSERT_TRUE(openEditorView(EDITOR_MODE_LIST));
  EXPECT_EQ(host.buttons.count(CMD_PROCESS), 0u) << "nor in the event list of a MIDI track";
  EXPECT_EQ(processRuns, 2);
}

}  // namespace
