// The program's side of the engine library: start-up with its error messages, the poll of the
// engine's flags, and the answers to the posted messages.
#include "shell/engine_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/pool.h"
#include "model/song_records.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "tests/support/scripted_windowing.h"

namespace {

// Two blocks keep the numbers small. The expected count of free chunks and the refusal counts in
// startFailures are both written in terms of this constant, so they follow when it changes.
constexpr int POOL_BLOCKS = 2;

// Writes each hook call down as text, arguments included, in the order of arrival. Comparing the
// whole list therefore checks which hooks ran, how often and in what order.
class RecordingHooks : public EngineLinkHooks {
 public:
  std::vector<std::string> calls;

  void stopTransport() override { calls.push_back("stopTransport"); }
  void stopEngineBookkeeping() override { calls.push_back("stopEngineBookkeeping"); }
  void finishPunch() override { calls.push_back("finishPunch"); }
  void showPositionDisplays() override { calls.push_back("showPositionDisplays"); }
  void showRecordState() override { calls.push_back("showRecordState"); }
  void showTransportPlaying() override { calls.push_back("showTransportPlaying"); }
  void showTransportStopped() override { calls.push_back("showTransportStopped"); }
  void showTempo(int bpm) override { calls.push_back("showTempo " + std::to_string(bpm)); }
  void drawThruMeter(std::uint8_t activity, std::uint8_t level) override {
    // std::to_string promotes both bytes to int, so a level of 100 is recorded as "100" and not as
    // the character with that code.
    calls.push_back("drawThruMeter " + std::to_string(activity) + " " + std::to_string(level));
  }
  void drawTrackMeters() override { calls.push_back("drawTrackMeters"); }
};

// The engine state, the memory counters and the loopback backend outlive a single test. SetUp
// therefore brings them to a known start, and TearDown stops the engine and checks that nothing
// stayed allocated or running. A test starts the engine, sets fields of the shared state by hand
// in place of the engine, and then looks at what one poll or one message made of them.
class EngineLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    globalSetRefuseAfter(-1);
    // The check in TearDown is against this count, not against zero, so blocks held before the
    // test do not count as leaks.
    blocksAtStart_ = globalBlocksInUse();
    std::memset(&engineState(), 0, sizeof(EngineState));
  }
  void TearDown() override {
    // This also runs after tests whose start failed or which stopped the engine themselves, so
    // stopEngine has to bear being called with nothing running.
    stopEngine();
    globalSetRefuseAfter(-1);
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
    EXPECT_EQ(loopbackTimerPeriods(), 0);
    // The loop has no body because taking the messages is the whole work: a message left in the
    // queue would otherwise turn up in the next test.
    for (PostedMessage m; takePostedMessage(m);) {
    }
  }

  // Starts with a small pool, port A on the first loopback output and the first input.
  void start() {
    ASSERT_EQ(startEngine([] {
                EngineState& s = engineState();
                // The callback runs after the program defaults are written and before the pool is
                // allocated, so this value replaces the default of 10.
                s.memBlocksWanted = POOL_BLOCKS;
                s.deviceA = 1;
                s.deviceIn = 1;
              }),
              0);
  }

  // One poll; the calls it made before the two meters, which every poll draws.
  std::vector<std::string> poll() {
    // A new recorder for each poll, so the list returned holds the calls of this poll alone.
    RecordingHooks hooks;
    pollEngine(hooks);
    EXPECT_GE(hooks.calls.size(), 2u);
    EXPECT_EQ(hooks.calls.back(), "drawTrackMeters");
    // Cuts off the thru meter and the track meters. For example "showPositionDisplays",
    // "drawThruMeter 0 0", "drawTrackMeters" becomes just "showPositionDisplays".
    hooks.calls.resize(hooks.calls.size() - 2);
    return hooks.calls;
  }

  // Holds the message boxes a test expects, each announced before the call that shows it. As a
  // member it is still there while TearDown stops the engine.
  ScriptedWindowing windowing_;
  int blocksAtStart_ = 0;
};

