// The mixer against the whole engine on the loopback backend and the manual clock, drawn into
// the recording context of the fake window: every control's mouse rule, what each sends on the
// port's device and when (the engine's next housekeeping pass), snapshots, following what the
// engine plays, and the snapshots through a song file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "editors/define_mixer_control.h"
#include "editors/mixer.h"
#include "files/song_file.h"
#include "model/mixer_snapshots.h"
#include "model/name_tables.h"
#include "platform/windowing/file_dialogs.h"
#include "processing/track_undo.h"
#include "resources/virtual_keys.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/scripted_windowing.h"
#include "tests/views/fake_window.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/value_fields.h"

// g++ 12 warns falsely about overlapping copies in string concatenations at -O2 (a known bug).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

// The fake window with the keys a test holds, a pointer that follows a path while the left
// button is held (one point per pump, released after the last), and a pop-up menu that records
// where it opened.
class MixerHost : public FakeHost {
 public:
  // Holds the keys other than the left button. That one is answered from path, so putting
  // KEY_LBUTTON in here has no effect.
  std::set<std::uint16_t> keys;
  std::vector<DrawPoint> path;
  std::size_t at = 0;
  std::string popupMenu;
  DrawPoint popupAt{};

  bool keyDown(std::uint16_t key) override {
    // Down while a point remains after the current one. With three points it reads as held at the
    // first and second and as released at the third. A path of one point, or an empty one, reads
    // as released from the start, which makes a press without movement. Adding 1 to at, rather
    // than taking 1 from the size, keeps an empty path from wrapping around.
    if (key == KEY_LBUTTON) return at + 1 < path.size();
    return keys.count(key) != 0;
  }
  // Without a path the pointer rests at the base class's cursor, which click sets. With one, the
  // index is limited to the last point.
  DrawPoint cursorPos() override { return path.empty() ? cursor : path[std::min(at, path.size() - 1)]; }
  // Moves to the next point and stops at the last, so a loop that pumps input while the button is
  // held comes to an end.
  void pumpInput() override {
    ++pumps;
    if (at + 1 < path.size()) ++at;
  }
  // Returns 0 as if nothing was chosen. A test that wants a choice makes it itself by calling
  // mixerSetProgram.
  int trackPopupMenu(std::string_view name, int x, int y) override {
    popupMenu = name;
    popupAt = {x, y};
    return 0;
  }
};

// What the next entries are answered with. It stays set until another willType or TearDown, so one
// text can serve several double clicks.
std::function<bool(char*, std::size_t)> typed;
// Stands in for the entry box. It returns false, with the text left as it was, when no answer has
// been prepared.
bool runTypedEntry(const Rect&, char* text, std::size_t capacity) {
  return typed ? typed(text, capacity) : false;
}
// Keeps the pointer and not a copy of the text, so the text must live until the entry runs. String
// literals do.
void willType(const char* text) {
  typed = [text](char* buffer, std::size_t capacity) {
    std::strncpy(buffer, text, capacity - 1);
    return true;
  };
}

constexpr int FADER_CC = 0xB0;

