/*
 * Checks that engine start-up builds its memory, device lists, ports and timer, and that clean-up
 * gives them all back. A test stores its device choices in the shared state record and configures
 * the loopback backend, then calls INIT_FUNC_IN_DLL and compares the record with what the backend
 * saw. That order matters, because initialisation is what reads the choices and opens the devices.
 * Tear-down runs clean-up even after tests that already did so, so clean-up has to tolerate a
 * second call. The last test calls the callbacks directly, without initialising.
 */
#include "engine/engine_init.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/byte_ring.h"
#include "engine/devices.h"
#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/pool.h"
#include "engine/state_defaults.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"

namespace {

// A fresh engine library on the loopback backend for each test: the state record zeroed as at
// load, the program's start-up defaults written, a small pool. Tear-down cleans the engine up
// and checks that every arena block came back.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    globalSetRefuseAfter(-1);
    // Taken before any engine allocation, so tear-down compares against this test's own starting
    // point and not against zero.
    blocksAtStart_ = globalBlocksInUse();
    std::memset(&engineState(), 0, sizeof(EngineState));
    applyProgramDefaults(engineState());
    // Has to follow the memset, which would wipe it. Initialisation is expected to keep the value
    // and build a pool of exactly this many blocks.
    engineState().memBlocksWanted = POOL_BLOCKS;
  }
  void TearDown() override {
    CLEANUP_FUNC_IN_DLL();
    // The refusal limit is global to the allocator, so a limit set by one test would otherwise
    // carry over into the next.
    globalSetRefuseAfter(-1);
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
    EXPECT_EQ(loopbackTimerPeriods(), 0);
    // The tick returns 1 while the engine's timer is running, so 0 shows that no timer is left to
    // call into a cleaned-up engine.
    EXPECT_EQ(tickLoopbackTimers(), 0);
  }

  // Port A, port B and the input by list entry (0 = "No device").
  static void choose(int a, int b, int in) {
    // Only records the choice; nothing opens until the next INIT_FUNC_IN_DLL, so a call after it
    // has no effect on the ports already open.
    EngineState& s = engineState();
    s.deviceA = static_cast<std::int16_t>(a);
    s.deviceB = static_cast<std::int16_t>(b);
    s.deviceIn = static_cast<std::int16_t>(in);
  }

  static constexpr int POOL_BLOCKS = 2;
  int blocksAtStart_ = 0;
};

// The status byte 0x90 is lowest, followed by 0x3C = 60 and 0x40 = 64.
constexpr std::uint32_t NOTE_ON = 0x00403C90;  // note-on, note 60, velocity 64, channel 1
// It cannot be -1, because the loopback backend uses -1 for the mapper, which is a valid
// destination here.
constexpr int NONE = -99;                       // no device

// The reference points into a global block, so it must not be used after clean-up has freed that
// block.
MidiHeader& headerAt(FarPtr header) { return *reinterpret_cast<MidiHeader*>(farToHost(header)); }

std::string outName(int entry) {
  const EngineState& s = engineState();
  return std::string(deviceEntryName(s.outNames, s.outNameCount, OUT_NAME_RECORD, entry));
}
std::string inName(int entry) {
  const EngineState& s = engineState();
  return std::string(deviceEntryName(s.inNames, s.inNameCount, IN_NAME_RECORD, entry));
}

// The loopback device that received a note-on sent through `handle`, or NONE.
int deviceReached(MidiHandle handle, int outputs) {
  // Drops earlier traffic, so whatever is found below came from this one send. The send result is
  // ignored: a zero handle simply leaves every device empty and the answer is NONE.
  clearLoopbackSent();
  sendShortMessage(handle, NOTE_ON);
  int reached = NONE;
  // Starts at -1 to include the mapper, and goes through all devices even after a hit so that a
  // message delivered twice is noticed.
  for (int device = -1; device < outputs; ++device) {
    const std::vector<LoopbackMessage> sent = loopbackSent(device);
    if (sent.empty()) continue;
    EXPECT_EQ(reached, NONE) << "sent to two devices";
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].shortMessage, NOTE_ON);
    reached = device;
  }
  return reached;
}

