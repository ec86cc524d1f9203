// The transport panel's handlers over song memory and a stand-in engine timer: winding by bars,
// the digit steps of the counters, typed positions and locators, drop in, cycle / punch / solo,
// MIDI thru, song mode, the tempo and signature fields and their switches, and the chase table.
#include <gtest/gtest.h>

#include <string>

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "model/event_slot.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"
#include "tests/support/chain_builder.h"
#include "tests/views/main_window_fixture.h"
#include "views/chase.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/main_routing.h"
#include "views/mouse_input.h"
#include "views/push_buttons.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"

namespace {

// Drives the main window's transport handlers with simulated clicks, double clicks and push button
// commands, then reads the outcome back from the shared engine state, the pending locate variables
// and the song settings. Click points are worked out from the field rectangles, so the tests
// follow the layout instead of fixed coordinates. Each test starts stopped at tick 3072, which the
// counters show as bar 1. Within a test most steps build on the value the step before left behind,
// so they cannot be reordered or dropped without recomputing the expected numbers.
class Transport : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    EngineState& e = engineState();
    e.stopped = 1;
    // A 4/4 bar is 768 ticks, so 3072 is the end of a four-bar lead-in and the right locator at
    // 6144 lies four bars after the left one.
    e.tickPos = 3072;
    e.leftLocator = 3072;
    e.rightLocator = 6144;
  }
  // A click as the poll dispatches it: the code stays in buttonState for the handler.
  void click(int x, int y, int code) {
    buttonState = static_cast<std::int16_t>(code);
    dispatchClick(x, y, code);
  }
  // Clicks the middle of a field. Code 1 is the left button, 2 the right and 3 both together.
  void clickField(int id, int code) {
    const DrawPoint p = centre(id);
    click(p.x, p.y, code);
  }
  // x of a digit zone of a position counter, `units` unitW left of its right edge.
  int zone(int id, double units) const { return mainFieldRect(id).right - static_cast<int>(units * unitW); }
  // The tests never name this member; what counts is its lifetime. As a fixture member it is built
  // before SetUp runs and destroyed only after the test has been torn down.
  RequestServer engine;
};

// Winding goes to bar lines, not by a fixed distance: from 3100 one bar forward is 3840 and one
// bar back is 3072, the start of the bar the position is in. Code 3 winds ten bars, so 3840 + 10 *
// 768 = 11520.
TEST_F(Transport, WindingByBarsIn44And34) {
  EngineState& e = engineState();
  setSignatureMap({{3072, 4, 4}});
  struct Row {
    Tick from;
    int direction, code;
    bool running;
    Tick to;
  } rows[] = {
      {3100, 1, 1, false, 3840}, {3840, 1, 1, false, 4608}, {3840, 1, 3, false, 11520},
      {3100, -1, 1, false, 3072}, {3100, -1, 1, true, 2304},  // running: one bar more back
      {3072, -1, 3, false, 0},     // ten bars back stop at 0
      {0xFF000 - 10, 1, 1, false, 0xFF000},
  };
  for (const Row& r : rows) {
    e.stopped = r.running ? 0 : 1;
    // While the engine runs, the wind starts from the pending locate and writes its result there
    // again. tickPos stays at 3072 meanwhile, so a handler that wrote the wrong one of the two
    // would show up.
    if (r.running) {
      pendingLocate = r.from;
      pendingLocateSet = 1;
    } else {
      e.tickPos = r.from;
    }
    const Tick got = windBars(r.direction, r.code);
    EXPECT_EQ(got, r.to) << r.from << " dir " << r.direction << " code " << r.code;
    if (r.running) {
      EXPECT_EQ(pendingLocate, r.to);
      EXPECT_EQ(e.tickPos, 3072) << "a wind while running waits for the poll";
    } else {
      EXPECT_EQ(e.tickPos, r.to);
      EXPECT_EQ(lastLocate, r.to);
    }
    // The check in the running row compares tickPos with 3072, so no row may leave its own target
    // behind.
    e.tickPos = 3072;
  }
  e.stopped = 1;
  // The running row left a pending locate set; it is cleared so that the 3/4 checks depend on
  // tickPos alone.
  pendingLocateSet = 0;
  setSignatureMap({{3072, 3, 4}});
  e.tickPos = 3072;
  // A 3/4 bar is 3 * 192 = 576 ticks, and the signature that starts at 3072 also counts for the
  // bars before it: 3072 - 576 = 2496.
  EXPECT_EQ(windBars(-1, 1), 2496) << "one bar of 3/4 into the lead-in";
  e.tickPos = 3072;
  EXPECT_EQ(windBars(1, 1), 3072 + 576);
}