// Puts the mixer between two things a test controls: the fake window, which supplies keys, pointer
// and clock and records the drawing, and the playback fixture, whose engine runs as the test
// advances time. A typical test gives values, clicks or drags, and checks valueOf for what the
// mixer now holds. It then calls mixerTimer where a change waits for the button's release, runs
// nextPass so that the engine flushes, and compares bytes with the exact messages expected.
// clearSent separates one round from the next.
class MixerTest : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    // An undo copy an earlier test of this program kept lies in a pool that is gone.
    trackUndo().undoValid = 0;
    trackUndo().undoRecord.hasData = 0;
    setWindowHost(&host);
    setCurrentDc(&host.dc);
    host.dc.setTextAlign(TextAlign::Right);
    setEntryBoxRunner(runTypedEntry);
    computeUnits({16, 7, 0}, 0);  // unitW 8, unitH 16
    resetMouseState();
    // On port A every channel but index 9 (channel 10) uses the General MIDI sounds, on port B
    // none does. This decides whether a click on a program cell opens the menu or steps the
    // number.
    for (int ch = 0; ch < 16; ++ch) {
      generalMidiFlags[0][ch] = ch == 9 ? 0 : 1;
      generalMidiFlags[1][ch] = 0;
    }
    resetMixer();
    resetMixerView();
    // The clicks and rectOf look up their rectangles in this tree, so it has to be built before a
    // test body runs.
    buildMixerFields();
    // Empties the record of sent messages, so that a test's first comparison sees just what the
    // test itself caused.
    clearSent();
  }
  // The host and its drawing context are members of this fixture, so the global pointers to them
  // are withdrawn before they are destroyed. Clearing typed keeps one test's answer from reaching
  // the next.
  void TearDown() override {
    typed = nullptr;
    setEntryBoxRunner(nullptr);
    setCurrentDc(nullptr);
    setWindowHost(nullptr);
    PlaybackFixture::TearDown();
  }

  static MixerPort& portRecord(int port) { return engineState().mixer[port]; }
  static std::int16_t valueOf(int port, int param, int ch) { return portRecord(port).param[param].mixSecond[ch]; }
  // Sets the value the mixer shows and the one counted as current together, leaving mixPending
  // alone. A value given this way is therefore not sent by itself, and the later comparisons of
  // bytes hold just what the mouse changed.
  static void give(int port, int param, int ch, int v) {
    MixerParam& p = portRecord(port).param[param];
    p.mixSecond[ch] = p.mixCurrent[ch] = static_cast<std::int16_t>(v);
  }

  // An unknown id fails the test but does not stop it: the caller goes on with an empty rectangle.
  static Rect rectOf(int id) {
    Rect r{};
    EXPECT_TRUE(findFieldRect(mixerFields(), id, r)) << id;
    return r;
  }
  static DrawPoint centreOf(int id) {
    const Rect r = rectOf(id);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Code 1 is the left button and 2 the right. The emptied path makes the button read as already
  // released, so the press does not turn into a drag. The keys are let go afterwards and do not
  // leak into the next action.
  void click(int id, int code = 1, std::set<std::uint16_t> keys = {}) {
    host.keys = std::move(keys);
    host.path.clear();
    const DrawPoint p = centreOf(id);
    host.cursor = p;
    mixerMouse(p.x, p.y, code, false);
    host.keys.clear();
  }
  // A double click is passed with code 0 and the flag set, which is how the typed entries are
  // started.
  void doubleClick(int id) {
    const DrawPoint p = centreOf(id);
    mixerMouse(p.x, p.y, 0, true);
  }
  // A press at the path's first point, moved along it with the left button held.
  void drag(std::vector<DrawPoint> path, std::set<std::uint16_t> keys = {}) {
    // The whole drag runs inside the one mixerMouse call below, which has to pump the input to get
    // from point to point. That is why the path can be dropped as soon as it returns.
    host.keys = std::move(keys);
    host.path = std::move(path);
    host.at = 0;
    mixerMouse(host.path[0].x, host.path[0].y, 1, false);
    host.keys.clear();
    host.path.clear();
  }
  // A point on channel ch's fader whose height means `target`.
  static DrawPoint faderPoint(int ch, int target) {
    // Inverts the fader's rule by trying heights from the bottom up. With unitH 16 a value is the
    // distance x 64 / 48, rounded down, so 100 lies 75 pixels above the lowest point and 127 is
    // reached at 96. A pixel is worth 4/3, so values such as 3, 7 or 99 have no pixel and end in
    // the failure below; choose targets that do not leave 3 when divided by 4, or 127.
    const Rect r = rectOf(MIXER_FADER_IDS + ch);
    const int lowest = r.bottom - unitH / 2;
    for (int y = lowest; y >= r.top - unitH; --y)
      if (std::clamp((lowest - y) * 64 / (3 * unitH), 0, 127) == target) return {(r.left + r.right) / 2, y};
    ADD_FAILURE() << "no point for " << target;
    return {};
  }
  // Long enough for one housekeeping pass of the engine (every eleventh 2-ms step).
  void nextPass() { advance(24); }

  std::vector<std::string> textsDrawn() const {
    std::vector<std::string> texts;
    for (const std::string& line : host.dc.log)
      if (line.rfind("text ", 0) == 0 || line.rfind("centred ", 0) == 0) texts.push_back(line);
    return texts;
  }
  // Searches everything logged since the log was last cleared, so clear it before the drawing in
  // question. Texts are logged in quotes: looking for '1' with its quotes does not match '12'.
  bool drew(const std::string& piece) const {
    return std::any_of(host.dc.log.begin(), host.dc.log.end(),
                       [&](const std::string& line) { return line.find(piece) != std::string::npos; });
  }

  MixerHost host;
};

// ---- Faders ----------------------------------------------------------------------------------

