// The input path on the manual clock: timed bytes from "Loopback In 1" and bytes queued as the
// engine's own output, parsed into the recording and passed through MIDI thru (port A, "Loopback
// Out 1"); filters and remap, the ring overflow, system exclusive, and the end of recording memory.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/byte_ring.h"
#include "engine/engine_init.h"
#include "model/chain_walk.h"
#include "tests/engine/midi_input_fixture.h"
#include "tests/support/chain_checker.h"

namespace {

using MidiInput = MidiInputFixture;

// One piece of input: after `afterMs` on the running clock, these bytes.
struct Piece {
  std::uint32_t afterMs;
  std::vector<int> bytes;
};
// A recorded event: the piece whose arrival time stamps it, and its bytes.
struct Expected {
  // Index into the case's pieces, so a filtered piece can be skipped: in the remap case the second
  // record names piece 2 because piece 1 gives nothing.
  int piece;
  int status;
  int data1;
  int data2;
};

struct InputCase {
  const char* name;
  void (*settings)(EngineState&);
  bool fromOwnOutput;  // queued in the ring as the output path does, not through the device
  std::vector<Piece> pieces;
  std::vector<Expected> recorded;
  std::vector<Bytes> thru;
};
// Cases show as their names in the test list.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }


void noSettings(EngineState&) {}

// In each row the recording holds the bytes as played, after filters and remap, while thru
// channel, transposition, velocity and compression alter only what goes out. Messages with one
// data byte show 0 as the second, as in 0xC1, 5, 0.
const InputCase INPUT_CASES[] = {
    {"running status from a keyboard: each note its own tick", noSettings, false,
     {{0, {0x90, 60, 100}}, {40, {62, 101}}, {40, {64, 0}}},
     {{0, 0x90, 60, 100}, {1, 0x90, 62, 101}, {2, 0x90, 64, 0}},
     {{0x90, 60, 100}, {0x90, 62, 101}, {0x90, 64, 0}}},
    {"running status in the ring itself", noSettings, true,
     {{0, {0x91, 60, 100}}, {40, {62, 101}}, {40, {0xC1, 5}}, {40, {6}}},
     {{0, 0x91, 60, 100}, {1, 0x91, 62, 101}, {2, 0xC1, 5, 0}, {3, 0xC1, 6, 0}},
     {{0x91, 60, 100}, {0x91, 62, 101}, {0xC1, 5, 0}, {0xC1, 6, 0}}},
    {"a status byte cut short by the next one leaves nothing behind", noSettings, true,
     {{0, {0x90, 60}}, {0, {0xB0, 7, 90}}},
     {{1, 0xB0, 7, 90}},
     {{0xB0, 7, 90}}},
    {"controller 1 remapped to 2; controller filterCtrl1 gives nothing",
     [](EngineState& s) {
       // The remap comes before both outlets: controller 1 is recorded and also sent as 2.
       // Controller 3 is there to show that others pass untouched.
       s.remapOn = 1;
       s.remapFrom = 1;
       s.remapTo = 2;
       s.filterCtrl1 = 7;
     },
     false, {{0, {0xB0, 1, 64}}, {10, {0xB0, 7, 100}}, {10, {0xB0, 3, 5}}},
     {{0, 0xB0, 2, 64}, {2, 0xB0, 3, 5}},
     {{0xB0, 2, 64}, {0xB0, 3, 5}}},
    {"each filter drops its kind, from the recording and from thru",
     [](EngineState& s) {
       // filterNotes covers note-offs as well as note-ons. Of the eight pieces only the last,
       // controller 10, matches no filter, hence index 7.
       s.filterNotes = 1;
       s.filterPolyPress = 1;
       s.filterProgram = 1;
       s.filterChanPress = 1;
       s.filterPitchWheel = 1;
       s.filterCtrl2 = 11;
     },
     false,
     {{0, {0x90, 60, 100}}, {0, {0x80, 60, 0}}, {0, {0xA0, 60, 20}}, {0, {0xC0, 4}}, {0, {0xD0, 30}},
      {0, {0xE0, 0, 64}}, {0, {0xB0, 11, 1}}, {10, {0xB0, 10, 40}}},
     {{7, 0xB0, 10, 40}},
     {{0xB0, 10, 40}}},
    {"thru on channel 5, transposed +12: C3 on channel 1 sounds C4 on channel 5, recorded as played",
     [](EngineState& s) {
       // thruChannel counts from 0, so 4 gives status 0x94. Transposition touches note numbers
       // only: 48 becomes 60, but controller 64 keeps its number.
       s.thruChannel = 4;
       s.thruTranspose = 12;
     },
     false, {{0, {0x90, 48, 90}}, {50, {0x80, 48, 64}}, {0, {0xB0, 64, 127}}},
     {{0, 0x90, 48, 90}, {1, 0x80, 48, 64}, {2, 0xB0, 64, 127}},
     {{0x94, 60, 90}, {0x84, 60, 64}, {0xB4, 64, 127}}},
    {"thru velocity and compression apply to note-on velocities only",
     [](EngineState& s) {
       // With both settings on, velocity 100 leaves as 92. Velocity 0 must stay 0, or a release
       // would turn into a sounding note. The 0xA0 message keeps its pressure of 100; only its
       // note number is transposed, 40 + 100 held at 127.
       s.thruVelocity = 10;
       s.thruCompress = 1;
       s.thruTranspose = 100;  // clamped at 127
     },
     false, {{0, {0x90, 40, 100}}, {0, {0x90, 40, 0}}, {0, {0xA0, 40, 100}}},
     {{0, 0x90, 40, 100}, {1, 0x90, 40, 0}, {2, 0xA0, 40, 100}},
     {{0x90, 127, 92}, {0x90, 127, 0}, {0xA0, 127, 100}}},
    {"no thru on the off channel, recording goes on",
     [](EngineState& s) {
       s.thruChannel = 9;
       s.thruOffChannel = 9;
     },
     false, {{0, {0x90, 36, 100}}}, {{0, 0x90, 36, 100}}, {}},
    {"no thru with MIDI thru off", [](EngineState& s) { s.midiThru = 0; }, false, {{0, {0xE3, 1, 2}}},
     {{0, 0xE3, 1, 2}}, {}},
};

class InputCases : public MidiInputFixture, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCases, RecordsAndPassesThru) {
  const InputCase& c = GetParam();
  EngineState& s = engineState();
  c.settings(s);
  recordFrom(SONG_START);
  // Forgets whatever the start sent, so that port A holds only what the pieces cause.
  clearSent();
  std::vector<Tick> arrival;
  for (const Piece& piece : c.pieces) {
    advance(piece.afterMs);
    // Read before the bytes go in: the song does not move inside a feed, so this is the tick the
    // parser stamps on the piece's events.
    arrival.push_back(now());
    if (c.fromOwnOutput) {
      // queueInputByte only fills the ring. parseInput is called by hand right after, so the bytes
      // are stamped with this piece's tick and not with that of a later timer pass.
      for (int b : piece.bytes) queueInputByte(static_cast<std::uint8_t>(b));
      parseInput();
    } else {
      std::vector<std::uint8_t> raw(piece.bytes.begin(), piece.bytes.end());
      ASSERT_TRUE(feedLoopbackBytes(0, raw.data(), raw.size()));
    }
  }
  std::vector<ChainEvent> expected;
  for (const Expected& e : c.recorded)
    expected.push_back(shortEvent(static_cast<std::uint8_t>(e.status), static_cast<std::uint32_t>(arrival[e.piece]),
                                  e.data1, e.data2));
  EXPECT_EQ(recorded(), expected);
  std::vector<Bytes> thru;
  for (const Bytes& b : bytes(PORT_A))
    if (b.status < 0xF0) thru.push_back(b);
  EXPECT_EQ(thru, c.thru);
  EXPECT_EQ(+s.somethingRecorded, c.recorded.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, InputCases, ::testing::ValuesIn(INPUT_CASES),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                           std::string name = info.param.name;
                           // GoogleTest wants only letters, digits and underscores in a test name.
                           // Each other character becomes its own underscore, so "2; c" gives
                           // "2__c", and two cases must not end up with the same name.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(MidiInput, NotesLaterInTimeGetLaterTicksWhileNothingIsRecordedWhenStopped) {
  EngineState& s = engineState();
  recordFrom(SONG_START);
  advance(100);
  const Tick first = now();
  feed({0x90, 60, 100});
  advance(500);
  const Tick second = now();
  feed({0x80, 60, 0});
  // 500 ms are one quarter note at 120 beats per minute; asking for 150 of the 192 ticks leaves
  // room for the timer's step.
  EXPECT_GT(second, first + 150) << "500 ms at 120 beats per minute are about 192 ticks";
  EXPECT_EQ(recorded(), (std::vector<ChainEvent>{noteOn(first, 0, 60, 100), noteOff(second, 0, 60, 0)}));

  sharedStore(&s.recordingActive, std::uint8_t{0});
  feed({0x90, 61, 100});
  EXPECT_EQ(recorded().size(), 2u) << "nothing is stored while recording is not active";
}

// No recording is started: thru and its note list work without one. A note-on with velocity 0
// takes its note off the list just as 0x80 does, yet leaves on port B in the form it came.
TEST_F(MidiInput, ThruKeepsItsNoteListUntilTheNoteOffs) {
  engineState().thruPort = 1;  // thru on port B
  feed({0x90, 60, 100, 0x90, 62, 100});
  EXPECT_EQ(soundingNoteCount(thruNoteList()), 2);
  feed({0x80, 60, 0, 0x90, 62, 0});
  EXPECT_EQ(soundingNoteCount(thruNoteList()), 0);
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0x90, 62, 0}}));
  EXPECT_TRUE(bytes(PORT_A).empty());
}