// Each dispatched click winds one bar, and the field stays drawn as pressed until transportTick
// sees no button down. The handler does not need a release between two clicks, which is how
// holding the button repeats.
TEST_F(Transport, TheWindButtonsRepeatAndShowPressedWhileHeld) {
  EngineState& e = engineState();
  clickField(FIELD_FORWARD, 1);
  EXPECT_EQ(e.tickPos, 3072 + 768);
  EXPECT_EQ(mainField(FIELD_FORWARD).state, 1);
  EXPECT_EQ(forwardHeld, 1);
  clickField(FIELD_FORWARD, 1);  // held: the poll sends it again after the repeat delay
  EXPECT_EQ(e.tickPos, 3072 + 2 * 768);
  transportTick(1);
  EXPECT_EQ(mainField(FIELD_FORWARD).state, 1) << "still held";
  transportTick(0);
  EXPECT_EQ(mainField(FIELD_FORWARD).state, 0) << "released";
  EXPECT_EQ(forwardHeld, 0);
  // The right button winds a single bar as well: from 4608 back to 3840.
  clickField(FIELD_REWIND, 2);
  EXPECT_EQ(e.tickPos, 3072 + 768);
  EXPECT_EQ(mainField(FIELD_REWIND).state, 1);
}

// The horizontal place of the click picks the step: 1 tick, 48 for the sub-division, 192 for the
// beat, or a whole bar. The left button adds and the right one subtracts.
TEST_F(Transport, CounterDigitsStepTicksStepsBeatsAndBars) {
  EngineState& e = engineState();
  setSignatureMap({{3072, 4, 4}});
  const int y = centre(FIELD_SONG_POSITION).y;
  click(zone(FIELD_SONG_POSITION, 1), y, 1);
  EXPECT_EQ(e.tickPos, 3073) << "the tick digits, left button";
  // Code 3 carries no direction of its own; it takes that of the last single button. After the
  // left click it adds ten steps, 3073 + 10 = 3083.
  click(zone(FIELD_SONG_POSITION, 1), y, 3);
  EXPECT_EQ(e.tickPos, 3083) << "both buttons after a left click: ten ticks";
  click(zone(FIELD_SONG_POSITION, 4), y, 2);
  EXPECT_EQ(e.tickPos, 3083 - 48) << "the sub-division digits";
  click(zone(FIELD_SONG_POSITION, 7), y, 1);
  EXPECT_EQ(e.tickPos, 3083 - 48 + 192) << "the beat digits";
  e.tickPos = 3072;
  // The 3/4 signature lasts exactly one bar, up to 3648, where 4/4 takes over. Stepping back from
  // there must use 576 ticks; the 768 of the signature in force at 3648 would end at 2880.
  setSignatureMap({{3072, 3, 4}, {3072 + 576, 4, 4}});
  click(zone(FIELD_SONG_POSITION, 11), y, 1);
  EXPECT_EQ(e.tickPos, 3072 + 576) << "the bar digits in 3/4";
  click(zone(FIELD_SONG_POSITION, 11), y, 2);
  EXPECT_EQ(e.tickPos, 3072) << "back from a signature change: a bar of the signature before it";
  EXPECT_EQ(lastLocate, 3072);
  // Simple Bardisplay: the tick zone is six units wide, no sub-division zone.
  preferences().simpleBarDisplay = true;
  // Five units from the edge must still step by one tick here, although four units gave the
  // 48-tick step in the full display.
  click(zone(FIELD_SONG_POSITION, 5), y, 1);
  EXPECT_EQ(e.tickPos, 3073);
  click(zone(FIELD_SONG_POSITION, 8), y, 1);
  EXPECT_EQ(e.tickPos, 3073 + 192);
}