using EngineInit = EngineFixture;

TEST_F(EngineInit, WithNoDeviceChosenSucceedsMarksTheDeviceMissingAndSendsNothing) {
  choose(0, 0, 0);
  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  const EngineState& s = engineState();
  // A missing device is reported through this flag and not through the return value; the timer
  // below must run all the same.
  EXPECT_EQ(s.deviceMissing, 1);
  EXPECT_EQ(s.hMidiOutA, 0);
  EXPECT_EQ(s.hMidiOutB, 0);
  EXPECT_EQ(s.hMidiIn, 0);
  EXPECT_NE(s.timerId, 0);
  EXPECT_EQ(loopbackTimerPeriods(), 1);
  EXPECT_EQ(deviceReached(s.hMidiOutA, 2), NONE);
  EXPECT_EQ(deviceReached(s.hMidiOutB, 2), NONE);
  EXPECT_FALSE(feedLoopbackShort(0, NOTE_ON));  // the input stays closed
}

TEST_F(EngineInit, WritesTheDefaultsOverWhateverTheRecordHeld) {
  // Each row can overwrite one field and read it back as a long, so fields of different widths
  // share a single table and a single loop.
  struct Field {
    const char* name;
    std::function<void(EngineState&)> spoil;
    std::function<long(const EngineState&)> read;
    long expected;
  };
// The spoil value 0x5A is 90, which no row expects, so a field that initialisation skips cannot
// pass by luck. The reference is stripped because decltype of an array element such as bit16[4] is
// a reference type, which is no use as the target of the cast.
#define FIELD(expr, value) \
  Field { #expr, [](EngineState& s) { s.expr = static_cast<std::remove_reference_t<decltype(s.expr)>>(0x5A); }, \
          [](const EngineState& s) { return static_cast<long>(s.expr); }, value }
  const std::vector<Field> fields = {
      FIELD(stopped, 1),          FIELD(tickPos, 3072),        FIELD(leftLocator, 3072),
      FIELD(rightLocator, 6144),  FIELD(tickStep, 3145),       FIELD(beatTicks, 192),
      FIELD(thruOffChannel, 255), FIELD(filterCtrl1, 255),     FIELD(filterCtrl2, 255),
      FIELD(clickChannel, 9),     FIELD(clickNote, 37),        FIELD(clickVelocity, 127),
      FIELD(clickPort, 0),        FIELD(longMsgDone, 1),       FIELD(mixerFlushPort, -1),
      FIELD(ccBankMsb, 0),        FIELD(ccBankLsb, 32),        FIELD(ccPan, 10),
      FIELD(ccReverb, 91),        FIELD(ccChorus, 93),         FIELD(ccVolume, 7),
      FIELD(stepPos, 3072),       FIELD(extTempo, 120),        FIELD(curPatternShown, 255),
      FIELD(recordSpace, 1),      FIELD(midiThru, 1),          FIELD(recordByLocator, 1),
      FIELD(bit16[4], 16),        FIELD(bit32[20], 1 << 20),
      FIELD(mixer[0].param[MIX_PAN].mixCurrent[0], 64),
      FIELD(mixer[1].param[MIX_PAN].mixSecond[15], 64),
  };
#undef FIELD
  EngineState& s = engineState();
  for (const Field& f : fields)
    if (std::string(f.name) != "ccVolume") f.spoil(s);  // the program's own default stays
  // Any value other than the expected -1 would do; this covers all 2 * 6 * 16 = 192 pending cells.
  for (int port = 0; port < 2; ++port)
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 16; ++c) s.mixer[port].param[k].mixPending[c] = 5;
  // Set before initialisation, which is expected to copy the clock into engineClockMs.
  setLoopbackClock(123456);

  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  for (const Field& f : fields) EXPECT_EQ(f.read(s), f.expected) << f.name;
  for (int port = 0; port < 2; ++port)
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 16; ++c) ASSERT_EQ(s.mixer[port].param[k].mixPending[c], -1) << port << k << c;
  EXPECT_EQ(+s.engineClockMs, 123456);
  EXPECT_EQ(s.memBlocksWanted, POOL_BLOCKS);
  EXPECT_EQ(poolBlockCount(), POOL_BLOCKS);
}