TEST_F(MidiInput, AFloodOverflowsTheRingWithOneErrorAndRecordingGoesOn) {
  EngineState& s = engineState();
  recordFrom(SONG_START);
  // The ring holds one byte less than its size, and a message goes in whole or not at all, so the
  // division rounds down to full messages of three bytes.
  const int fitting = (SHORT_RING_BYTES - 1) / 3;  // whole note messages the ring holds
  // While the timer callback is in its pass the input only queues.
  sharedStore(&s.timerBusy, std::int16_t{1});
  // Thirty messages more than fit. The note numbers run in sequence, so a lost or cut message
  // among those that fitted would show as a shift.
  for (int i = 0; i < fitting + 30; ++i) feed({0x90, i % 128, 100});
  sharedStore(&s.timerBusy, std::int16_t{0});
  std::vector<PostedMessage> messages = posted();
  ASSERT_EQ(messages.size(), 1u) << "one message for the flood, not one per byte";
  EXPECT_EQ(messages[0].message, MSG_ERROR);
  EXPECT_EQ(messages[0].wParam, INPUT_RING_FULL_ERROR);

  advance(10);  // the timer parses what was queued
  EXPECT_TRUE(shortInputRing().empty());
  feed({0x90, 127, 1});
  const std::vector<ChainEvent> events = recorded();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(fitting + 1));
  for (int i = 0; i < fitting; ++i) EXPECT_EQ(events[i].byte0, i % 128) << i;
  EXPECT_EQ(events.back().byte0, 127) << "recording goes on after the flood";
  EXPECT_EQ(events.back().byte1, 1);

  sharedStore(&s.timerBusy, std::int16_t{1});
  for (int i = 0; i < fitting + 1; ++i) feed({0x90, 1, 1});
  sharedStore(&s.timerBusy, std::int16_t{0});
  EXPECT_EQ(posted().size(), 1u) << "a second flood is reported again once the ring was emptied";
}