// Typed fields count from 1, and parts left out count as the first: "2.3" is bar 2, beat 3, so
// 3072 + 768 + 2 * 192 = 4224. Zeros end at 3072, the lowest value.
TEST_F(Transport, PositionsTypedIntoTheCountersAndTheirLimits) {
  EngineState& e = engineState();
  struct Row {
    int field;
    const char* typed;
    Tick expected;
  } rows[] = {
      {FIELD_LEFT_LOCATOR, "0.0.0.0", 3072},
      {FIELD_LEFT_LOCATOR, "3.1", 3072 + 2 * 768},
      {FIELD_RIGHT_LOCATOR, "9999", 0xFED00},  // above the locators' limit
      {FIELD_RIGHT_LOCATOR, "5.x", 0xFED00},   // no value: unchanged
      {FIELD_SONG_POSITION, "2.3", 3072 + 768 + 384},
      {FIELD_SONG_POSITION, "9999", 0xFF000},
  };
  for (const Row& r : rows) {
    host.typed = {r.typed};
    const DrawPoint p = centre(r.field);
    dispatchDoubleClick(p.x, p.y);
    const Tick value = r.field == FIELD_LEFT_LOCATOR    ? e.leftLocator
                       : r.field == FIELD_RIGHT_LOCATOR ? e.rightLocator
                                                        : e.tickPos;
    EXPECT_EQ(value, r.expected) << r.typed;
  }
  // The box lies over the field, its bottom raised and its right edge moved out by one pixel,
  // at most 14 characters, showing the value as the counter does.
  ASSERT_FALSE(host.entryRuns.empty());
  const FakeHost::EntryRun& run = host.entryRuns.front();
  const Rect left = mainFieldRect(FIELD_LEFT_LOCATOR);
  EXPECT_EQ(rectText(run.over), rectText({left.left, left.top, static_cast<std::int16_t>(left.right + 1),
                                          static_cast<std::int16_t>(left.bottom - 1)}));
  EXPECT_EQ(run.maxChars, 14);
  EXPECT_EQ(run.shown, "1  1  1  1");
  EXPECT_EQ(leftLocatorChanged, 1);
  // Double clicks switched off: the counters take no entry.
  preferences().allowDoubleClicks = false;
  // An answer is kept ready, so if a box did open the locator would move to bar 7. It has to keep
  // the 4608 that "3.1" gave it.
  host.typed = {"7"};
  const DrawPoint p = centre(FIELD_LEFT_LOCATOR);
  dispatchDoubleClick(p.x, p.y);
  EXPECT_EQ(e.leftLocator, 3072 + 2 * 768);
}

TEST_F(Transport, ASongPositionEnteredWhileRunningGoesToThePoll) {
  EngineState& e = engineState();
  // Static, so that the lambda can write it without a capture.
  static Tick handed = 0;
  setTransportLinks({[](Tick p) { handed = p; }, nullptr});
  e.stopped = 0;
  e.tickPos = 5000;
  host.typed = {"3"};
  const DrawPoint p = centre(FIELD_SONG_POSITION);
  dispatchDoubleClick(p.x, p.y);
  // The entry for bar 3 is 4608, well apart from 5000, so a direct write to tickPos could not go
  // unnoticed.
  EXPECT_EQ(e.tickPos, 5000) << "the running engine's position is not written";
  EXPECT_EQ(pendingLocate, 3072 + 2 * 768);
  EXPECT_EQ(pendingLocateSet, 1);
  EXPECT_EQ(handed, 3072 + 2 * 768);
  e.stopped = 1;
  // The links outlast the test body, so they are emptied to keep later tests from calling this
  // lambda.
  setTransportLinks({});
}