TEST_F(EngineInit, LaysOutSongMemoryAndBuffers) {
  choose(1, 2, 1);
  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  const EngineState& s = engineState();

  // Note lists: list l of track t at head + 4 + t*300 + l*100, each empty (end = start).
  const FarPtr head = s.notesStartMain[0] - NOTE_LIST_HEAD;
  EXPECT_EQ(farOffset(head), 0);
  for (int t = 0; t < 24; ++t) {
    // For track 2 this is head + 604, so its three lists start at 604, 704 and 804. The write
    // pointers must equal the starts, which is how an empty list is represented.
    const FarPtr track = head + 4 + static_cast<FarPtr>(t * 300);
    EXPECT_EQ(+s.notesStartMain[t], track) << t;
    EXPECT_EQ(+s.notesStartParallel[t], track + 100) << t;
    EXPECT_EQ(+s.notesStartTake[t], track + 200) << t;
    EXPECT_EQ(+s.notesWriteMain[t], +s.notesStartMain[t]) << t;
    EXPECT_EQ(+s.notesWriteParallel[t], +s.notesStartParallel[t]) << t;
    EXPECT_EQ(+s.notesWriteTake[t], +s.notesStartTake[t]) << t;
  }
  // The thru list lies in the same block, clear of the tracks' lists.
  EXPECT_EQ(farSelector(+s.thruNotesStart), farSelector(head));
  // The track area ends at 4 + 24 * 300 = 7204. The thru list's own 4-byte head has to lie beyond
  // it too, hence the subtraction.
  EXPECT_GE(+s.thruNotesStart - 4, head + 4 + 24 * 300);
  EXPECT_EQ(+s.thruNotesWrite, +s.thruNotesStart);

  // The pattern table and the arrangement (kept pointer 30 bytes in, so entry -1 exists), zeroed.
  ASSERT_NE(+s.trackTable, 0u);
  EXPECT_EQ(farOffset(+s.trackTable), 0);
  ASSERT_NE(+s.arrangement, 0u);
  EXPECT_EQ(farOffset(+s.arrangement), 30);
  for (int i = 0; i < PATTERN_TABLE_BYTES; ++i) ASSERT_EQ(farToHost(+s.trackTable)[i], 0) << i;
  // Counting from -30 reaches the true start of the block; the upper bound drops by the same 30 so
  // the loop stays within ARRANGEMENT_BYTES.
  for (int i = -30; i < ARRANGEMENT_BYTES - 30; ++i) ASSERT_EQ(farToHost(+s.arrangement)[i], 0) << i;

  // Rings in blocks of their own.
  EXPECT_NE(+s.inRing, 0u);
  EXPECT_NE(+s.sysexRing, 0u);
  EXPECT_NE(farSelector(+s.inRing), farSelector(+s.sysexRing));
  EXPECT_TRUE(shortInputRing().empty());
  EXPECT_EQ(shortInputRing().size(), SHORT_RING_BYTES);
  EXPECT_EQ(sysexInputRing().size(), SYSEX_RING_BYTES);

  // Long-message headers with 1024-byte buffers, prepared on the open ports.
  for (FarPtr header : {s.longHdrA, s.longHdrB}) {
    ASSERT_NE(header, 0u);
    EXPECT_EQ(headerAt(header).bufferLength, 1024u);
    EXPECT_TRUE(midiHeaderFlags(headerAt(header)) & MIDI_HEADER_PREPARED);
  }
  // Sixteen input headers: 2048 bytes, user word = index, prepared and queued.
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(+s.inHdr[i], 0u) << i;
    const MidiHeader& h = headerAt(s.inHdr[i]);
    EXPECT_EQ(h.bufferLength, 2048u) << i;
    EXPECT_EQ(h.user, static_cast<std::uintptr_t>(i));
    // The mask lets other flags take any value, while the comparison demands both of these bits
    // and not just one.
    EXPECT_EQ(midiHeaderFlags(h) & (MIDI_HEADER_PREPARED | MIDI_HEADER_QUEUED),
              MIDI_HEADER_PREPARED | MIDI_HEADER_QUEUED) << i;
  }
}