TEST_F(MidiInput, TheEnginesOwnOutputFloodingTheRingIsReportedOnceAndQueuedInWholeMessages) {
  EngineState& s = engineState();
  s.internalRecPort = 1;  // port A's output is recorded
  const int fitting = (SHORT_RING_BYTES - 1) / 3;
  // Each call puts three bytes into the ring, and no timer pass runs in between to empty it.
  for (int i = 0; i < fitting + 20; ++i) sendEcho(PORT_A, 0x90, 60, 100);
  ASSERT_EQ(posted().size(), 1u) << "one message for the flood, not one per byte";
  std::uint8_t byte;
  int queued = 0;
  while (shortInputRing().take(byte)) ++queued;
  EXPECT_EQ(queued, fitting * 3) << "no message is cut in the ring";
  s.internalRecPort = 0;
}

TEST_F(MidiInput, SystemExclusiveOfTenDataBytesFillsTheEventSlotAndTwoContinuationSlots) {
  EngineState& s = engineState();
  recordFrom(SONG_START);
  advance(100);
  const Tick at = now();
  feed({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x7E, 0xF7});
  feed({0x90, 60, 100});
  const std::vector<ChainEvent> events = recorded();
  ASSERT_EQ(events.size(), 2u);
  // F0 is not stored but F7 is: ten data bytes and F7 make eleven, laid out as 2, 6 and 3.
  // sysexBytesIn counts the bytes on the wire instead, F0 included, hence 12.
  EXPECT_EQ(events[0], sysex(at, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x7E, 0xF7}));
  EXPECT_EQ(slotCount(events[0]), 3) << "event slot (2 bytes) + 6 + 3";
  EXPECT_EQ(events[1], noteOn(at, 0, 60, 100));
  EXPECT_EQ(+s.sysexBytesIn, 12);
  EXPECT_EQ(+s.sysexStarted, 1);
  EXPECT_EQ(+s.sysexOpen, 0);
  EXPECT_EQ(+s.sysexInProgress, 0);

  const std::vector<PostedMessage> messages = posted();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, MSG_REQUEUE_INPUT) << "the buffer goes back to the device";
  EXPECT_EQ(+s.inHdrReturned, 0) << "and its mark is cleared when it is queued again";
}

