// Process Tempo Track's scaling and ramp against values computed by hand, internal recording
// switched on and off with its effects on the engine, the Internal Recording dialog and its
// refusals, and the note pad kept with the song byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/internal_recording_dialog.h"
#include "dialogs/note_pad.h"
#include "dialogs/process_tempo_track.h"
#include "engine/byte_ring.h"
#include "engine/output.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "model/position_format.h"
#include "model/song_structure.h"
#include "platform/windowing/file_dialogs.h"
#include "processing/internal_recording.h"
#include "processing/part_locators.h"
#include "processing/tempo_processing.h"
#include "tests/dialogs/dialog_fixture.h"

namespace {

// ---- Tempo processing ----------------------------------------------------------------------

class TempoProcessingTest : public DialogFixture {
 protected:
  // The tempo track becomes these events (time, tempo).
  void tempoTrack(const std::vector<std::pair<int, int>>& events) {
    SpecialTrack& t = engineState().tempoTrack;
    // The old chain is given back before the track's pointers are overwritten, since they are the
    // way to reach it.
    releaseSpecialTrack(t);
    std::vector<ChainEvent> chain;
    for (const auto& [time, tempo] : events) chain.push_back(tempoEvent(static_cast<std::uint32_t>(time), tempo));
    const BuiltChain built = buildChain(chain);
    // The cursor moves along with the start; left alone it would still point into the released
    // chain.
    t.firstEvent = t.cursor = built.first;
    t.chunkCount = static_cast<std::int16_t>(built.chunks);
  }
  // Walks the track's chain up to its end mark and collects byte 0, the tempo, of the events of
  // kind 0xF1. The result is in chain order, so the tests can compare it by index.
  static std::vector<int> tempos() {
    std::vector<int> out;
    for (FarPtr e = engineState().tempoTrack.firstEvent; !isChainEnd(e); e = nextEvent(e))
      if (getKind(e) == 0xF1) out.push_back(getByte0(e));
    return out;
  }
};

TEST_F(TempoProcessingTest, ThePercentageIsLimitedByTheHighestAndLowestTempoAndScalesEveryEvent) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> events;
    int min, max;
    int percent;
    std::vector<int> after;
  };
  // Divisions drop the fraction towards 0, which keeps both limits inside 25 to 250: -79.17
  // becomes -79 and gives 26. In "one below 25", 20 + 10% = 22 is lifted to 25, while 100 becomes
  // 110. In "slow", (250 - 25) x 100 / 25 = 900, and 25 + 225 = 250. With a tempo of 0 even a
  // scaling by 0% lifts that event to 25.
  const Case cases[] = {
      // (250 - 200) x 100 / 200 = 25; (25 - 100) x 100 / 100 = -75.
      {"100 and 200", {{0, 100}, {3072, 200}}, -75, 25, 25, {125, 250}},
      {"100 and 200 down", {{0, 100}, {3072, 200}}, -75, 25, -75, {25, 50}},
      // 130 x 100 / 120 = 108; -95 x 100 / 120 = -79; 120 - 120 x 79 / 100 = 120 - 94 = 26.
      {"only 120", {{0, 120}}, -79, 108, -79, {26}},
      // A tempo below 25 only lets the scaling raise tempos (and the limit lifts it to 25).
      {"one below 25", {{0, 20}, {768, 100}}, 0, 150, 10, {25, 110}},
      {"a tempo of 0", {{0, 0}, {768, 250}}, 0, 0, 0, {25, 250}},
      // The highest starts at 25: a track of slow tempos can be made up to ten times faster.
      {"slow", {{0, 25}}, 0, 900, 900, {250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tempoTrack(c.events);
    // Taken before the scaling, which changes the tempos that the limits are computed from.
    const TempoPercentLimits limits = tempoPercentLimits();
    EXPECT_EQ(limits.min, c.min);
    EXPECT_EQ(limits.max, c.max);
    processTempoPercent(c.percent);
    EXPECT_EQ(tempos(), c.after);
  }
}

TEST_F(TempoProcessingTest, ARampSetsTheTempoEventsBetweenThePartLocatorsOnly) {
  std::vector<std::pair<int, int>> everyQuarter;
  // 19 events a quarter apart: index 0 lies before the range, 1 to 16 inside it, and 17 and 18
  // from its right end on.
  for (int t = 2880; t <= 6336; t += 192) everyQuarter.push_back({t, 90});
  // Expected by hand: g = (6144 - 3072) x 1000 / 20 = 153600; tempo = 100 + (t - 3072) x 1000 / g.
  std::vector<int> rising;
  std::vector<int> falling;
  std::vector<int> flat;
  for (const auto& [t, tempo] : everyQuarter) {
    // The left end belongs to the range and the right end does not, so the event at 6144 keeps 90.
    const bool inside = t >= 3072 && t < 6144;
    rising.push_back(inside ? 100 + (t - 3072) * 1000 / 153600 : tempo);
    // The negative divisor makes the tempo fall. At 5952, 2880 x 1000 / -153600 = -18.75 is cut to
    // -18, giving 102; the end tempo itself is not reached inside the range.
    falling.push_back(inside ? 120 + (t - 3072) * 1000 / -153600 : tempo);
    flat.push_back(inside ? 140 : tempo);
  }
  tempoTrack(everyQuarter);
  processTempoRamp(100, 120, 3072, 6144);
  const std::vector<int> got = tempos();
  EXPECT_EQ(got, rising);
  ASSERT_EQ(got.size(), everyQuarter.size());
  EXPECT_EQ(got[1], 100) << "the event at 3072";
  EXPECT_EQ(got[1 + 8], 110) << "the event at 3072 + 1536";
  EXPECT_EQ(got[1 + 15], 118) << "the last one, at 3072 + 2880";
  EXPECT_EQ(got[1 + 16], 90) << "the event at 6144 keeps its tempo";
  EXPECT_EQ(got[0], 90) << "and the one before 3072";

  // Each ramp overwrites the tempos, so the track is built anew to start from 90 everywhere.
  tempoTrack(everyQuarter);
  processTempoRamp(120, 100, 3072, 6144);
  EXPECT_EQ(tempos(), falling);
  EXPECT_EQ(tempos()[1], 120);
  EXPECT_EQ(tempos()[16], 102) << "approaching 100 towards the right locator";

  tempoTrack(everyQuarter);
  // The formula divides by the difference of the two tempos, which is 0 here, so this case can't
  // go through it.
  processTempoRamp(140, 140, 3072, 6144);
  EXPECT_EQ(tempos(), flat) << "equal tempos: each event in the range takes that tempo";

  tempoTrack(everyQuarter);
  // An empty range and a reversed one, both with tempos that would be visible had they been
  // applied.
  processTempoRamp(100, 120, 6144, 6144);
  processTempoRamp(100, 120, 6144, 3072);
  EXPECT_EQ(tempos(), std::vector<int>(everyQuarter.size(), 90)) << "left >= right changes nothing";
}

// Adds the dialog to the tempo track helpers. The ramp's tempos and the part locators are globals
// that the fields edit directly, so they get known values before the dialog is opened.
class ProcessTempoTrackTest : public TempoProcessingTest {
 protected:
  void SetUp() override {
    TempoProcessingTest::SetUp();
    resetPartLocators();
    rampStartTempo = 100;
    rampEndTempo = 120;
    // The order gives the rows, 20 pixels apart, at which the paint checks look for the five
    // values.
    for (int id : {TEMPO_PERCENT_ITEM, RAMP_START_ITEM, RAMP_LEFT_ITEM, RAMP_END_ITEM, RAMP_RIGHT_ITEM})
      dialog.addValueItem(id);
  }
  void hold(int item, int code, int steps) { DialogFixture::hold(procedure, dialog, item, code, steps); }
  ControlsDialog dialog;
  ProcessTempoTrackDialog procedure{host};
};

TEST_F(ProcessTempoTrackTest, ThePercentageStaysWithinTheTracksLimitsAndItsOkScalesEveryTempo) {
  // The track must be in place before the dialog opens. Its tempos are those of the first row in
  // the scaling test, with the limits -75 and 25.
  tempoTrack({{0, 100}, {3072, 200}});
  procedure.onInit(dialog);
  ASSERT_TRUE(dialog.timerRunning);
  EXPECT_EQ(procedure.tempoPercent(), 0);
  EXPECT_EQ(procedure.percentMin(), -75);
  EXPECT_EQ(procedure.percentMax(), 25);
  procedure.onPaint(dialog, dialog.dc);
  EXPECT_TRUE(drew(dialog, "text 108,0 '0' transparent")) << ::testing::PrintToString(dialog.dc.log);
  EXPECT_TRUE(drew(dialog, "text 108,20 '100' transparent"));
  EXPECT_TRUE(drew(dialog, "text 108,40 '" + formatPosition(3072) + "' transparent"));
  EXPECT_TRUE(drew(dialog, "text 108,60 '120' transparent"));
  EXPECT_TRUE(drew(dialog, "text 108,80 '" + formatPosition(6144) + "' transparent"));

  hold(TEMPO_PERCENT_ITEM, 1, 40);
  EXPECT_EQ(procedure.tempoPercent(), 25) << "no more than the fastest tempo allows";
  // From 25 down to -75 takes 100 steps; the other 20 press against the limit.
  hold(TEMPO_PERCENT_ITEM, 2, 120);
  EXPECT_EQ(procedure.tempoPercent(), -75);
  // Exactly 100 steps lead back to 25, so the steps beyond the lower limit were not stored up.
  hold(TEMPO_PERCENT_ITEM, 1, 100);
  EXPECT_EQ(procedure.tempoPercent(), 25);
  EXPECT_EQ(tempos(), (std::vector<int>{100, 200})) << "nothing changes before OK";
  // The percentage and the ramp each have an OK of their own, and the dialog ends with the one
  // that was used.
  procedure.onCommand(dialog, TEMPO_PERCENT_OK);
  EXPECT_TRUE(dialog.ended);
  EXPECT_EQ(dialog.result, TEMPO_PERCENT_OK);
  EXPECT_FALSE(dialog.timerRunning);
  EXPECT_EQ(tempos(), (std::vector<int>{125, 250}));

  // The next opening starts at 0 again, with the limits of the new tempos.
  ControlsDialog again;
  ProcessTempoTrackDialog second(host);
  second.onInit(again);
  EXPECT_EQ(second.tempoPercent(), 0);
  EXPECT_EQ(second.percentMax(), 0);
  // The lowest tempo is now 125: (25 - 125) x 100 / 125 = -80. The highest is 250 already, which
  // leaves no room upwards.
  EXPECT_EQ(second.percentMin(), -80);
}

TEST_F(ProcessTempoTrackTest, TheRampGroupsOkRampsBetweenThePartLocatorsItsFieldsEdit) {
  std::vector<std::pair<int, int>> everyQuarter;
  for (int t = 2880; t <= 6336; t += 192) everyQuarter.push_back({t, 90});
  tempoTrack(everyQuarter);
  procedure.onInit(dialog);
  // 100 - 90 would be 10, so the hold ends at 25. The 75 steps after it lead back to 100 exactly.
  hold(RAMP_START_ITEM, 2, 90);
  EXPECT_EQ(rampStartTempo, 25) << "25 BPM at least";
  hold(RAMP_START_ITEM, 1, 75);
  EXPECT_EQ(rampStartTempo, 100);
  // 120 + 200 would be 320 and stops at 250; 130 steps down give 120 again, so the ramp below runs
  // with its starting values.
  hold(RAMP_END_ITEM, 1, 200);
  EXPECT_EQ(rampEndTempo, 250) << "250 BPM at most";
  hold(RAMP_END_ITEM, 2, 130);
  EXPECT_EQ(rampEndTempo, 120);
  // The left locator one beat on and back (the pointer is over the field's beat digits).
  hold(RAMP_LEFT_ITEM, 1, 1);
  EXPECT_EQ(partLeft, 3072 + 192);
  hold(RAMP_LEFT_ITEM, 2, 1);
  EXPECT_EQ(partLeft, 3072);
  procedure.onCommand(dialog, DIALOG_CANCEL);
  EXPECT_EQ(tempos(), std::vector<int>(everyQuarter.size(), 90)) << "CANCEL changes no tempo";

  ControlsDialog again;
  // The second dialog is a new object, so its value items have to be added as in SetUp.
  for (int id : {TEMPO_PERCENT_ITEM, RAMP_START_ITEM, RAMP_LEFT_ITEM, RAMP_END_ITEM, RAMP_RIGHT_ITEM}) again.addValueItem(id);
  ProcessTempoTrackDialog second(host);
  second.onInit(again);
  EXPECT_EQ(rampStartTempo, 100) << "the ramp's tempos are kept";
  // The same ramp as in the processing test, 100 to 120 between 3072 and 6144, so the same indexes
  // must hold the same tempos.
  second.onCommand(again, RAMP_OK);
  EXPECT_EQ(again.result, RAMP_OK);
  const std::vector<int> got = tempos();
  ASSERT_EQ(got.size(), everyQuarter.size());
  EXPECT_EQ(got[0], 90);
  EXPECT_EQ(got[1], 100);
  EXPECT_EQ(got[9], 110);
  EXPECT_EQ(got[16], 118);
  EXPECT_EQ(got[17], 90);
}

// ---- Internal recording --------------------------------------------------------------------

class InternalRecordingTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    resetInternalRecording();
  }
  void TearDown() override {
    // Switched off before the base fixture is taken down, so no later test starts with recording
    // on or an old port choice.
    resetInternalRecording();
    DialogFixture::TearDown();
  }
  // The dialog as a user leaves it: the check box and the port, then OK or CANCEL.
  void confirm(bool enable, int port, int button = DIALOG_OK) {
    ControlsDialog d;
    InternalRecordingDialog p(host);
    p.onInit(d);
    // Checked on each opening: the boxes must show what the previous confirm left behind, so a
    // sequence of calls also tests that the state is kept.
    EXPECT_EQ(d.checks[INTERNAL_REC_ENABLE_ITEM], internalRecEnabled != 0);
    EXPECT_EQ(d.checks[INTERNAL_REC_PORT_A_ITEM], internalRecChoice == 1);
    // The stored choice is 1 for port A and 2 for port B. It is separate from the on/off flag and
    // is shown even while recording is off.
    EXPECT_EQ(d.checks[INTERNAL_REC_PORT_B_ITEM], internalRecChoice == 2);
    d.checks[INTERNAL_REC_ENABLE_ITEM] = enable;
    d.checks[INTERNAL_REC_PORT_A_ITEM] = port == 1;
    d.checks[INTERNAL_REC_PORT_B_ITEM] = port == 2;
    p.onCommand(d, button);
    EXPECT_TRUE(d.ended);
  }
};

