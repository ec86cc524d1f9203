// MIDI / Memory Setup against the whole engine on the loopback devices: what the dialog shows,
// the ports and the input reopened on OK with the engine's callbacks (the chosen device receives
// the next message), "No device", the device messages, the memory field and its two questions,
// the timer replaced, and CANCEL.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/midi_setup.h"
#include "editors/mixer.h"
#include "engine/output.h"
#include "model/engine_requests.h"
#include "model/mixer_snapshots.h"
#include "model/time_base.h"
#include "model/song_settings.h"
#include "shell/engine_link.h"
#include "tests/dialogs/dialog_fixture.h"
#include "views/layout_units.h"
#include "views/panel_field.h"
#include "views/upper_area.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the dialog procedure against a fake controls dialog and the engine on two loopback outputs
// and one loopback input. A test opens the dialog, changes list choices, selections or held
// fields, sends OK or CANCEL, and then checks the engine state and what each device received from
// a test note.
class MidiSetupTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    for (int ch = 0; ch < 16; ++ch) {
      // Port A starts with all channels but index 9 flagged and port B with none, so a single
      // changed flag stands out on either port.
      generalMidiFlags[0][ch] = ch == 9 ? 0 : 1;
      generalMidiFlags[1][ch] = 0;
    }
    // The order sets the rows: the memory field is painted at y 0 and the timer field at y 20,
    // which the paint test relies on.
    dialog.addValueItem(MIDI_SETUP_MEMORY);
    dialog.addValueItem(MIDI_SETUP_TIMER);
  }

  void open() {
    procedure.onInit(dialog);
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // its own checks.
    ASSERT_TRUE(dialog.timerRunning);
  }
  // Code 1 raises the field and code 2 lowers it, by one for each step until a limit is met.
  void hold(int item, int code, int steps) { DialogFixture::hold(procedure, dialog, item, code, steps); }
  // The engine sends one note on `port` at its next housekeeping; what each device received.
  std::vector<std::vector<Bytes>> nextNoteOn(int port) {
    // Drops what was sent earlier, so the result holds the answer to this one request.
    clearSent();
    requestSingleMessage(0x90, 60, 100, static_cast<std::uint8_t>(port));
    // The request is not sent by the call itself; time has to pass for the engine to pick it up.
    advance(30);
    std::vector<std::vector<Bytes>> got;
    for (int device = 0; device < 2; ++device) {
      std::vector<Bytes> ons;
      for (const Bytes& b : bytes(device))
        if (b.status == 0x90 && b.data2 != 0) ons.push_back(b);
      // A silent device gets an empty list, so the result has two entries and can be compared with
      // pairs such as {ONE_NOTE, NOTHING}.
      got.push_back(ons);
    }
    return got;
  }

  ControlsDialog dialog;
  MidiSetupDialog procedure{host};
};

// The same three bytes that nextNoteOn requests; change them together.
const std::vector<Bytes> ONE_NOTE{{0x90, 60, 100}};
const std::vector<Bytes> NOTHING{};