class EngineDeviceLists : public EngineFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(EngineDeviceLists, StartWithNoDeviceThenTheMapperThenTheDevices) {
  const bool mapper = GetParam();
  LoopbackSetup setup;
  setup.outputs = 3;
  setup.inputs = 2;
  setup.outputMapper = mapper;
  setup.inputMapper = mapper;
  setLoopbackSetup(setup);
  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  const EngineState& s = engineState();
  // The mapper shifts every real device by one entry. With it the lists hold 5 outputs and 4
  // inputs, without it 4 and 3.
  const int m = mapper ? 1 : 0;

  EXPECT_EQ(s.outMapper, m);
  EXPECT_EQ(s.inMapper, m);
  ASSERT_EQ(s.outNameCount, 1 + m + 3);
  ASSERT_EQ(s.inNameCount, 1 + m + 2);
  std::vector<std::string> outs, ins;
  for (int k = 0; k < s.outNameCount; ++k) outs.push_back(outName(k));
  for (int k = 0; k < s.inNameCount; ++k) ins.push_back(inName(k));
  std::vector<std::string> wantOuts = {"No device"}, wantIns = {"No device"};
  // The comma operator puts both pushes under the one condition; splitting them into two
  // statements would need braces.
  if (mapper) wantOuts.push_back("Loopback Mapper"), wantIns.push_back("Loopback Mapper");
  for (int d = 1; d <= 3; ++d) wantOuts.push_back("Loopback Out " + std::to_string(d));
  for (int d = 1; d <= 2; ++d) wantIns.push_back("Loopback In " + std::to_string(d));
  EXPECT_EQ(outs, wantOuts);
  EXPECT_EQ(ins, wantIns);
}

INSTANTIATE_TEST_SUITE_P(Mapper, EngineDeviceLists, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "WithMapper" : "WithoutMapper"; });

// A row gives the chosen entries, the devices made to fail and the expected outcome. Entry 0 is no
// device; otherwise the device is the entry minus 1, minus 1 more with a mapper. So output entry 3
// with a mapper is device 1, and entry 1 is -1, the mapper itself.
struct ChoiceCase {
  const char* name;
  bool outputMapper;
  int a, b, in;
  int failingOutput;  // device that refuses to open, or NONE
  int failingInput;
  int reachedA, reachedB;  // device a message on the port reaches, or NONE
  bool inputOpen;
  int deviceMissing;
};

class EngineDeviceChoice : public EngineFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(EngineDeviceChoice, OpensTheDeviceEachEntryNames) {
  const ChoiceCase& c = GetParam();
  LoopbackSetup setup;
  setup.outputs = 2;
  setup.inputs = 1;
  setup.outputMapper = c.outputMapper;
  setLoopbackSetup(setup);
  // Failures must be armed before initialisation, which makes the only attempt to open the
  // devices.
  if (c.failingOutput != NONE) setLoopbackOpenFailure(true, c.failingOutput, true);
  if (c.failingInput != NONE) setLoopbackOpenFailure(false, c.failingInput, true);
  choose(c.a, c.b, c.in);

  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  const EngineState& s = engineState();
  EXPECT_EQ(deviceReached(s.hMidiOutA, 2), c.reachedA);
  EXPECT_EQ(deviceReached(s.hMidiOutB, 2), c.reachedB);
  // A port that did not open must hold a zero handle, whether it was not chosen, refused or out of
  // range.
  EXPECT_EQ(s.hMidiOutA != 0, c.reachedA != NONE);
  EXPECT_EQ(s.hMidiOutB != 0, c.reachedB != NONE);
  EXPECT_EQ(s.hMidiIn != 0, c.inputOpen);
  EXPECT_EQ(feedLoopbackShort(0, NOTE_ON), c.inputOpen);
  EXPECT_EQ(s.deviceMissing, c.deviceMissing);
}