TEST_F(EngineLink, StartUpWritesTheProgramDefaultsBeforeTheSettingsAndSetsUpTheSong) {
  struct Seen {
    int blocks, timer, ccVolume, click;
  } seen{};
  ASSERT_EQ(startEngine([&] {
              EngineState& s = engineState();
              // Taken before the next statement overwrites memBlocksWanted, so it shows the
              // defaults. If the callback never ran, seen would keep its zeros and the checks
              // below would fail.
              seen = {s.memBlocksWanted, s.timerInterval, s.ccVolume, s.clickOn};
              s.memBlocksWanted = 3;  // what a settings file asks for
            }),
            0);
  EXPECT_EQ(seen.blocks, 10);
  EXPECT_EQ(seen.timer, 6);
  EXPECT_EQ(seen.ccVolume, 7);
  EXPECT_EQ(seen.click, 1);

  const EngineState& s = engineState();
  // Had the defaults been written after the callback, the pool would have 10 blocks here instead
  // of 3.
  EXPECT_EQ(poolBlockCount(), 3);
  EXPECT_EQ(s.memBlocksWanted, 3);
  // The tempo track, the signature track and the fixed signature took one chunk each.
  EXPECT_NE(+s.tempoTrack.firstEvent, 0u);
  EXPECT_NE(+s.signatureTrack.firstEvent, 0u);
  EXPECT_NE(+s.fixedSignature.firstEvent, 0u);
  // The signature in force starts out as the fixed one and shares its chunk, which is why three
  // chunks and not four are missing from the free count below.
  EXPECT_EQ(+s.signatureInForce.firstEvent, +s.fixedSignature.firstEvent);
  EXPECT_EQ(+s.freeChunks, 3 * CHUNKS_PER_BLOCK - 3);
  for (int t = 0; t < 24; ++t) {
    EXPECT_EQ(s.playEnableMain[t], 1) << t;
    EXPECT_EQ(s.playEnableParallel[t], 1) << t;
    EXPECT_EQ(s.playEnableTake[t], 1) << t;
  }
  // Names are padded with blanks to ten characters, and the blanks are part of the comparison.
  EXPECT_EQ(std::string(patternRecord(0).name), " PATTERN  ");
  EXPECT_EQ(std::string(patternRecord(PARALLEL_PATTERN).name), " PARALLEL ");
  EXPECT_EQ(trackRecord(3, 18).channel, 2);
  // Entry -1 ends at tick 3072, where the song begins; entry 0 runs from there for 6144 ticks,
  // which is 128 sixteenths of 48 ticks.
  EXPECT_EQ(+entryRecord(-1).endTick, 3072);
  EXPECT_EQ(+entryRecord(0).endTick, 9216);
  EXPECT_EQ(s.deviceMissing, 1);  // no device chosen
}

TEST_F(EngineLink, StartsAgainAfterAStopWithAFreshSong) {
  for (int round = 0; round < 3; ++round) {
    start();
    const EngineState& s = engineState();
    // The same count in every round shows that each start builds a new pool: chunks still taken
    // from the round before would lower it.
    EXPECT_EQ(+s.freeChunks, POOL_BLOCKS * CHUNKS_PER_BLOCK - 3) << round;
    EXPECT_NE(+s.tempoTrack.firstEvent, 0u) << round;
    stopEngine();
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_) << round;
  }
}

// One way for the start to fail: cause arms the failure, and code is both the result of
// startEngine and the number in its message box.
struct StartFailure {
  const char* name;
  std::function<void()> cause;
  int code;
};

class EngineLinkStartFailure : public EngineLink, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(EngineLinkStartFailure, ShowsTheMessageOfItsCodeAndCleansUp) {
  const StartFailure& f = GetParam();
  const std::string n = std::to_string(f.code);
  // Codes 7 and 8 come from the timer and get the driver text; the lower codes in the table get
  // the memory text. The box has to be announced first, because startEngine shows it before it
  // returns.
  windowing_.expectBox(f.code > 6 ? "Error " + n + "\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!"
                                  : "Error " + n + "\nCan't allocate memory!",
                       BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  // Armed right before the start, so that the refusal count applies to the blocks startEngine asks
  // for.
  f.cause();
  EXPECT_EQ(startEngine([] {
              EngineState& s = engineState();
              s.memBlocksWanted = POOL_BLOCKS;
              s.deviceA = 1;
              s.deviceB = 2;
              s.deviceIn = 1;
            }),
            f.code);
  globalSetRefuseAfter(-1);
  // Clean-up has run: every block back, no timer, the devices closed.
  EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
  EXPECT_EQ(loopbackTimerPeriods(), 0);
  EXPECT_EQ(tickLoopbackTimers(), 0);
  // A note-on packed with its status in the lowest byte: 0x90, key 0x3C (60), velocity 0x40 (64).
  // With the input closed nobody takes it.
  EXPECT_FALSE(feedLoopbackShort(0, 0x00403C90));
  const EngineState& s = engineState();
  // The OR of the four handles is zero only if each of them is zero.
  EXPECT_EQ(s.hMidiOutA | s.hMidiOutB | s.hMidiIn | s.timerId, 0);
}

// Initialisation asks for its blocks in a fixed order: the note lists, the pattern table, the
// arrangement, the pool's blocks, the two rings, the output table, the two long-message buffers,
// the sixteen input buffers, the input table. Refusing after n of them fails the n+1st.
const StartFailure startFailures[] = {
    {"PatternTable", [] { globalSetRefuseAfter(1); }, 1},
    {"Arrangement", [] { globalSetRefuseAfter(2); }, 1},
    {"FirstPoolBlock", [] { globalSetRefuseAfter(3); }, 2},
    {"OutputNameTable", [] { globalSetRefuseAfter(3 + POOL_BLOCKS + 2); }, 4},
    {"InputNameTable", [] { globalSetRefuseAfter(3 + POOL_BLOCKS + 2 + 1 + 2 + 16); }, 6},
    {"TimerCapabilities", [] { setLoopbackTimerCapsFailure(true); }, 7},
    {"PeriodicTimer", [] { setLoopbackTimerStartFailure(true); }, 8},
};
// The name of a row becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, EngineLinkStartFailure, ::testing::ValuesIn(startFailures),
                         [](const auto& row) { return std::string(row.param.name); });