TEST_F(MidiSetupTest, OpensWithTheEngineDeviceListsTheChoicesAndTheGeneralMidiChannels) {
  EngineState& s = engineState();
  // Device numbers count from 1, with 0 for "No device", so they equal the row in the lists, whose
  // first line is "No device".
  s.deviceIn = 1;
  s.memBlocksWanted = 2;
  s.timerInterval = 6;
  generalMidiFlags[1][3] = 1;
  open();
  const Lines outputs{"No device", "Loopback Out 1", "Loopback Out 2"};
  EXPECT_EQ(dialog.strings[MIDI_SETUP_PORT_A], outputs);
  EXPECT_EQ(dialog.strings[MIDI_SETUP_PORT_B], outputs);
  EXPECT_EQ(dialog.strings[MIDI_SETUP_INPUT], (Lines{"No device", "Loopback In 1"}));
  EXPECT_EQ(dialog.current[MIDI_SETUP_PORT_A], 1);
  EXPECT_EQ(dialog.current[MIDI_SETUP_PORT_B], 2);
  EXPECT_EQ(dialog.current[MIDI_SETUP_INPUT], 1);
  ASSERT_EQ(dialog.strings[MIDI_SETUP_GM_A].size(), 16u);
  EXPECT_EQ(dialog.strings[MIDI_SETUP_GM_A][0], "MIDI Channel  1");
  EXPECT_EQ(dialog.strings[MIDI_SETUP_GM_B][15], "MIDI Channel 16");
  for (int ch = 0; ch < 16; ++ch) {
    EXPECT_EQ(dialog.selections[MIDI_SETUP_GM_A][ch], ch != 9) << ch;
    EXPECT_EQ(dialog.selections[MIDI_SETUP_GM_B][ch], ch == 3) << ch;
  }
  EXPECT_EQ(procedure.memoryValue(), 2);
  EXPECT_EQ(procedure.timerValue(), 6);
  procedure.onPaint(dialog, dialog.dc);
  // A block stands for 10,000 events, so 2 gives 20.000, padded on the left to the width of
  // 500.000.
  EXPECT_TRUE(drew(dialog, "text 108,0 ' 20.000' transparent")) << "two blocks are 20 thousand events";
  EXPECT_TRUE(drew(dialog, "text 108,20 '6' transparent")) << ::testing::PrintToString(dialog.dc.log);
}

TEST_F(MidiSetupTest, OkReopensBothPortsAndTheInputOnTheChosenDevicesWithTheirBuffers) {
  EngineState& s = engineState();
  // The state before the swap: port A reaches the first loopback output.
  ASSERT_EQ(nextNoteOn(PORT_A), (std::vector{ONE_NOTE, NOTHING}));
  open();
  // The two ports trade devices, so each has to take the one that the other held when the dialog
  // opened.
  dialog.current[MIDI_SETUP_PORT_A] = 2;
  dialog.current[MIDI_SETUP_PORT_B] = 1;
  dialog.current[MIDI_SETUP_INPUT] = 1;
  // One flag is cleared on port A and one set on port B; the neighbours checked below must keep
  // their values.
  dialog.selections[MIDI_SETUP_GM_A][0] = false;
  dialog.selections[MIDI_SETUP_GM_B][9] = true;
  procedure.onCommand(dialog, DIALOG_OK);
  ASSERT_TRUE(dialog.ended);
  EXPECT_EQ(dialog.result, DIALOG_OK);
  EXPECT_FALSE(dialog.timerRunning);
  // The unary plus turns the field into a plain int value, so the macro binds to no struct member
  // and prints a number even for a byte-sized field.
  EXPECT_EQ(+s.deviceA, 2);
  EXPECT_EQ(+s.deviceB, 1);
  EXPECT_EQ(+s.deviceIn, 1);
  EXPECT_EQ(generalMidiFlags[0][0], 0);
  EXPECT_EQ(generalMidiFlags[0][1], 1);
  EXPECT_EQ(generalMidiFlags[1][9], 1);
  EXPECT_EQ(generalMidiFlags[1][8], 0);

  EXPECT_EQ(nextNoteOn(PORT_A), (std::vector{NOTHING, ONE_NOTE})) << "port A sends to Loopback Out 2";
  EXPECT_EQ(nextNoteOn(PORT_B), (std::vector{ONE_NOTE, NOTHING})) << "port B sends to Loopback Out 1";
  // A long message on port A still goes: its header was prepared on the new device.
  MidiHeader* header = reinterpret_cast<MidiHeader*>(farToHost(s.longHdrA));
  header->data[0] = 0xF0, header->data[1] = 0x7E, header->data[2] = 0xF7;
  // The length is cut to the three bytes just written; the check on the device expects exactly
  // that size.
  header->bufferLength = 3;
  EXPECT_EQ(sendLongMessage(s.hMidiOutA, header), MM_OK);
  // Index 1 is Loopback Out 2, the device port A was moved to.
  EXPECT_EQ(longLengths(1), std::vector<std::size_t>{3});

  // OK once more: the input is reset and opened again. It is started with all 16 buffers
  // queued: 16 system exclusive messages each come back in a buffer of their own, the 17th finds
  // none until they are queued again.
  ControlsDialog again;
  MidiSetupDialog second(host);
  second.onInit(again);
  second.onCommand(again, DIALOG_OK);
  ASSERT_TRUE(again.ended);
  EXPECT_EQ(+s.inHdrReturned, 0) << "the reset's returns ask for nothing to be queued twice";
  const std::uint8_t sysex[] = {0xF0, 0x43, 0x10, 0xF7};
  // The device accepts all 17 messages, but the last finds no buffer, so 16 x 4 = 64 bytes are
  // counted below.
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(feedLoopbackBytes(0, sysex, sizeof sysex)) << i;
  EXPECT_EQ(+s.sysexBytesIn, 16 * 4);
  // One bit for each returned buffer, so 16 returns set all 16 bits. The cast keeps the comparison
  // at 16 bits: a signed field with all bits set would promote to -1 and differ from 0xFFFF.
  EXPECT_EQ(static_cast<std::uint16_t>(s.inHdrReturned), 0xFFFF);
  // Once the buffers are queued again a further message is received. The count goes from 64 to 68,
  // so the 17th message was lost and not delivered late.
  requeueReturnedInputBuffers();
  ASSERT_TRUE(feedLoopbackBytes(0, sysex, sizeof sysex));
  EXPECT_EQ(+s.sysexBytesIn, 17 * 4);
}