// In these rows deviceMissing is 1 when the input is not open, when neither output is, or when
// port A's device refuses to open. Port B failing does not count while A is open, and neither does
// an entry of 0 or -1 for A while B is open.
const ChoiceCase choiceCases[] = {
    {"MapperIsEntryOne", true, 1, 3, 1, NONE, NONE, -1, 1, true, 0},
    {"WithoutMapperEntryKIsDeviceKMinus1", false, 2, 1, 1, NONE, NONE, 1, 0, true, 0},
    {"PortBAloneIsNoMissingDevice", false, 0, 1, 1, NONE, NONE, NONE, 0, true, 0},
    {"NoOutputChosen", false, 0, 0, 1, NONE, NONE, NONE, NONE, true, 1},
    {"NoInputChosen", false, 1, 0, 0, NONE, NONE, 0, NONE, false, 1},
    {"PortAFailsToOpen", false, 1, 2, 1, 0, NONE, NONE, 1, true, 1},
    {"PortBFailingIsIgnored", false, 1, 2, 1, 1, NONE, 0, NONE, true, 0},
    {"InputFailsToOpen", false, 1, 0, 1, NONE, 0, 0, NONE, false, 1},
    {"EntryBeyondTheList", false, 7, 9, 5, NONE, NONE, NONE, NONE, false, 1},
    {"NegativeEntryOpensNothing", false, -1, 1, 1, NONE, NONE, NONE, 0, true, 0},
};
// The row's name becomes part of the test name, so it must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Choices, EngineDeviceChoice, ::testing::ValuesIn(choiceCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineInit, RepeatedInitAndCleanupGiveEverythingBack) {
  choose(1, 2, 1);
  // The choices are stored once, before the loop, so clean-up must leave them in the record for
  // the next round to open the same devices.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0) << round;
    EngineState& s = engineState();
    EXPECT_EQ(s.deviceMissing, 0) << round;
    EXPECT_GT(globalBlocksInUse(), blocksAtStart_);
    // Copied because clean-up zeroes the fields; the old values are needed below to show that the
    // backend itself has closed the ports.
    const MidiHandle a = s.hMidiOutA, b = s.hMidiOutB;
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(tickLoopbackTimers(), 1);

    CLEANUP_FUNC_IN_DLL();
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_) << round;
    EXPECT_EQ(loopbackTimerPeriods(), 0);
    EXPECT_EQ(tickLoopbackTimers(), 0);
    EXPECT_EQ(sendShortMessage(a, NOTE_ON), MM_BAD_HANDLE);
    EXPECT_EQ(sendShortMessage(b, NOTE_ON), MM_BAD_HANDLE);
    EXPECT_FALSE(feedLoopbackShort(0, NOTE_ON));
    // Freed addresses must not stay behind in the record. The list also covers pointers into the
    // middle of blocks, such as the list cursors and first events.
    for (FarPtr p : {s.trackTable, s.arrangement, s.outNames, s.inNames, s.inRing, s.sysexRing,
                     s.longHdrA, s.longHdrB, s.inHdr[0], s.inHdr[15], s.notesStartMain[0],
                     s.thruNotesStart, s.freeFirst, s.curEntry, s.parallelEntry, s.recWrite,
                     s.tempoTrack.firstEvent, s.signatureTrack.firstEvent,
                     s.fixedSignature.firstEvent, s.signatureInForce.cursor})
      EXPECT_EQ(p, 0u) << round;
    EXPECT_EQ(s.hMidiOutA | s.hMidiOutB | s.hMidiIn | s.timerId, 0);
  }
}