// One notification of the engine: set raises it in the state, calls is what a single poll must
// make of it, and cleared tells whether the poll put the field back to rest.
struct NotificationCase {
  const char* name;
  std::function<void(EngineState&)> set;
  std::vector<std::string> calls;
  std::function<bool(const EngineState&)> cleared;
};

class EngineLinkPoll : public EngineLink, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(EngineLinkPoll, HandsEachNotificationOnOnceAndClearsIt) {
  const NotificationCase& c = GetParam();
  start();
  EngineState& s = engineState();
  // The only row that brings up a message box. name is a plain character pointer, so one side has
  // to be a std::string for the text to be compared and not the addresses.
  if (c.name == std::string("MaxLength"))
    windowing_.expectBox("You have reached max bar length!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  c.set(s);
  EXPECT_EQ(poll(), c.calls);
  EXPECT_TRUE(c.cleared(s));
  // Nothing is left for the next poll (the engine is stopped again in every case).
  s.stopped = 1;
  // A notification that was acted on but not cleared would show up again here.
  EXPECT_EQ(poll(), std::vector<std::string>{});
}

// Most rows raise a field to a nonzero value and expect 0 afterwards. recordSpace works the other
// way round: 0 is the notification and 1 the state of rest.
const NotificationCase notificationCases[] = {
    {"Idle", [](EngineState&) {}, {}, [](const EngineState&) { return true; }},
    {"Running", [](EngineState& s) { s.stopped = 0; }, {"showPositionDisplays"},
     [](const EngineState&) { return true; }},
    {"MovedFromOutside", [](EngineState& s) { s.posChangedExternally = 1; }, {"showPositionDisplays"},
     [](const EngineState& s) { return s.posChangedExternally == 0; }},
    {"PunchIn", [](EngineState& s) { s.punchState = 1; }, {"showRecordState"},
     [](const EngineState& s) { return s.punchState == 0; }},
    {"PunchOut", [](EngineState& s) { s.punchState = 2; }, {"finishPunch"},
     [](const EngineState& s) { return s.punchState == 0; }},
    {"RecordingOutOfSpace", [](EngineState& s) { s.recordSpace = 0; }, {"stopTransport"},
     [](const EngineState& s) { return s.recordSpace == 1; }},
    {"MaxLength", [](EngineState& s) { s.maxLengthReached = 1; }, {"stopTransport"},
     [](const EngineState& s) { return s.maxLengthReached == 0; }},
    {"SongStop", [](EngineState& s) { s.songStopReached = 1; },
     {"stopEngineBookkeeping", "showTransportStopped"},
     [](const EngineState& s) { return s.songStopReached == 0; }},
    {"TempoEvent", [](EngineState& s) { s.trackTempo = 97; }, {"showTempo 97"},
     [](const EngineState& s) { return s.trackTempo == 0; }},
    {"ExternalStart", [](EngineState& s) { s.extStarted = 1; }, {"showTransportPlaying"},
     [](const EngineState& s) { return s.extStarted == 0 && s.reqSendOne == 0; }},
    {"ExternalContinue", [](EngineState& s) { s.extContinued = 1; }, {"showTransportPlaying"},
     [](const EngineState& s) { return s.extContinued == 0; }},
    {"ExternalStop", [](EngineState& s) { s.extStoppedFlag = 1; }, {"showTransportStopped"},
     [](const EngineState& s) { return s.extStoppedFlag == 0; }},
    {"AllAtOnceInStepOrder",
     [](EngineState& s) {
       // The expected calls follow the steps of the poll, not the order of these assignments.
       // showTransportStopped comes twice, first for extStoppedFlag and later for songStopReached.
       // maxLengthReached stays out, so no box is needed.
       s.extStarted = s.extStoppedFlag = 1;
       s.posChangedExternally = 1;
       s.punchState = 2;
       s.recordSpace = 0;
       s.songStopReached = 1;
       s.trackTempo = 140;
     },
     {"showTransportPlaying", "showTransportStopped", "showPositionDisplays", "finishPunch",
      "stopTransport", "stopEngineBookkeeping", "showTransportStopped", "showTempo 140"},
     [](const EngineState& s) {
       return s.extStarted == 0 && s.extStoppedFlag == 0 && s.posChangedExternally == 0 &&
              s.punchState == 0 && s.recordSpace == 1 && s.songStopReached == 0 && s.trackTempo == 0;
     }},
};
INSTANTIATE_TEST_SUITE_P(Notifications, EngineLinkPoll, ::testing::ValuesIn(notificationCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineLink, TheMetersAreDrawnFromTheThruFieldsOnEveryPoll) {
  start();
  EngineState& s = engineState();
  s.thruActivity = 1;
  s.thruLevel = 100;
  RecordingHooks hooks;
  // Calls pollEngine directly, because poll() would cut off the two meter calls this test is
  // about.
  pollEngine(hooks);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"drawThruMeter 1 100", "drawTrackMeters"}));
}