TEST_F(MixerTest, AGroupedFaderPushedToTheTopAndBackKeepsItsDistanceOfTwenty) {
  MixerPort& a = portRecord(PORT_A);
  give(PORT_A, MIX_VOLUME, 0, 120);
  give(PORT_A, MIX_VOLUME, 1, 100);
  give(PORT_A, MIX_VOLUME, 2, 90);  // not grouped: stays
  a.group[0] = a.group[1] = 1;

  // Channel 2 rises by 27, from 100 to 127. Channel 1 would reach 120 + 27 = 147, so it stops at
  // 127 and the 20 too many go to its groupOverflow. The last point, at the window's top, adds
  // nothing more.
  drag({faderPoint(1, 100), faderPoint(1, 110), faderPoint(1, 127), {faderPoint(1, 127).x, 0}});
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 1), 127);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 127);
  // The unary plus hands the macro a plain number instead of a reference to the field.
  EXPECT_EQ(+a.groupOverflow[0], 20) << "the excess is kept";
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 2), 90);
  EXPECT_TRUE(bytes(PORT_A).empty()) << "nothing leaves before the engine's next pass";
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB0, 7, 127}, {0xB1, 7, 127}}))
      << "the flush sends the values the drag ended with, channel by channel";

  clearSent();
  // Down by 30, from 127 to 97. The kept excess is used up first: 127 + 20 - 30 = 117, which
  // restores the distance of 20 and leaves an overflow of 0.
  drag({faderPoint(1, 127), faderPoint(1, 110), faderPoint(1, 97)});
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 1), 97);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 117);
  EXPECT_EQ(+a.groupOverflow[0], 0);
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB0, 7, 117}, {0xB1, 7, 97}}));
}

TEST_F(MixerTest, ShiftMovesOnlyTheDraggedFaderAndAltMovesAllSixteen) {
  MixerPort& a = portRecord(PORT_A);
  for (int ch = 0; ch < 16; ++ch) give(PORT_A, MIX_VOLUME, ch, 60 + ch);
  a.group[0] = a.group[1] = 1;
  drag({faderPoint(0, 60), faderPoint(0, 70)}, {KEY_SHIFT});
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 70);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 1), 61) << "Shift leaves the group behind";
  // The drag goes down by 5, from 70 to 65, and every other channel follows from 60 + ch to 55 +
  // ch, whether grouped or not. Channel 2 counts from 61, as the Shift drag left it.
  drag({faderPoint(0, 70), faderPoint(0, 65)}, {KEY_ALT});
  for (int ch = 1; ch < 16; ++ch) EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, ch), 55 + ch) << ch;
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 65);
}

TEST_F(MixerTest, CtrlSetsAPanKnobOrReverbTo64AndAFaderTo100) {
  give(PORT_A, MIX_PAN, 2, 10);
  give(PORT_A, MIX_REVERB, 2, 5);
  give(PORT_A, MIX_VOLUME, 2, 50);

  // A path of one point is a press without movement, so the 64 comes from Ctrl alone.
  drag({centreOf(MIXER_PAN_IDS + 2)}, {KEY_CONTROL});
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 2), 64);
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB2, 10, 64}})) << "pan is sent at once";

  clearSent();
  click(MIXER_REVERB_IDS + 2, 1, {KEY_CONTROL});
  EXPECT_EQ(valueOf(PORT_A, MIX_REVERB, 2), 64);
  // The argument tells the mixer whether a mouse button is down. With 1 the reverb change is held
  // back, and the call with 0 further down lets the next pass send it. Pan and volume need no such
  // call.
  mixerTimer(1);
  nextPass();
  EXPECT_TRUE(bytes(PORT_A).empty()) << "a reverb change waits while a button is down";
  mixerTimer(0);
  nextPass();
  // Controller 91 on channel index 2: the status byte is 0xB0 plus the index.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB2, 91, 64}}));

  clearSent();
  drag({faderPoint(2, 50)}, {KEY_CONTROL});
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 2), 100);
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB2, 7, 100}}));
}

TEST_F(MixerTest, APanDragMovesByTheMouseAndStaysWithin0To127) {
  give(PORT_A, MIX_PAN, 0, 64);
  const DrawPoint c = centreOf(MIXER_PAN_IDS);
  // Right and up both add, left and down take away: 64 + 5 = 69, then 72, then 69 again.
  drag({c, {c.x + 5, c.y}, {c.x + 5, c.y - 3}, {c.x + 2, c.y - 3}});
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 0), 64 + 5 + 3 - 3);
  // The drag starts from the value held, not from where the pointer is: 69 + 200 is limited to
  // 127, and the next one, 127 - 305, to 0.
  drag({c, {c.x + 200, c.y}});
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 0), 127);
  drag({c, {c.x - 300, c.y + 5}});
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 0), 0);
  nextPass();
  // No pass ran between the three drags, so they leave a single message with the last value.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB0, 10, 0}}));
}

TEST_F(MixerTest, AHeldClickSendsOnlyTheFinalValue) {
  // Three clicks step chorus from 0 to 3. The two passes in between find the button down and send
  // nothing, so the device does not hear 1 or 2.
  click(MIXER_CHORUS_IDS + 1);
  mixerTimer(1);
  nextPass();
  click(MIXER_CHORUS_IDS + 1);
  mixerTimer(1);
  click(MIXER_CHORUS_IDS + 1);
  mixerTimer(1);
  nextPass();
  EXPECT_TRUE(bytes(PORT_A).empty());
  mixerTimer(0);
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB1, 93, 3}}));
  EXPECT_EQ(+portRecord(PORT_A).param[MIX_CHORUS].mixCurrent[1], 3);
}