TEST_F(InternalRecordingTest, OnTurnsThruResetAndClickOffOffGivesThemBackAndAnotherPortOnlyMovesIt) {
  EngineState& s = engineState();
  // All three settings start switched on, so both turning them off and giving them back can be
  // seen.
  s.midiThru = 1;
  s.clickOn = 1;
  preferences().resetOnStop = true;
  confirm(true, 1);
  EXPECT_EQ(+s.internalRecPort, 1);
  EXPECT_EQ(+s.midiThru, 0);
  EXPECT_EQ(+s.clickOn, 0);
  EXPECT_FALSE(preferences().resetOnStop);
  EXPECT_EQ(internalRecEnabled, 1);

  // Port B while it is on: only the port changes, nothing is saved again.
  s.clickOn = 1;  // switched on meanwhile (the menu)
  // Already on, so this must not save the settings a second time: MIDI thru is 0 now, and that
  // would replace the 1 to be given back later.
  confirm(true, 2);
  EXPECT_EQ(+s.internalRecPort, 2);
  EXPECT_EQ(internalRecChoice, 2);
  EXPECT_EQ(+s.clickOn, 1);

  // The check box is cleared here, so a CANCEL that stored anything would switch recording off.
  confirm(false, 2, DIALOG_CANCEL);
  EXPECT_EQ(+s.internalRecPort, 2) << "CANCEL changes nothing";
  EXPECT_EQ(internalRecEnabled, 1);

  confirm(false, 2);
  EXPECT_EQ(+s.internalRecPort, 0);
  EXPECT_EQ(+s.midiThru, 1) << "the values from before it was switched on";
  EXPECT_EQ(+s.clickOn, 1);
  EXPECT_TRUE(preferences().resetOnStop);
  EXPECT_EQ(internalRecEnabled, 0);
  EXPECT_EQ(internalRecChoice, 2) << "the port choice stays for the next time";

  // The value saved earlier was 1. A second switching off that restored it again would show up as
  // 1 here.
  s.midiThru = 0;
  setInternalRecording(false);
  EXPECT_EQ(+s.midiThru, 0) << "off when off does nothing";
}