// Dropping in while stopped only leaves the recording pending; recordingActive stays 0. The
// track's mute is saved before it is overwritten, and the drop out restores that saved value.
TEST_F(Transport, DropInWhileStoppedArmsTheRecordingAndShiftMutesTheTrack) {
  EngineState& e = engineState();
  e.currentTrack = 4;
  e.currentPattern = 0;
  host.shiftDown = true;
  clickField(FIELD_DROP, 1);
  EXPECT_EQ(e.recordPending, 1);
  EXPECT_EQ(e.recordingActive, 0);
  EXPECT_EQ(e.recording, 1);
  EXPECT_EQ(e.clickRecording, 1);
  EXPECT_EQ(mainField(FIELD_DROP).state, 1) << "the drop button shows pressed";
  EXPECT_EQ(mainField(FIELD_RECORD).state, 1);
  EXPECT_EQ(e.dropIn, 1);
  EXPECT_EQ(e.dropInPos, 3072);
  EXPECT_EQ(e.recTrack, 4);
  EXPECT_EQ(e.recTrackMuteSaved, 0);
  EXPECT_EQ(trackRecord(0, 4).mute, 1) << "a replacing drop-in silences the old track";
  host.shiftDown = false;
  clickField(FIELD_DROP, 1);  // drop out: taken over (nothing was recorded)
  EXPECT_EQ(e.recordPending, 0);
  EXPECT_EQ(e.recording, 0);
  EXPECT_EQ(mainField(FIELD_DROP).state, 0);
  EXPECT_EQ(trackRecord(0, 4).mute, 0) << "the take-over gives the track its mute back";
}

// Switching one mode on clears the other's flag and releases its button, so flag and button are
// checked together. A refused command must leave both as they were.
TEST_F(Transport, CycleAndPunchExcludeEachOtherAndRefuseWhileRecording) {
  EngineState& e = engineState();
  EXPECT_TRUE(pushButtonCommand(CMD_CYCLE));
  EXPECT_EQ(e.cycle, 1);
  EXPECT_TRUE(host.buttons[CMD_CYCLE].pushed);
  EXPECT_TRUE(pushButtonCommand(CMD_PUNCH));
  EXPECT_EQ(e.punch, 1);
  EXPECT_EQ(e.cycle, 0) << "Punch turns Cycle off";
  EXPECT_FALSE(host.buttons[CMD_CYCLE].pushed);
  EXPECT_TRUE(host.buttons[CMD_PUNCH].pushed);
  EXPECT_TRUE(pushButtonCommand(CMD_CYCLE));
  EXPECT_EQ(e.punch, 0) << "and the reverse";
  EXPECT_FALSE(host.buttons[CMD_PUNCH].pushed);
  e.recording = 1;
  // The expected box is registered before the command, because the handler asks for its answer
  // while it runs.
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  pushButtonCommand(CMD_CYCLE);
  // Cycle was on before the refused command, so a toggle that slipped through would read 0 here.
  EXPECT_EQ(e.cycle, 1);
  EXPECT_TRUE(host.buttons[CMD_CYCLE].pushed);
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  clickField(FIELD_SONG_MODE, 1);
  EXPECT_EQ(e.songMode, 0);
  e.recording = 0;
  e.internalRecPort = 1;
  // The same text comes with a Stop icon from the Punch button but with an Exclamation icon from
  // the MIDI thru field below.
  windowing.expectBox("Can't do this while\nInternal Record is actived!", BoxIcon::Stop, BoxButtons::Ok,
                      BoxAnswer::Ok);
  pushButtonCommand(CMD_PUNCH);
  EXPECT_EQ(e.punch, 0);
  windowing.expectBox("Can't do this while\nInternal Record is actived!", BoxIcon::Exclamation, BoxButtons::Ok,
                      BoxAnswer::Ok);
  const std::uint8_t thru = e.midiThru;
  clickField(FIELD_MIDI_THRU, 1);
  EXPECT_EQ(e.midiThru, thru);
  e.internalRecPort = 0;
}