TEST_F(MidiInput, ALongMessageAcrossBuffersAndAnUnfinishedOneKeepEveryByteInOrder) {
  EngineState& s = engineState();
  recordFrom(SONG_START);
  // 2500 data bytes: the 2048-byte buffers come back full and the ring is drained every 201.
  std::vector<std::uint8_t> message = {0xF0};
  for (int i = 0; i < 2500; ++i) message.push_back(static_cast<std::uint8_t>(i % 128));
  message.push_back(0xF7);
  // With F0 and F7 the message is 2502 bytes, more than one input buffer of 2048 can hold, so its
  // pieces must be joined in order.
  ASSERT_TRUE(feedLoopbackBytes(0, message.data(), message.size()));
  posted();
  // Unfinished: a note-off follows three data bytes (the status ends it on the wire).
  feed({0xF0, 1, 2, 3, 0x80, 60, 0});
  const std::vector<ChainEvent> events = recorded();
  ASSERT_EQ(events.size(), 3u);
  std::vector<std::uint8_t> data(message.begin() + 1, message.end());
  EXPECT_EQ(events[0], sysex(events[0].time, data));
  EXPECT_EQ(events[1], sysex(events[1].time, {1, 2, 3}));
  EXPECT_EQ(events[2], noteOff(events[2].time, 0, 60, 0)) << "the short message after it is not dropped";
  EXPECT_EQ(+s.sysexOpen, 1) << "the unfinished message stays open for the take-over to refuse";
  EXPECT_EQ(+s.sysexInProgress, 0);
  // 2502 bytes of the first message and 4 of the second (F0, 1, 2, 3) make 2506. The status 0x80
  // that cuts the second short is not counted, and no F7 is added to its recorded data.
  EXPECT_EQ(+s.sysexBytesIn, static_cast<int>(message.size()) + 4);
}

TEST_F(MidiInput, FilteredSystemExclusiveIsNotRecorded) {
  EngineState& s = engineState();
  s.filterSysex = 1;
  recordFrom(SONG_START);
  // The note behind F7 shows that the parser skips exactly the filtered message and picks up again
  // after it.
  feed({0xF0, 1, 2, 3, 4, 0xF7, 0x90, 70, 1});
  const std::vector<ChainEvent> events = recorded();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, 0x90);
  EXPECT_EQ(+s.sysexOpen, 0);
}

TEST_F(MidiInput, RecordingMemoryRunsOutKeepingTheChainTerminable) {
  EngineState& s = engineState();
  // Leave five chunks free.
  std::vector<FarPtr> held;
  while (s.freeChunks > 5) held.push_back(takeChunk());
  recordFrom(SONG_START);
  // The writer keeps the last free chunk and the last slot before it for END.
  const int room = (5 - 1) * 32 - 1;
  // Ten notes more than fit. Once the room is gone recordSpace and recordingActive are both 0, the
  // later notes are dropped, and recorded() can still write its END.
  for (int i = 0; i < room + 10; ++i) feed({0x90, i % 128, 100});
  EXPECT_EQ(+s.recordSpace, 0);
  EXPECT_EQ(+s.recordingActive, 0);
  const std::vector<ChainEvent> events = recorded();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(room)) << "everything up to the reserve is kept";
  EXPECT_EQ(events.back().byte0, (room - 1) % 128);
  EXPECT_TRUE(freeChainIsValid());
  // Gives back the chunks taken at the start. releaseChain is passed the address of an event, so
  // each chunk address is moved on by FIRST_EVENT_OFFSET.
  for (FarPtr chunk : held) releaseChain(chunk + FIRST_EVENT_OFFSET, 1);
}

}  // namespace