TEST_F(MidiSetupTest, NoDeviceClosesThePortSoThatNothingIsSentOnIt) {
  EngineState& s = engineState();
  s.deviceIn = 1;
  open();
  // Row 0 of the list is "No device"; port B is left alone to show that it keeps working.
  dialog.current[MIDI_SETUP_PORT_A] = 0;
  dialog.current[MIDI_SETUP_INPUT] = 0;
  procedure.onCommand(dialog, DIALOG_OK);
  EXPECT_EQ(+s.deviceA, 0);
  EXPECT_EQ(+s.hMidiOutA, 0);
  EXPECT_EQ(+s.hMidiIn, 0);
  EXPECT_EQ(nextNoteOn(PORT_A), (std::vector{NOTHING, NOTHING}));
  EXPECT_EQ(nextNoteOn(PORT_B), (std::vector{NOTHING, ONE_NOTE})) << "port B stays on Loopback Out 2";
  // A short message packed as one integer: status in the low byte, then the note, then the
  // velocity, here 0x643C90.
  const std::uint32_t noteOn = 0x90 | 60 << 8 | 100 << 16;
  EXPECT_FALSE(feedLoopbackShort(0, noteOn)) << "the input is closed";
}

TEST_F(MidiSetupTest, ADeviceThatFailsIsReportedAndLeavesItsPortClosed) {
  struct Case {
    const char* name;
    bool openFails;
    bool prepareFails;
    std::vector<std::string> messages;
    // Tells the two failures apart: a port that can't be opened stays closed, while one whose
    // header can't be prepared is open and still plays short messages.
    bool portsOpen;
  };
  const Case cases[] = {
      {"open fails", true, false,
       {"Can't open the requested device for port A!", "Can't open the requested device for port B!"}, false},
      {"prepare fails", false, true, {"Can't prepare MIDI Out A header!", "Can't prepare MIDI Out B header!"}, true},
  };
  EngineState& s = engineState();
  // The rows depend on their order: the first leaves both ports closed, and the second expects its
  // OK to open them again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLoopbackOpenFailure(true, 0, c.openFails);
    // Ports A and B use different devices, so both must fail to get both messages.
    setLoopbackOpenFailure(true, 1, c.openFails);
    setLoopbackPrepareFailure(c.prepareFails);
    for (const std::string& m : c.messages) windowing.expectBox(m, BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    ControlsDialog d;
    MidiSetupDialog p(host);
    p.onInit(d);
    p.onCommand(d, DIALOG_OK);
    EXPECT_TRUE(d.ended);
    EXPECT_TRUE(windowing.allConsumed());
    EXPECT_EQ(s.hMidiOutA != 0, c.portsOpen);
    EXPECT_EQ(s.hMidiOutB != 0, c.portsOpen);
    const std::vector<Bytes> expected = c.portsOpen ? ONE_NOTE : NOTHING;
    EXPECT_EQ(nextNoteOn(PORT_A), (std::vector{expected, NOTHING})) << "short messages need no header";
    // The failures are switched off before the next row, as they belong to the loopback devices
    // and not to the dialog.
    setLoopbackOpenFailure(true, 0, false);
    setLoopbackOpenFailure(true, 1, false);
    setLoopbackPrepareFailure(false);
  }
}