TEST_F(EngineInit, CleanupAfterAFailedInitFreesWhatWasTaken) {
  // Refuse the input name table, the last block initialisation asks for: everything before it
  // (pool, rings, output table, buffers, open devices) must come back.
  choose(1, 2, 1);
  // A complete run first measures how many blocks initialisation holds, so the test need not
  // hard-code the number.
  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  const int blocksOfAFullInit = globalBlocksInUse() - blocksAtStart_;
  CLEANUP_FUNC_IN_DLL();

  // If a full run takes N blocks, allowing N - 1 refuses the last one. A new allocation placed
  // after the input names would be hit instead, and the expected code below would no longer match.
  globalSetRefuseAfter(blocksOfAFullInit - 1);
  EXPECT_EQ(INIT_FUNC_IN_DLL(), INIT_NO_INPUT_NAMES);
  const MidiHandle a = engineState().hMidiOutA;
  // The port was opened before the failure, so clean-up must close it as well as free memory.
  EXPECT_NE(a, 0);
  CLEANUP_FUNC_IN_DLL();
  EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
  EXPECT_EQ(sendShortMessage(a, NOTE_ON), MM_BAD_HANDLE);
}

TEST_F(EngineInit, TheOutputDoneMessageOfALongMessageSetsLongMsgDone) {
  choose(1, 0, 0);
  ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
  EngineState& s = engineState();
  MidiHeader& header = headerAt(s.longHdrA);
  const std::uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  std::memcpy(header.data, sysex, sizeof sysex);
  // Cut from 1024 to the 6 bytes copied in, so the rest of the buffer is not sent.
  header.bufferLength = sizeof sysex;
  clearLoopbackSent();

  // Initialisation leaves this at 1, so it is cleared first; otherwise the check after the send
  // would prove nothing.
  s.longMsgDone = 0;
  ASSERT_EQ(sendLongMessage(s.hMidiOutA, &header), MM_OK);
  EXPECT_EQ(s.longMsgDone, 1);
  const std::vector<LoopbackMessage> sent = loopbackSent(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].longData, std::vector<std::uint8_t>(std::begin(sysex), std::end(sysex)));

  // Other messages on the output callback leave it alone.
  s.longMsgDone = 0;
  MIDIOUTFUNC(0, 0x3C7, 0, 0, 0);
  EXPECT_EQ(s.longMsgDone, 0);
}

TEST(EngineCallbacks, TheTimerCallbackKeepsOutWhileEitherCallbackIsBusy) {
  struct Case {
    std::int16_t timerBusy, inputBusy;
    std::int16_t timerBusyAfter;  // a callback clears only the mark it set itself
  };
  // The second row shows a timer mark of 1 surviving a call that found it set. In the third the
  // input's mark stays at 1 while the timer's ends at 0.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}};
  EngineState& s = engineState();
  for (const Case& c : cases) {
    s.timerBusy = c.timerBusy;
    s.inputBusy = c.inputBusy;
    TIMEFUNC(1, 0, 0, 0, 0);
    EXPECT_EQ(s.timerBusy, c.timerBusyAfter) << c.timerBusy << c.inputBusy;
    EXPECT_EQ(s.inputBusy, c.inputBusy);
    MIDIINFUNC(1, MIDI_INPUT_DATA, 0, NOTE_ON, 0);
    EXPECT_EQ(s.inputBusy, c.inputBusy) << c.timerBusy << c.inputBusy;
  }
  // This test has no fixture to tidy up, and a mark left at 1 in the shared record would keep the
  // timer callback out.
  s.timerBusy = s.inputBusy = 0;
  EXPECT_EQ(WEP(0), 1);
  // Must be the address of the live record and not of a copy, since callers read and write the
  // engine's state through it.
  EXPECT_EQ(GET_POINTER_TO_DLL_DATA(), static_cast<void*>(&s));
}

}  // namespace