TEST_F(InternalRecordingTest, WhatTheEnginePlaysOnTheChosenPortIsRecorded) {
  confirm(true, 2);
  // What the tracks play on port B comes back into the input ring as if it came in; what they
  // play on port A does not.
  sendEcho(PORT_A, 0x90, 60, 100);
  sendEcho(PORT_B, 0x91, 62, 101);
  std::vector<int> queued;
  // Empties the ring byte by byte; `take` fills `byte` and returns false when nothing is left.
  for (std::uint8_t byte; shortInputRing().take(byte);) queued.push_back(byte);
  // The three raw bytes of the port B message and nothing from port A, which was sent first.
  EXPECT_EQ(queued, (std::vector<int>{0x91, 62, 101}));
  // The port choice stays 2, so the silence that follows comes from the switch and not from
  // another port.
  confirm(false, 2);
  sendEcho(PORT_B, 0x91, 63, 101);
  EXPECT_TRUE(shortInputRing().empty()) << "off: nothing comes back";
}

TEST_F(InternalRecordingTest, TheCommandIsRefusedWhileRecordingInCycleModeAndWithPunchOn) {
  EngineState& s = engineState();
  struct Case {
    std::int16_t recording, cycle;
    std::uint8_t punch;
    const char* message;
  };
  // The later conditions stay set in the earlier rows, so the messages also fix the order of the
  // checks: recording, then Cycle mode, then Punch.
  const Case cases[] = {
      {1, 1, 1, "Can't do this while recording!"},
      {0, 1, 1, "Can't do this in Cycle mode!"},
      {0, 0, 1, "Can't do this while\nPunch is actived!"},
  };
  for (const Case& c : cases) {
    s.recording = c.recording;
    s.cycle = c.cycle;
    s.punch = c.punch;
    windowing.expectBox(c.message, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    internalRecordingCommand(host);  // the fake host would run no dialog: the refusal comes first
    EXPECT_TRUE(windowing.allConsumed()) << c.message;
  }
  s.recording = s.cycle = 0;
  s.punch = 0;
}

// ---- Note pad ------------------------------------------------------------------------------

class NotePadTest : public DialogFixture {};

TEST_F(NotePadTest, TheTextIsKeptWithTheSongByteForByteAndCutTo199Bytes) {
  std::strcpy(songSettings().notePadText, "old");
  ControlsDialog d;
  NotePadDialog p(host);
  p.onInit(d);
  EXPECT_EQ(d.texts[NOTE_PAD_TEXT_ITEM], "old");
  // The edit field takes 200 characters, while the 200-byte buffer also needs its ending zero;
  // storing therefore keeps 199 at most.
  EXPECT_EQ(d.editLimits[NOTE_PAD_TEXT_ITEM], 200);
  d.texts[NOTE_PAD_TEXT_ITEM] = "changed";
  p.onCommand(d, DIALOG_CANCEL);
  EXPECT_STREQ(songSettings().notePadText, "old") << "CANCEL keeps the text";

  // Lines, a tab and characters beyond ASCII, as typed.
  const std::string typed = "Verse: take 3\nBridge:\tslower, \xC3\xA9l\xC3\xA9gant\n";
  ControlsDialog again;
  NotePadDialog second(host);
  second.onInit(again);
  again.texts[NOTE_PAD_TEXT_ITEM] = typed;
  second.onCommand(again, DIALOG_OK);
  EXPECT_EQ(std::string(songSettings().notePadText), typed);

  char dir[] = "/tmp/vlm_notepad_XXXXXX";
  // mkdtemp replaces the X's in place, so the name has to be a writable array. It returns null on
  // failure.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/PAD.SNG";
  char kept[sizeof SongSettings::notePadText];
  // The whole buffer is copied, as Clear Song empties the original before the file is loaded
  // again.
  std::memcpy(kept, songSettings().notePadText, sizeof kept);
  windowing.expectSaveDialog(path);
  ASSERT_EQ(saveSong(), 1);
  clearSong();
  EXPECT_EQ(songSettings().notePadText[0], 0) << "Clear Song empties it";
  // Names the file just saved as the one to load.
  filePath = path;
  ASSERT_EQ(loadSong(1), 1);
  // Compares the bytes behind the ending zero too, which a string comparison would not see.
  EXPECT_EQ(std::memcmp(songSettings().notePadText, kept, sizeof kept), 0) << "all 200 bytes as saved";
  // The file goes first, because rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(dir);

  // A text that fills the edit field's 200 characters is stored as its first 199.
  const std::string full(200, 'x');
  storeNotePad(full);
  EXPECT_EQ(std::string(songSettings().notePadText), full.substr(0, 199));
  // A cut never leaves half a character: 198 bytes of ASCII and a two-byte letter keep the 198.
  storeNotePad(std::string(198, 'y') + "\xC3\xA9");
  // The text has 200 bytes, and a cut at 199 would fall between the letter's two bytes. Its first
  // byte is dropped as well, which leaves 198.
  EXPECT_EQ(std::string(songSettings().notePadText), std::string(198, 'y'));
}

}  // namespace