// ---- Solo, mute, group ----------------------------------------------------------------------

TEST_F(MixerTest, SoloOn3Then5LeavesOnly5AndCtrlClickOn3SolosBoth) {
  MixerPort& a = portRecord(PORT_A);
  // Lists the soloed channels as numbered on screen, from 1, while the field ids count from 0:
  // MIXER_SOLO_IDS + 2 is channel 3.
  auto soloed = [&] {
    std::vector<int> channels;
    for (int ch = 0; ch < 16; ++ch)
      if (a.chanSolo[ch] != 0) channels.push_back(ch + 1);
    return channels;
  };
  // Solo changes go through program because they wait until the engine has released the sounding
  // notes, which the check of reqAllNotesOff at the end confirms.
  program([&] { click(MIXER_SOLO_IDS + 2); });
  EXPECT_EQ(soloed(), std::vector<int>{3});
  EXPECT_EQ(+a.anySolo, 1);
  program([&] { click(MIXER_SOLO_IDS + 4); });
  EXPECT_EQ(soloed(), std::vector<int>{5});
  program([&] { click(MIXER_SOLO_IDS + 2, 1, {KEY_CONTROL}); });
  EXPECT_EQ(soloed(), (std::vector<int>{3, 5}));
  program([&] { click(MIXER_SOLO_IDS + 6, 2); });
  EXPECT_EQ(soloed(), (std::vector<int>{3, 5, 7})) << "the right button adds too";
  // A plain click replaces the set only when its channel is not soloed yet. Here channel 5 is, so
  // it drops out and 3 and 7 stay.
  program([&] { click(MIXER_SOLO_IDS + 4); });
  EXPECT_EQ(soloed(), (std::vector<int>{3, 7})) << "a soloed channel clicked leaves the set";
  program([&] {
    click(MIXER_SOLO_IDS + 2, 2);
    click(MIXER_SOLO_IDS + 6, 2);
  });
  // anySolo has to fall back to 0 together with the last solo.
  EXPECT_EQ(soloed(), std::vector<int>{});
  EXPECT_EQ(+a.anySolo, 0);
  EXPECT_EQ(+engineState().reqAllNotesOff, 0) << "every change waited for the notes to be released";
}

TEST_F(MixerTest, AMutedChannelAndOneLeftOutOfASoloDoNotSound) {
  // Three tracks on channel indices 0 to 2 start a note at the same tick, so the channels of the
  // note-ons sent show who sounds.
  for (int t = 0; t < 3; ++t) installTrack(0, t, {noteOn(3072, t, 60 + t, 100), noteOff(3100, t, 60 + t)});
  program([&] { click(MIXER_MUTE_IDS + 1); });
  EXPECT_EQ(+portRecord(PORT_A).chanMute[1], 1);
  // Grouping channel 6 is there as a contrast: it is set without program.
  click(MIXER_GROUP_IDS + 5);
  EXPECT_EQ(+portRecord(PORT_A).group[5], 1);
  playFrom(3072);
  advance(300);
  std::vector<int> channels;
  for (const Bytes& m : bytes(PORT_A))
    if ((m.status & 0xF0) == 0x90) channels.push_back(m.status & 0x0F);
  EXPECT_EQ(channels, (std::vector<int>{0, 2}));

  program([&] { click(MIXER_SOLO_IDS + 2); });
  // Goes back to the notes' tick for a second hearing. The record is cleared after that, so that
  // messages from the solo change or the move are not counted.
  program([] { locate(3072); });
  clearSent();
  playFrom(3072);
  advance(300);
  channels.clear();
  for (const Bytes& m : bytes(PORT_A))
    if ((m.status & 0xF0) == 0x90) channels.push_back(m.status & 0x0F);
  EXPECT_EQ(channels, std::vector<int>{2});
}

// ---- Bank, program, port, snapshot --------------------------------------------------------

TEST_F(MixerTest, ABankOf300IsSentAsMsb2Lsb44AndTheChannelsProgram) {
  generalMidiFlags[0][0] = 0;
  give(PORT_A, MIX_PROGRAM, 0, 12);
  willType("300");
  doubleClick(MIXER_BANK_IDS);
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 0), 300);
  // The typed bank waits for a timer call with no button down before a pass sends it.
  mixerTimer(0);
  nextPass();
  // 300 = 2 x 128 + 44, sent as controllers 0 and 32. The program follows because a MIDI device
  // applies a bank select with the next program change. That message has one data byte, hence the
  // 0 in the third place.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB0, 0, 2}, {0xB0, 32, 44}, {0xC0, 12, 0}}));

  // Shift steps by 128 either way, within 0..16383.
  click(MIXER_BANK_IDS, 1, {KEY_SHIFT});
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 0), 428);
  // Three steps down from 428: 300, 172, 44.
  click(MIXER_BANK_IDS, 2, {KEY_SHIFT});
  click(MIXER_BANK_IDS, 2, {KEY_SHIFT});
  click(MIXER_BANK_IDS, 2, {KEY_SHIFT});
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 0), 44);
  willType("20000");
  doubleClick(MIXER_BANK_IDS);
  // 16383 = 127 x 128 + 127, the largest number two 7-bit halves can hold.
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 0), 16383);
}