// Solo works through the play enable tables of the two layers: one entry of the 24 in the edited
// layer stays 1 and the other layer is all 0.
TEST_F(Transport, SoloLeavesTheCurrentTrackOfTheEditedLayer) {
  EngineState& e = engineState();
  e.currentTrack = 5;
  EXPECT_TRUE(pushButtonCommand(CMD_SOLO));
  EXPECT_EQ(soloOn, 1);
  EXPECT_TRUE(host.buttons[CMD_SOLO].pushed);
  for (int t = 0; t < 24; ++t) {
    EXPECT_EQ(e.playEnableMain[t], t == 5 ? 1 : 0) << t;
    EXPECT_EQ(e.playEnableParallel[t], 0) << t;
  }
  e.currentTrack = 7;
  // Changing currentTrack or editParallel does not touch the tables by itself; they follow only
  // once applySoloEnables has run again.
  applySoloEnables();
  EXPECT_EQ(e.playEnableMain[5], 0);
  EXPECT_EQ(e.playEnableMain[7], 1);
  e.editParallel = 1;
  applySoloEnables();
  EXPECT_EQ(e.playEnableMain[7], 0);
  EXPECT_EQ(e.playEnableParallel[7], 1);
  e.editParallel = 0;
  EXPECT_TRUE(pushButtonCommand(CMD_SOLO));
  // The flags are 0 or 1, so a sum of 2 means the track is enabled in both layers again.
  for (int t = 0; t < 24; ++t) EXPECT_EQ(e.playEnableMain[t] + e.playEnableParallel[t], 2) << t;
}

// MIDI thru toggles on either button, while song mode ignores the right one. Entering song mode
// with the parallel pattern current moves editing to the parallel layer, and leaving it moves
// editing back.
TEST_F(Transport, MidiThruAndSongModeToggle) {
  EngineState& e = engineState();
  e.midiThru = 1;
  clickField(FIELD_MIDI_THRU, 2);
  EXPECT_EQ(e.midiThru, 0);
  EXPECT_EQ(e.thruActivity, 255);
  clickField(FIELD_MIDI_THRU, 1);
  EXPECT_EQ(e.midiThru, 1);
  e.currentPattern = PARALLEL_PATTERN;
  clickField(FIELD_SONG_MODE, 2);
  EXPECT_EQ(e.songMode, 0) << "song mode reacts to the left button only";
  clickField(FIELD_SONG_MODE, 1);
  EXPECT_EQ(e.songMode, 1);
  EXPECT_EQ(e.editParallel, 1) << "into song mode with pattern 16 current";
  EXPECT_EQ(mainField(FIELD_SONG_MODE).state, 1);
  clickField(FIELD_SONG_MODE, 1);
  EXPECT_EQ(e.songMode, 0);
  EXPECT_EQ(e.editParallel, 0);
  e.currentPattern = 0;
}

// The tempo is kept in hundredths of a BPM, so 12000 is 120.00. The digit clicked gives a step of
// 1, 10 or 100, and both buttons make it ten times as large: 12100 + 10 * 100 = 13100.
TEST_F(Transport, TempoStepsByDigitAndTypedEntriesAreLimited) {
  const Rect r = mainFieldRect(FIELD_TEMPO);
  const int y = centre(FIELD_TEMPO).y;
  // Half a unit inside the right edge, so the offsets below land within a digit and not on the
  // border between two.
  const int e = r.right - unitW / 2;
  click(e - 2, y, 1);
  EXPECT_EQ(songSettings().songTempo, 12001) << "the second decimal";
  songSettings().songTempo = 12000;
  click(e - 4 * unitW, y, 1);
  EXPECT_EQ(songSettings().songTempo, 12100) << "the whole BPM digits";
  click(e - 4 * unitW, y, 3);
  EXPECT_EQ(songSettings().songTempo, 13100) << "both buttons after that";
  click(e - 2 * unitW, y, 2);
  EXPECT_EQ(songSettings().songTempo, 13090) << "the first decimal";
  EXPECT_EQ(engineState().tickStep, tickStepForFixedTempo(13090)) << "the engine follows";
  struct Row {
    const char* typed;
    int expected;
  } rows[] = {{"123.45", 12345}, {"-200", 100}, {"400", 32500}, {"+5", 32500}, {"1x", 32500}, {"96", 9600}};
  for (const Row& row : rows) {
    host.typed = {row.typed};
    const DrawPoint p = centre(FIELD_TEMPO);
    dispatchDoubleClick(p.x, p.y);
    EXPECT_EQ(songSettings().songTempo, row.expected) << row.typed;
  }
  EXPECT_EQ(host.entryRuns.back().maxChars, 7);
  // The tempo track in force: the field refuses; under external sync it does nothing at all.
  engineState().tempoTrackOn = 1;
  windowing.expectBox("The Tempo Track is active!\nChange value in the Tempo Editor.", BoxIcon::Exclamation,
                      BoxButtons::Ok, BoxAnswer::Ok);
  click(e - 2, y, 1);
  EXPECT_EQ(songSettings().songTempo, 9600);
  engineState().tempoTrackOn = 0;
  engineState().extSync = 1;
  click(e - 2, y, 1);
  // The command still reports that it was handled, although it changes nothing.
  EXPECT_TRUE(pushButtonCommand(CMD_TEMPO_TRACK));
  EXPECT_EQ(songSettings().songTempo, 9600);
  EXPECT_EQ(engineState().tempoTrackOn, 0) << "Tempo T does nothing under external sync";
  engineState().extSync = 0;
  EXPECT_TRUE(pushButtonCommand(CMD_TEMPO_TRACK));
  EXPECT_EQ(engineState().tempoTrackOn, 1);
  EXPECT_TRUE(host.buttons[CMD_TEMPO_TRACK].pushed);
}