TEST_F(EngineLink, ExternalStartWithClockOutputPassesOnAContinue) {
  start();
  EngineState& s = engineState();
  s.clockOut = 1;
  // Otherwise the poll would also have a new position to announce, and that uses the same request
  // fields as the Continue checked below.
  s.lastSentPosition = s.tickPos;  // the position is announced already
  s.extStarted = 1;
  EXPECT_EQ(poll(), std::vector<std::string>{"showTransportPlaying"});
  EXPECT_EQ(s.reqSendOne, 1);
  // 0xFB is the MIDI status byte for Continue.
  EXPECT_EQ(s.oneStatus, 0xFB);
  EXPECT_EQ(s.onePort, 0);
}

TEST_F(EngineLink, WithClockOutputAStoppedTransportAnnouncesEachNewPositionOnce) {
  start();
  EngineState& s = engineState();
  s.clockOut = 1;
  // No tick position equals -1, so the first poll is bound to find a new position.
  s.lastSentPosition = -1;
  s.tickPos = 3072 + 48 * 10;  // ten sixteenths into the song
  poll();
  EXPECT_EQ(+s.lastSentPosition, +s.tickPos);
  ASSERT_EQ(s.reqSendOne, 1);
  // 0xF2 is the MIDI song position pointer, which counts in sixteenths.
  EXPECT_EQ(s.oneStatus, 0xF2);
  // Ten sixteenths, plus the lead the receiver needs at 120 beats per minute (120/50 + 4).
  EXPECT_EQ(s.oneData1 + 128 * s.oneData2, 16);

  s.reqSendOne = 0;  // the engine took it
  poll();
  EXPECT_EQ(s.reqSendOne, 0);  // same position: nothing more

  s.clockOut = 0;
  s.tickPos = 6144;
  poll();
  EXPECT_EQ(s.reqSendOne, 0);  // without clock output nothing is announced
}

TEST_F(EngineLink, APositionChangeWhileRunningLocatesAndResumes) {
  start();
  EngineState& s = engineState();
  s.stopped = 0;
  requestPositionChange(6144 + 192);
  const std::vector<std::string> calls = poll();
  EXPECT_EQ(+s.tickPos, 6144 + 192);
  EXPECT_EQ(s.stopped, 0);  // resumed
  // Running and having moved both call for the position displays, yet one poll draws them once.
  EXPECT_EQ(calls, std::vector<std::string>{"showPositionDisplays"});

  // Stopped: it only locates.
  s.stopped = 1;
  requestPositionChange(3072 + 768);
  poll();
  EXPECT_EQ(+s.tickPos, 3072 + 768);
  EXPECT_EQ(s.stopped, 1);
}