TEST_F(MixerTest, AGeneralMidiChannelChoosesItsProgramFromTheMenuAndShowsItsName) {
  click(MIXER_PROGRAM_IDS + 3);
  EXPECT_EQ(host.popupMenu, "GM_MENU");
  const Rect cell = rectOf(MIXER_PROGRAM_IDS + 3);
  EXPECT_EQ(host.popupAt.x, cell.left);
  EXPECT_EQ(host.popupAt.y, cell.bottom);
  EXPECT_FALSE(isMixerDoubleClickField(centreOf(MIXER_PROGRAM_IDS + 3).x, centreOf(MIXER_PROGRAM_IDS + 3).y));
  host.dc.log.clear();
  // The call names no channel: it applies to the one whose program cell was clicked last, here
  // index 3.
  mixerSetProgram(24);  // command 125 of the pop-up
  EXPECT_EQ(valueOf(PORT_A, MIX_PROGRAM, 3), 24);
  EXPECT_TRUE(drew(std::string("'") + std::string(programName(24)).substr(0, 13) + "'"));
  mixerTimer(0);
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xC3, 24, 0}}));

  // Channel 10 does not use the sound set: its number is stepped and typed.
  clearSent();
  // Emptied so that the check below shows that this click opened no menu.
  host.popupMenu.clear();
  host.dc.log.clear();
  click(MIXER_PROGRAM_IDS + 9);
  EXPECT_TRUE(host.popupMenu.empty());
  EXPECT_EQ(valueOf(PORT_A, MIX_PROGRAM, 9), 1);
  EXPECT_TRUE(drew("'1'"));
  willType("200");
  doubleClick(MIXER_PROGRAM_IDS + 9);
  EXPECT_EQ(valueOf(PORT_A, MIX_PROGRAM, 9), 127);
  mixerTimer(0);
  nextPass();
  // The step to 1 had no timer call or pass of its own, so the device gets just the 127 that the
  // typed 200 was limited to.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xC9, 127, 0}}));
}

TEST_F(MixerTest, ThePortIsSteppedOrTypedAsALetter) {
  click(MIXER_PORT_ID);
  EXPECT_EQ(mixerPort, 1);
  click(MIXER_PORT_ID);
  EXPECT_EQ(mixerPort, 1) << "limited to B";
  willType("a");
  doubleClick(MIXER_PORT_ID);
  EXPECT_EQ(mixerPort, 0);
  // A letter beyond B is refused and the port stays, unlike a number too large for its field,
  // which is limited.
  willType("C");
  doubleClick(MIXER_PORT_ID);
  EXPECT_EQ(mixerPort, 0);
  willType("B");
  doubleClick(MIXER_PORT_ID);
  EXPECT_EQ(mixerPort, 1);
  // The three changes are the first click to B, the typed a and the typed B. The second click and
  // the C change nothing.
  EXPECT_TRUE(std::count(host.log.begin(), host.log.end(), "invalidate " + rectText(mixerFields()->rect) + " erase") >= 3)
      << "each change of port repaints the mixer";
}

TEST_F(MixerTest, TypingThreeIntoTheSnapshotFieldSelectsSnapshotThree) {
  willType("3");
  doubleClick(MIXER_SNAPSHOT_ID);
  // The field shows 1 to 4, while snapshotIndex counts from 0.
  EXPECT_EQ(snapshotIndex, 2);
  host.dc.log.clear();
  PanelField* f = hitTestField(mixerFields(), centreOf(MIXER_SNAPSHOT_ID).x, centreOf(MIXER_SNAPSHOT_ID).y);
  ASSERT_NE(f, nullptr);
  drawField(*f);
  EXPECT_TRUE(drew("' 3'"));
  willType("9");
  doubleClick(MIXER_SNAPSHOT_ID);
  EXPECT_EQ(snapshotIndex, 3) << "limited to 4";
  // Text that is not a number leaves the selection where it was.
  willType("x");
  doubleClick(MIXER_SNAPSHOT_ID);
  EXPECT_EQ(snapshotIndex, 3);
  click(MIXER_SNAPSHOT_ID, 2);
  EXPECT_EQ(snapshotIndex, 2);
}