// The first data byte of the signature event is the numerator and the second the denominator. Both
// fields share one entry box and write to the same event.
TEST_F(Transport, SignatureAndGrooveFields) {
  EngineState& e = engineState();
  const FarPtr fixed = e.fixedSignature.firstEvent;
  ASSERT_NE(fixed, 0u);
  // Makes the fixed signature the one in force, as it is when the signature track is off.
  e.signatureInForce = e.fixedSignature;
  host.typed = {"7/8"};
  const DrawPoint num = centre(FIELD_NUMERATOR);
  dispatchDoubleClick(num.x, num.y);
  EXPECT_EQ(getData1(fixed), 7);
  EXPECT_EQ(getData2(fixed), 8);
  EXPECT_STREQ(positionHeader(), "\tBar\t 8\t16\tTck");
  const Rect over = host.entryRuns.back().over;
  EXPECT_EQ(over.left, mainFieldRect(FIELD_NUMERATOR).left);
  EXPECT_EQ(over.right, mainFieldRect(FIELD_DENOMINATOR).right) << "the box spans both fields";
  EXPECT_EQ(host.entryRuns.back().maxChars, 5);
  // The denominator moves between powers of two.
  setData2(fixed, 4);
  // Each row is button code, denominator before, denominator after. Left doubles it and right
  // halves it, stopping at 16 and at 2.
  const int steps[][3] = {{1, 4, 8}, {1, 8, 16}, {1, 16, 16}, {2, 4, 2}, {2, 2, 2}};
  for (const auto& s : steps) {
    setData2(fixed, static_cast<std::uint8_t>(s[1]));
    clickField(FIELD_DENOMINATOR, s[0]);
    EXPECT_EQ(getData2(fixed), s[2]) << s[1] << " code " << s[0];
  }
  clickField(FIELD_NUMERATOR, 1);
  EXPECT_EQ(getData1(fixed), 8);
  // The groove: an entry of 10 gives 8 (96 ticks); "increase" on 16 shows 24 next.
  host.typed = {"10"};
  const DrawPoint groove = centre(FIELD_GROOVE);
  dispatchDoubleClick(groove.x, groove.y);
  EXPECT_EQ(songSettings().editNoteLength, 96);
  songSettings().editNoteLength = 48;
  clickField(FIELD_GROOVE, 1);
  EXPECT_EQ(songSettings().editNoteLength, 32) << "16 shown becomes 24";
  // The length is 768 divided by the value shown, so raising the groove shortens it: 24 ticks is
  // 32 and 16 ticks is 48, where it stops. The right button goes the other way up to 192 ticks,
  // shown as 4.
  const int sequence[] = {24, 16, 16};
  for (int expected : sequence) {
    clickField(FIELD_GROOVE, 1);
    EXPECT_EQ(songSettings().editNoteLength, expected);
  }
  for (int expected : {24, 32, 48, 64, 96, 128, 192, 192}) {
    clickField(FIELD_GROOVE, 2);
    EXPECT_EQ(songSettings().editNoteLength, expected);
  }
  // "Sign T" on: the fixed signature refuses edits.
  EXPECT_TRUE(pushButtonCommand(CMD_SIGNATURE_TRACK));
  EXPECT_EQ(e.signatureTrackOn, 1);
  EXPECT_EQ(FarPtr{e.signatureInForce.firstEvent}, FarPtr{e.signatureTrack.firstEvent});
  windowing.expectBox("The Time Signature Track is active!\nChange value in the Time Signature Editor.",
                      BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  clickField(FIELD_NUMERATOR, 1);
  EXPECT_EQ(getData1(fixed), 8);
  // Switching the track off puts the fixed signature's own event back in force, with the edits
  // made above still in it.
  EXPECT_TRUE(pushButtonCommand(CMD_SIGNATURE_TRACK));
  EXPECT_EQ(FarPtr{e.signatureInForce.firstEvent}, fixed);
}

// The table holds one record for each port, channel and kind of event, filled from all tracks that
// play. Where two tracks meet on one channel the later event wins, whichever track it is in: 90 at
// 3300 beats 50 at 3200.
TEST_F(Transport, ChaseKeepsTheLatestEventBeforeThePosition) {
  EngineState& e = engineState();
  e.songMode = 0;
  e.currentPattern = 0;
  // Track 1: volume 50 at 3200; track 2: volume 90 at 3300, both on port A channel 3.
  installTrack(0, 0, {controller(3000, 3, 11, 5), controller(3200, 3, 7, 50)});  // 3000: in the lead-in
  installTrack(0, 1, {controller(3300, 3, 7, 90), shortEvent(0xD3, 3310, 40), controller(3320, 3, 64, 127),
                      programChange(3400, 3, 12)});
  trackRecord(0, 0).channel = 16;  // OFF: the events keep their own channel
  trackRecord(0, 1).channel = 16;
  // Track 3 plays on channel 5 whatever its events carry; track 4 is muted; a pitch wheel.
  installTrack(0, 2, {controller(3200, 0, 10, 20), shortEvent(0xE0, 3250, 0, 70)});
  trackRecord(0, 2).channel = 5;
  installTrack(0, 3, {controller(3200, 3, 7, 10)});
  trackRecord(0, 3).mute = 1;
  computeChase(3400, 0, 0);
  const ChaseRecord volume = e.chase[0][3][CHASE_VOLUME];  // a copy: the records are packed
  EXPECT_EQ(std::int32_t{volume.position}, 3300 + entryStart(0));
  EXPECT_EQ(volume.status, 0xB3);
  EXPECT_EQ(volume.value, 90);
  // A position of -1 marks an empty record. The program change sits at 3400, the very position
  // being chased.
  EXPECT_EQ(std::int32_t{e.chase[0][3][CHASE_PROGRAM].position}, -1) << "an event exactly at the position is not chased";
  const ChaseRecord pan = e.chase[0][5][CHASE_PAN];
  const ChaseRecord wheel = e.chase[0][5][CHASE_PITCH_WHEEL];
  EXPECT_EQ(pan.value, 20);
  EXPECT_EQ(pan.status, 0xB5);
  EXPECT_EQ(wheel.value, 70);
  EXPECT_EQ(wheel.status, 0xE5);
  EXPECT_EQ(e.chaseRequest, 1);
  // Counts the filled records of the whole table: volume on channel 3, pan and pitch wheel on
  // channel 5.
  int chased = 0;
  for (auto& port : e.chase)
    for (auto& channel : port)
      for (const ChaseRecord& r : channel) chased += r.position >= 0;
  EXPECT_EQ(chased, 3) << "no pressure, no controller 64, nothing from the muted track or the lead-in";
  // Before tick 3072 nothing is chased in pattern mode; with nothing to chase the request stays.
  e.chaseRequest = 0;
  // Tick 3100 lies between the lead-in event at 3000 and the first real ones at 3200, so nothing
  // qualifies. The three records of the previous call must be gone, and the request is raised
  // although the table is empty.
  computeChase(3100, 0, 0);
  chased = 0;
  for (auto& port : e.chase)
    for (auto& channel : port)
      for (const ChaseRecord& r : channel) chased += r.position >= 0;
  EXPECT_EQ(chased, 0);
  EXPECT_EQ(e.chaseRequest, 1);
  // Covers exactly the four tracks installed above; another installTrack needs this bound raised
  // too.
  for (int t = 0; t < 4; ++t) releaseTestTrack(0, t);
}

}  // namespace