// The poll gathers ten readings before it shows a tempo, so each case has exactly ten and leaves
// nothing over for the next.
TEST_F(EngineLink, ExternalTempoIsShownAsTheClampedMeanOfTenReadings) {
  struct Case {
    std::vector<int> readings;
    int shown;
  };
  const Case cases[] = {
      {{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}, 104},
      {{400, 400, 400, 400, 400, 400, 400, 400, 400, 400}, 325},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
  };
  start();
  EngineState& s = engineState();
  s.extSync = 1;
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    for (int reading : c.readings) {
      s.extTempo = static_cast<std::int16_t>(reading);
      for (std::string& call : poll()) shown.push_back(call);
    }
    // One entry for ten polls: the nine before the mean is complete show nothing.
    EXPECT_EQ(shown, std::vector<std::string>{"showTempo " + std::to_string(c.shown)});
  }
  s.extSync = 0;
  // Ten polls again, enough to complete a mean if readings were still being gathered with extSync
  // off.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(poll(), std::vector<std::string>{});
}

TEST_F(EngineLink, ACycleChangeRecomputesTheRestartValuesOnlyWithCycleOn) {
  start();
  EngineState& s = engineState();
  s.leftLocator = 6144;
  s.cycle = 0;
  noteCycleChanged();
  poll();
  // The state was zeroed in SetUp, so a cycleEntry of 0 means the values have not been computed.
  EXPECT_EQ(+s.cycleEntry, 0u);
  s.cycle = 1;
  noteCycleChanged();
  poll();
  EXPECT_NE(+s.cycleEntry, 0u);
}

TEST_F(EngineLink, PostedMessagesLocateAndReportErrors) {
  start();
  // The last field carries the tick to go to. For errors and returned buffers the number is in the
  // third field instead.
  handleEngineMessage({0, MSG_LOCATE, 0, 9216});
  EXPECT_EQ(engineState().tickPos, 9216);

  windowing_.expectBox("Error 10!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  handleEngineMessage({0, MSG_ERROR, 10, 0});
}

TEST_F(EngineLink, AReturnedInputBufferIsQueuedAgainOnlyWhenMarked) {
  start();
  EngineState& s = engineState();
  // inHdr holds far addresses, which farToHost turns into pointers the test can read through.
  auto header = [&](int i) -> MidiHeader& { return *reinterpret_cast<MidiHeader*>(farToHost(s.inHdr[i])); };
  auto queued = [&](int i) { return (midiHeaderFlags(header(i)) & MIDI_HEADER_QUEUED) != 0; };
  // A complete system exclusive message comes back in the first buffer queued.
  const std::uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  ASSERT_TRUE(feedLoopbackBytes(0, sysex, sizeof sysex));
  ASSERT_FALSE(queued(0));
  EXPECT_EQ(header(0).bytesRecorded, sizeof sysex);

  // The input callback marked the buffer as it came back; a message for an unmarked one does nothing.
  ASSERT_EQ(+s.inHdrReturned, 1);
  // Cleared by hand so that the message finds buffer 0 returned but unmarked.
  s.inHdrReturned = 0;
  handleEngineMessage({0, MSG_REQUEUE_INPUT, 0, 0});  // not marked: left alone
  EXPECT_FALSE(queued(0));

  s.inHdrReturned = 1 << 0;
  handleEngineMessage({0, MSG_REQUEUE_INPUT, 0, 0});
  EXPECT_TRUE(queued(0));
  EXPECT_EQ(+s.inHdrReturned, 0);

  // The timer's sweep of the mask does the same for every marked buffer.
  ASSERT_TRUE(feedLoopbackBytes(0, sysex, sizeof sysex));
  ASSERT_TRUE(feedLoopbackBytes(0, sysex, sizeof sysex));
  ASSERT_FALSE(queued(1));
  ASSERT_FALSE(queued(2));
  s.inHdrReturned = (1 << 1) | (1 << 2);
  requeueReturnedInputBuffers();
  EXPECT_TRUE(queued(1));
  EXPECT_TRUE(queued(2));
  EXPECT_EQ(+s.inHdrReturned, 0);
}

TEST_F(EngineLink, AMissingDeviceIsReportedOnceTheWindowExists) {
  start();  // port A and the input open
  // No box is announced for this call: with both devices open there is nothing to report.
  reportMissingDevices();
  engineState().deviceMissing = 1;
  windowing_.expectBox("Choose MIDI Setup from the Options menu to set up your MIDI interface!",
                       BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  reportMissingDevices();
}

}  // namespace