TEST_F(MixerTest, RecallAfterStoreOnTheOtherPortCopiesTheValuesIntoThePortShown) {
  // Each kind of value gets its own channel and a number of its own, so a mix-up of parameters or
  // channels in storing or recalling would show.
  MixerPort& a = portRecord(PORT_A);
  give(PORT_A, MIX_VOLUME, 0, 90);
  give(PORT_A, MIX_PAN, 1, 30);
  give(PORT_A, MIX_REVERB, 2, 40);
  give(PORT_A, MIX_CHORUS, 3, 50);
  give(PORT_A, MIX_PROGRAM, 4, 7);
  give(PORT_A, MIX_BANK, 5, 300);
  a.group[6] = 1;
  a.groupOverflow[6] = 12;
  a.chanMute[7] = 1;
  a.chanSolo[8] = 1;
  // Set by hand because chanSolo is written directly here, past the click that would keep the two
  // in step.
  a.anySolo = 1;
  willType("2");
  doubleClick(MIXER_SNAPSHOT_ID);
  // Stores port A, the port shown, in snapshot 2. After the switch to B the recall takes the same
  // snapshot into port B.
  EXPECT_EQ(mixerCommand(MIXER_CMD_STORE), 1);
  click(MIXER_PORT_ID);
  ASSERT_EQ(mixerPort, 1);
  program([] { EXPECT_EQ(mixerCommand(MIXER_CMD_RECALL), 1); });

  const MixerPort& b = portRecord(PORT_B);
  for (int param = MIX_VOLUME; param <= MIX_BANK; ++param)
    for (int ch = 0; ch < 16; ++ch) {
      EXPECT_EQ(b.param[param].mixSecond[ch], a.param[param].mixSecond[ch]) << param << " " << ch;
      EXPECT_EQ(b.param[param].mixCurrent[ch], a.param[param].mixSecond[ch]) << param << " " << ch;
    }
  EXPECT_EQ(+b.group[6], 1);
  EXPECT_EQ(+b.groupOverflow[6], 12);
  EXPECT_EQ(+b.chanMute[7], 1);
  EXPECT_EQ(+b.chanSolo[8], 1);
  EXPECT_EQ(+b.anySolo, 1);
  EXPECT_EQ(+engineState().reqAllNotesOff, 0);

  nextPass();
  // Storing and switching ports send nothing to port A.
  EXPECT_TRUE(bytes(PORT_A).empty());
  const std::vector<Bytes> sentB = bytes(PORT_B);
  // A bank takes two messages, so a channel has seven and channel ch starts at ch x 7.
  ASSERT_EQ(sentB.size(), 16u * 7) << "bank, its program, volume, pan, reverb, chorus on every channel";
  // Channel index 5 was given just its bank, 300. The rest are the values after a reset: program
  // 0, volume 100, pan 64, reverb and chorus 0.
  EXPECT_EQ(std::vector<Bytes>(sentB.begin() + 5 * 7, sentB.begin() + 6 * 7),
            (std::vector<Bytes>{{0xB5, 0, 2}, {0xB5, 32, 44}, {0xC5, 0, 0}, {0xB5, 7, 100}, {0xB5, 10, 64},
                                {0xB5, 91, 0}, {0xB5, 93, 0}}));
  EXPECT_EQ(sentB[4 * 7 + 2], (Bytes{0xC4, 7, 0})) << "the program goes with the bank";
  EXPECT_EQ(sentB[3], (Bytes{0xB0, 7, 90}));
}

// ---- Following the engine ---------------------------------------------------------------------

TEST_F(MixerTest, TheMixerFollowsWhatTheSongSendsAndLightsPlayingChannels) {
  // The bank arrives as two controllers, 1 x 128 + 3 = 131. Pan is not sent by the song and so
  // keeps its 64.
  installTrack(0, 0,
               {controller(3072, 0, 7, 50), programChange(3072, 0, 10), controller(3072, 0, 91, 33),
                controller(3072, 0, 0, 1), controller(3072, 0, 32, 3), noteOn(3080, 0, 60, 90), noteOff(3090, 0, 60)});
  playFrom(3072);
  advance(100);
  host.dc.log.clear();
  // The light is timed by the window's clock, which the test sets: lit at 1000, it has not changed
  // at 1200 and is out at 1251, past the 250 ms.
  host.now = 1000;
  mixerTimer(0);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 50);
  EXPECT_EQ(valueOf(PORT_A, MIX_PROGRAM, 0), 10);
  EXPECT_EQ(valueOf(PORT_A, MIX_REVERB, 0), 33);
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 0), 131);
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 0), 64);
  EXPECT_TRUE(drew("brush 100")) << "the playing channel's fader cap is yellow";
  EXPECT_TRUE(drew(std::string("'") + programName(10) + "'"));
  host.dc.log.clear();
  host.now = 1200;
  mixerTimer(0);
  EXPECT_FALSE(drew("brush 100")) << "lit for a quarter second";
  host.now = 1251;
  mixerTimer(0);
  EXPECT_TRUE(drew("brush 103")) << "then dark green again";
}