TEST_F(MidiSetupTest, TheMemoryFieldStopsAtTheFreeBlocksAndAtOne) {
  EngineState& s = engineState();
  struct Case {
    // `code` is a set of button bits: 1 for left, which raises the value, and 2 for right, which
    // lowers it.
    int free, wanted, code, steps, value;
    const char* shown;
  };
  // The upper limit is the smaller of the free blocks and 50: 2 + 20 stops at 8, and 45 + 20 at
  // 50. In the last row 10 - 1 = 9 is still above the 8 free blocks and becomes 8; had opening
  // already cut the value to 8, the step would show 7.
  const Case cases[] = {
      {8, 2, 1, 20, 8, " 80.000"},    // the free blocks limit the field
      {200, 45, 1, 20, 50, "500.000"},  // above 50 free, 50 is the most
      {8, 2, 2, 5, 1, " 10.000"},     // one block at least
      {8, 10, 2, 1, 8, " 80.000"},    // a request above the free blocks comes down to them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    s.memBlocksFree = static_cast<std::int16_t>(c.free);
    s.memBlocksWanted = static_cast<std::int16_t>(c.wanted);
    ControlsDialog d;
    d.addValueItem(MIDI_SETUP_MEMORY);
    d.addValueItem(MIDI_SETUP_TIMER);
    MidiSetupDialog p(host);
    p.onInit(d);
    // The cursor has to be over the field before the button goes down, as it tells which field is
    // held.
    d.cursor = d.centreOf(MIDI_SETUP_MEMORY);
    if (c.code & 1) p.onMouse(d, MouseMessage::LeftDown, 0, 0);
    if (c.code & 2) p.onMouse(d, MouseMessage::RightDown, 0, 0);
    for (int i = 0; i < c.steps; ++i) {
      // The hold is played by hand: the clock moves on by 200 and the dialog's timer fires once
      // for each step.
      host.now += 200;
      p.onTimer(d, DIALOG_TIMER_ID);
    }
    EXPECT_EQ(p.memoryValue(), c.value);
    EXPECT_EQ(memoryFieldText(p.memoryValue()), c.shown);
    p.onMouse(d, MouseMessage::LeftUp, 0, 0);
    p.onMouse(d, MouseMessage::RightUp, 0, 0);
    p.onCommand(d, DIALOG_CANCEL);
    // In the last row this also shows that a request above the free blocks stays stored as it was.
    EXPECT_EQ(+s.memBlocksWanted, c.wanted) << "CANCEL stores nothing";
  }
}