TEST_F(MixerTest, TheFaderFollowsAndSendsTheControllerDefinedForIt) {
  EXPECT_EQ(faderControlText(11), " Expression ");
  EXPECT_EQ(faderControlText(86), " Control 86 ");
  FakeDialog dialog;
  // The press at 60, 15 lies inside this rectangle, as does the dialog's cursor, so the steps go
  // to the fader's controller.
  dialog.items = {{FADER_CONTROL_ITEM, {50, 10, 150, 26}}};
  dialog.cursor = {60, 15};
  DefineMixerControl procedure(host);
  procedure.onInit(dialog);
  EXPECT_TRUE(dialog.timerRunning);
  procedure.onMouse(dialog, MouseMessage::LeftDown, 60, 15);
  for (int i = 0; i < 4; ++i) {
    // The steps come from the timer calls, with the clock moved on by 200 ms before each. Four of
    // them lead from 7 to 11.
    host.now += 200;
    procedure.onTimer(dialog, DIALOG_TIMER_ID);
  }
  EXPECT_EQ(+engineState().ccVolume, 11) << "four steps from 7, each applied at once";
  procedure.onMouse(dialog, MouseMessage::LeftUp, 60, 15);
  procedure.onCommand(dialog, DIALOG_OK);
  EXPECT_FALSE(dialog.timerRunning);
  EXPECT_EQ(dialog.log.back(), "end 1");

  host.dc.log.clear();
  drawFieldTree(mixerFields());
  EXPECT_TRUE(drew("'Exp'")) << "the fader row is labelled by the controller";
  give(PORT_A, MIX_VOLUME, 4, 60);
  drag({faderPoint(4, 60), faderPoint(4, 80)});
  nextPass();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB4, 11, 80}}));
}

// ---- Snapshots in the song ------------------------------------------------------------------

TEST_F(MixerTest, SnapshotsSurviveSaveAndLoadByteForByteAndClearSongResetsTheMixer) {
  ScriptedWindowing windowing;
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/vlm_mixer_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/MIX.SNG";
  // Four different snapshots, each stored from the port records.
  for (int s = 0; s < 4; ++s) {
    for (int param = MIX_VOLUME; param <= MIX_BANK; ++param)
      for (int ch = 0; ch < 16; ++ch) give(PORT_A, param, ch, (s * 31 + param * 17 + ch) % (param == MIX_BANK ? 16384 : 128));
    // Close to the bank's upper limit, so both bytes of the stored value matter.
    give(PORT_A, MIX_BANK, 15, 16383 - s);
    for (int ch = 0; ch < 16; ++ch) {
      portRecord(PORT_A).group[ch] = static_cast<std::int16_t>((ch + s) % 2);
      // Runs from -67 (channel index 0 in the fourth snapshot) to 56, so negative values go
      // through the file too.
      portRecord(PORT_A).groupOverflow[ch] = static_cast<std::int16_t>(ch * 8 - 64 - s);
    }
    storeSnapshot(PORT_A, s);
  }
  std::int16_t kept[4][161];
  std::memcpy(kept, songSettings().mixerSnapshots, sizeof kept);

  windowing.expectSaveDialog(path);
  ASSERT_EQ(saveSong(), 1);
  // Puts the snapshots back to a new song's values, so that what is found after loading must have
  // come from the file.
  clearSong();
  const SongSettings fresh;
  EXPECT_EQ(std::memcmp(songSettings().mixerSnapshots, fresh.mixerSnapshots, sizeof kept), 0);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 3), 100);
  EXPECT_EQ(+portRecord(PORT_A).param[MIX_BANK].mixPending[15], -1);
  EXPECT_EQ(+portRecord(PORT_A).group[1], 0);

  // No open dialog is scripted: the load takes its path from here.
  filePath = path;
  ASSERT_EQ(loadSong(1), 1);
  EXPECT_EQ(std::memcmp(songSettings().mixerSnapshots, kept, sizeof kept), 0);

  // The file holds them as 161 little-endian values each, behind the mixer section's tag.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> file(200000);
  // Cuts the buffer to the bytes actually read, so the search does not run into the zeros behind
  // them.
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  const std::uint8_t tag[] = {0x64, 0xD2, 0x0C, 0x40};
  const auto at = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(at, file.end());
  std::vector<std::uint8_t> expected;
  for (const auto& snap : kept)
    for (std::int16_t v : snap) {
      expected.push_back(static_cast<std::uint8_t>(v & 0xFF));
      expected.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
  // 4 snapshots x 161 values x 2 bytes = 1288, starting right behind the four bytes of the tag.
  EXPECT_EQ(std::vector<std::uint8_t>(at + 4, at + 4 + 1288), expected);

  // Recalled after the load, snapshot 4 is what was stored.
  snapshotIndex = 3;
  program([] { mixerCommand(MIXER_CMD_RECALL); });
  // The fourth snapshot, index 3, was stored with 16383 - 3 and 0 x 8 - 64 - 3.
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 15), 16380);
  EXPECT_EQ(+portRecord(PORT_A).groupOverflow[0], -67);
  // The file goes first, since rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(dir);
}

TEST_F(MixerTest, ASnapshotFromADamagedFileIsLimitedToTheValuesRanges) {
  // Written straight into the settings, past storeSnapshot, as a load could leave them. A
  // parameter's sixteen channels lie side by side, so a value is found at SNAP_PARAMS + 16 x
  // parameter + channel.
  std::int16_t* snap = songSettings().mixerSnapshots[0];
  snap[SNAP_PARAMS + 16 * MIX_VOLUME] = 500;
  snap[SNAP_PARAMS + 16 * MIX_PAN + 1] = -1;
  snap[SNAP_PARAMS + 16 * MIX_BANK + 2] = 30000;
  snap[SNAP_OVERFLOW + 3] = -300;
  snap[SNAP_MUTE + 4] = 7;
  recallSnapshot(PORT_A, 0);
  EXPECT_EQ(valueOf(PORT_A, MIX_VOLUME, 0), 127);
  EXPECT_EQ(valueOf(PORT_A, MIX_PAN, 1), 0);
  // -1 in mixPending marks a value with nothing to send. An unlimited -1 from the file would be
  // mistaken for that mark.
  EXPECT_EQ(+portRecord(PORT_A).param[MIX_PAN].mixPending[1], 0) << "never taken for 'nothing pending'";
  EXPECT_EQ(valueOf(PORT_A, MIX_BANK, 2), 16383);
  EXPECT_EQ(+portRecord(PORT_A).groupOverflow[3], -127);
  EXPECT_EQ(+portRecord(PORT_A).chanMute[4], 1);
}

// ---- Drawing ----------------------------------------------------------------------------------

TEST_F(MixerTest, TheMixerDrawsItsRowsKnobsAndFadersFromTheValues) {
  give(PORT_A, MIX_PAN, 0, 64);
  give(PORT_A, MIX_VOLUME, 0, 127);
  give(PORT_A, MIX_VOLUME, 1, 0);
  portRecord(PORT_A).chanMute[2] = 1;
  portRecord(PORT_A).chanSolo[3] = 1;
  portRecord(PORT_A).group[4] = 1;
  host.dc.log.clear();
  drawFieldTree(mixerFields());
  for (const char* label : {"'Pan'", "'Rev'", "'Chor'", "'Vol'", "'Solo'", "'Mute'", "'Grp'", "'Bank'", "'Prg'", "'Port'", "'Snapshot'"})
    EXPECT_TRUE(drew(label)) << label;
  // Pan 64 points straight up: from the knob's centre to its top edge.
  const Rect knob = rectOf(MIXER_PAN_IDS);
  const int cx = (knob.left + knob.right) / 2, cy = (knob.top + knob.bottom) / 2;
  // The pointer's length is half the knob's width, and for 64 the line does not lean to either
  // side.
  EXPECT_TRUE(drew("polyline " + std::to_string(cx) + "," + std::to_string(cy) + " " + std::to_string(cx) + "," +
                   std::to_string(cy - (knob.right - knob.left) / 2)));
  // The knob's top edge: top + line x (127 - volume) x 6 / 128 + line / 4.
  const Rect f0 = rectOf(MIXER_FADER_IDS), f1 = rectOf(MIXER_FADER_IDS + 1);
  EXPECT_TRUE(drew("," + std::to_string(f0.top + 4) + "," ));
  // Volume 0 gives 16 x 127 x 6 / 128 = 95, rounded down, plus 4: the cap sits 99 pixels below the
  // field's top, against 4 for volume 127.
  EXPECT_TRUE(drew("," + std::to_string(f1.top + 16 * 127 * 6 / 128 + 4) + ","));
  EXPECT_TRUE(drew("brush 102")) << "a red mute square";
  EXPECT_TRUE(drew("brush 100")) << "a yellow solo square";
  EXPECT_TRUE(drew("colour " + std::to_string(rgb(0, 128, 64)))) << "a grouped channel's number is green";
  // Program names are cut to 13 characters in the cell, so the expected text is cut the same way.
  EXPECT_TRUE(drew(std::string("'") + std::string(programName(0)).substr(0, 13) + "'"));
  EXPECT_TRUE(drew("' A'"));
}

}  // namespace