TEST_F(MidiSetupTest, MoreMemoryNeedsTheRestartMessageAndTheQuestionWhoseNoKeepsTheDialogOpen) {
  EngineState& s = engineState();
  // With 60 free blocks the field may go up to 50, so the ten steps from 10 to 20 meet no limit.
  s.memBlocksFree = 60;
  s.memBlocksWanted = 10;
  s.timerInterval = 6;
  const std::int16_t timerBefore = s.timerId;
  open();
  hold(MIDI_SETUP_MEMORY, 1, 10);
  hold(MIDI_SETUP_TIMER, 2, 2);
  ASSERT_EQ(procedure.memoryValue(), 20);
  ASSERT_EQ(procedure.timerValue(), 4);

  const char* restart = "You must quit and restart VELMORA\nto get the requested amount of events!";
  const char* question = "Do you realy need that many events?";
  // The boxes are expected in this order: first the restart message, then the question that can
  // stop the OK.
  windowing.expectBox(restart, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  windowing.expectBox(question, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  procedure.onCommand(dialog, DIALOG_OK);
  EXPECT_FALSE(dialog.ended) << "No leaves the dialog open";
  EXPECT_TRUE(dialog.timerRunning);
  // The refusal comes before anything is stored, so a No can't leave half of the settings applied.
  EXPECT_EQ(+s.memBlocksWanted, 10);
  EXPECT_EQ(+s.timerInterval, 6) << "nor is the timer stored";
  EXPECT_EQ(s.timerId, timerBefore);

  // The dialog still holds 20 and 4, so the second OK brings up both boxes again and they have to
  // be announced anew.
  windowing.expectBox(restart, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  windowing.expectBox(question, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  procedure.onCommand(dialog, DIALOG_OK);
  EXPECT_TRUE(dialog.ended);
  EXPECT_EQ(+s.memBlocksWanted, 20);
  EXPECT_EQ(+s.timerInterval, 4);
}

TEST_F(MidiSetupTest, ANewTimerIntervalReplacesTheTimerAtOnceAndTheTempoStaysTheSame) {
  EngineState& s = engineState();
  ASSERT_EQ(+s.timerInterval, 6);
  // Kept to show that the timer was really replaced and that not just the stored interval changed.
  const std::int16_t before = s.timerId;
  open();
  hold(MIDI_SETUP_TIMER, 2, 4);
  ASSERT_EQ(procedure.timerValue(), 2);
  procedure.onCommand(dialog, DIALOG_OK);
  ASSERT_TRUE(dialog.ended);
  EXPECT_EQ(+s.timerInterval, 2);
  EXPECT_NE(s.timerId, 0);
  EXPECT_NE(s.timerId, before) << "a new timer event";
  EXPECT_EQ(+s.memBlocksWanted, 2) << "unchanged memory asks nothing";

  // The new timer calls the engine every 2 ms; the song clock still moves by its own 2-ms steps.
  std::vector<ChainEvent> events;
  // Four quarter notes, 192 ticks apart and 96 ticks long, so the note-ons mark the beats.
  for (int beat = 0; beat < 4; ++beat) {
    events.push_back(noteOn(SONG_START + beat * 192, 0, 60 + beat, 100));
    events.push_back(noteOff(SONG_START + beat * 192 + 96, 0, 60 + beat));
  }
  installTrack(0, 0, events);
  playFrom(SONG_START);
  // Read right after the start, as the beats are timed from this moment.
  const std::uint32_t start = static_cast<std::uint32_t>(s.engineClockMs);
  const std::int32_t clockBefore = s.engineClockMs;
  // Exactly one new interval; with the old 6-ms timer the clock would not have moved yet.
  advance(2);
  EXPECT_EQ(s.engineClockMs - clockBefore, 2) << "one callback after 2 ms";
  // The last beat is due after 1500 ms, so 2000 more covers all four.
  advance(2000);
  std::vector<Sent> ons;
  for (const Sent& m : sent(PORT_A))
    if (m.status == 0x90 && m.data2 != 0) ons.push_back(m);
  // Must stop the test on a wrong count, since the loop below indexes four entries.
  ASSERT_EQ(ons.size(), 4u);
  for (int beat = 0; beat < 4; ++beat) {
    // 120 beats per minute: a beat every 500 ms.
    const std::int64_t late = static_cast<std::int64_t>(ons[beat].timeMs - start) - beat * 500;
    EXPECT_GE(late, 0) << beat;
    // 4 ms is two of the new intervals. The notes are measured from the start and not from each
    // other, so a wrong tempo would add up and show at the later beats.
    EXPECT_LE(late, 4) << beat;
  }
}

TEST_F(MidiSetupTest, OkRedrawsTheProgramRowOfTheMixerWhenItIsShown) {
  // Lets the mixer's invalidations reach this host's log; taken back at the end, as the pointer
  // must not outlive the host.
  setWindowHost(&host);
  resetMixer();
  resetMixerView();
  buildMixerFields();
  // The hidden pass comes first and must invalidate nothing. It also sets the flag for good, so in
  // the shown pass the choice is no longer a change and OK must redraw all the same.
  for (const bool shown : {false, true}) {
    mixerActive = shown ? 1 : 0;
    host.log.clear();
    ControlsDialog d;
    MidiSetupDialog p(host);
    p.onInit(d);
    d.selections[MIDI_SETUP_GM_A][9] = true;
    p.onCommand(d, DIALOG_OK);
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(generalMidiFlags[0][9], 1);
    std::vector<std::string> invalidated;
    // rfind with position 0 matches at the start of the line only, which makes it a "starts with"
    // test.
    for (const std::string& line : host.log)
      if (line.rfind("invalidate", 0) == 0) invalidated.push_back(line);
    if (!shown) {
      EXPECT_TRUE(invalidated.empty()) << ::testing::PrintToString(invalidated);
      continue;
    }
    // One stretch across the whole mixer, as high as its program row.
    ASSERT_EQ(invalidated.size(), 1u);
    const Rect whole = mixerFields()->rect;
    const std::string prefix = "invalidate " + std::to_string(whole.left) + ",";
    EXPECT_EQ(invalidated[0].rfind(prefix, 0), 0u) << invalidated[0];
    EXPECT_NE(invalidated[0].find(" erase"), std::string::npos);
  }
  mixerActive = 0;
  setWindowHost(nullptr);
}

TEST_F(MidiSetupTest, CancelLeavesDevicesFlagsMemoryAndTimerAsTheyWere) {
  EngineState& s = engineState();
  s.memBlocksFree = 60;
  // The handles are compared later: closing and reopening the same device could leave the device
  // number equal but not the handle.
  const std::int16_t handleA = s.hMidiOutA, timer = s.timerId;
  open();
  dialog.current[MIDI_SETUP_PORT_A] = 0;
  dialog.current[MIDI_SETUP_PORT_B] = 0;
  dialog.selections[MIDI_SETUP_GM_A][0] = false;
  // Real edits, from 2 to 14 blocks and from 6 to 9 ms, so that CANCEL has something to drop.
  hold(MIDI_SETUP_MEMORY, 1, 12);
  hold(MIDI_SETUP_TIMER, 1, 3);
  procedure.onCommand(dialog, DIALOG_CANCEL);
  EXPECT_TRUE(dialog.ended);
  EXPECT_EQ(dialog.result, DIALOG_CANCEL);
  EXPECT_FALSE(dialog.timerRunning);
  EXPECT_EQ(+s.deviceA, 1);
  EXPECT_EQ(+s.deviceB, 2);
  EXPECT_EQ(s.hMidiOutA, handleA) << "not even closed and opened again";
  EXPECT_EQ(generalMidiFlags[0][0], 1);
  EXPECT_EQ(+s.memBlocksWanted, 2);
  EXPECT_EQ(+s.timerInterval, 6);
  EXPECT_EQ(s.timerId, timer);
  // Port A still plays on its first device although "No device" was chosen before the CANCEL.
  EXPECT_EQ(nextNoteOn(PORT_A), (std::vector{ONE_NOTE, NOTHING}));
}

}  // namespace
