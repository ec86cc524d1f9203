// Device lists, handles and MIDI output, watched through the loopback backend.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "tests/platform/loopback_fixture.h"

namespace {

using MidiOutputTest = LoopbackTest;

std::string outputName(int device, std::size_t size = 64) {
  std::vector<char> name(size, '#');
  if (midiOutputName(device, name.data(), size) != MM_OK) return "<none>";
  return name.data();
}

std::string inputName(int device) {
  char name[64];
  if (midiInputName(device, name, sizeof name) != MM_OK) return "<none>";
  return name;
}

TEST_F(MidiOutputTest, ListsNameEveryDeviceAndTheMapperOnlyWhereOffered) {
  struct Case {
    LoopbackSetup setup;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    std::string outputMapper;
    std::string inputMapper;
  };
  const Case cases[] = {
      {{2, 1, false, false}, {"Loopback Out 1", "Loopback Out 2"}, {"Loopback In 1"}, "<none>", "<none>"},
      {{3, 0, true, false}, {"Loopback Out 1", "Loopback Out 2", "Loopback Out 3"}, {}, "Loopback Mapper", "<none>"},
      {{0, 2, false, true}, {}, {"Loopback In 1", "Loopback In 2"}, "<none>", "Loopback Mapper"},
  };
  for (const Case& c : cases) {
    setLoopbackSetup(c.setup);
    // The new setup takes effect at a count, so both counts must run before the names are read.
    ASSERT_EQ(midiOutputCount(), static_cast<int>(c.outputs.size()));
    ASSERT_EQ(midiInputCount(), static_cast<int>(c.inputs.size()));
    for (std::size_t k = 0; k < c.outputs.size(); ++k) EXPECT_EQ(outputName(static_cast<int>(k)), c.outputs[k]);
    for (std::size_t k = 0; k < c.inputs.size(); ++k) EXPECT_EQ(inputName(static_cast<int>(k)), c.inputs[k]);
    // Device -1 is the mapper, and it is not part of either count.
    EXPECT_EQ(outputName(-1), c.outputMapper);
    EXPECT_EQ(inputName(-1), c.inputMapper);
    // One past either end of the list is no device.
    EXPECT_EQ(outputName(static_cast<int>(c.outputs.size())), "<none>");
    EXPECT_EQ(inputName(-2), "<none>");
  }
}

TEST_F(MidiOutputTest, NamesAreCutToTheCallersBuffer) {
  // Room for 5 holds four characters and the terminator. "Loopback Out 1" has 14 characters, so 15
  // is the exact fit.
  EXPECT_EQ(outputName(0, 5), "Loop");
  EXPECT_EQ(outputName(0, 15), "Loopback Out 1");
  // With room for one byte the name shrinks to its terminator and still succeeds; with none, even
  // the terminator cannot be written and the call is refused.
  char one[1] = {'#'};
  EXPECT_EQ(midiOutputName(0, one, 1), MM_OK);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(midiOutputName(0, one, 0), MM_BAD_PARAM);
}

TEST_F(MidiOutputTest, TheListStaysAsCountedUntilTheNextCount) {
  ASSERT_EQ(midiOutputCount(), 2);
  // Five outputs now exist in the setup, but the list of two stays in force, so index 4 is refused
  // by name and by open until the count below.
  setLoopbackSetup({5, 1, false, false});
  EXPECT_EQ(outputName(4), "<none>");  // names and opens use the list last counted
  MidiHandle h = 0;
  EXPECT_EQ(openMidiOutput(&h, 4, recordCall, 0), MM_BAD_DEVICE);
  ASSERT_EQ(midiOutputCount(), 5);
  EXPECT_EQ(outputName(4), "Loopback Out 5");
}

TEST_F(MidiOutputTest, WhileTheListsAreHeldEveryCountSeesTheListsTheHoldBeganWith) {
  ASSERT_EQ(midiOutputCount(), 2);
  setLoopbackSetup({3, 2, false, false});
  // The last count gave 2; the hold itself takes in the setup of 3 and 2.
  holdDeviceLists();  // begins with fresh lists
  EXPECT_EQ(midiOutputCount(), 3);
  EXPECT_EQ(midiInputCount(), 2);
  setLoopbackSetup({5, 4, false, false});
  // An inner hold adds a level without reading the lists anew, so the setup of 5 and 4 stays
  // unseen.
  holdDeviceLists();  // nested
  EXPECT_EQ(midiOutputCount(), 3);
  releaseDeviceLists();
  EXPECT_EQ(midiOutputCount(), 3) << "the outer hold still stands";
  EXPECT_EQ(midiInputCount(), 2);
  MidiHandle h = 0;
  EXPECT_EQ(openMidiOutput(&h, 4, recordCall, 0), MM_BAD_DEVICE) << "opens number the held list";
  // The last matching release ends the hold, and the next counts read the current setup again.
  releaseDeviceLists();
  EXPECT_EQ(midiOutputCount(), 5);
  EXPECT_EQ(midiInputCount(), 4);
  releaseDeviceLists();  // one release too many changes nothing
  // Had the surplus release left the lists held or upset, this setup would not show up in the
  // count.
  setLoopbackSetup({1, 1, false, false});
  EXPECT_EQ(midiOutputCount(), 1);
}

TEST_F(MidiOutputTest, HandlesAreSmallDistinctAndRetiredAtClose) {
  ASSERT_EQ(midiOutputCount(), 2);
  ASSERT_EQ(midiInputCount(), 1);
  const MidiHandle a = openOutput(0);
  const MidiHandle b = openOutput(1);
  const MidiHandle in = openInput(0);
  // Handles must be above zero, because zero is what a failed open leaves behind.
  for (MidiHandle h : {a, b, in}) EXPECT_GT(h, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(a, in);
  EXPECT_NE(b, in);

  // A handle is only good for its own kind.
  EXPECT_EQ(closeMidiOutput(in), MM_BAD_HANDLE);
  EXPECT_EQ(sendShortMessage(in, 0x403C90), MM_BAD_HANDLE);
  EXPECT_EQ(startMidiInput(a), MM_BAD_HANDLE);

  ASSERT_EQ(closeMidiOutput(a), MM_OK);
  forget(a);
  EXPECT_EQ(closeMidiOutput(a), MM_BAD_HANDLE);
  EXPECT_EQ(sendShortMessage(a, 0x403C90), MM_BAD_HANDLE);
  // Reopening the same device gives a new handle: the old one stays dead.
  const MidiHandle again = openOutput(0);
  EXPECT_NE(again, a);
  EXPECT_EQ(sendShortMessage(a, 0x403C90), MM_BAD_HANDLE);
  EXPECT_EQ(sendShortMessage(again, 0x403C90), MM_OK);
  // One message, from the new handle: the sends through the closed handle left no trace on the
  // device they once shared.
  EXPECT_EQ(loopbackSent(0).size(), 1u);

  for (MidiHandle bad : {MidiHandle{0}, MidiHandle{-1}, MidiHandle{32767}}) {
    EXPECT_EQ(sendShortMessage(bad, 0x403C90), MM_BAD_HANDLE) << bad;
  }
}

TEST_F(MidiOutputTest, OpenFailsOnDemandForOneDeviceAndLeavesTheHandleZero) {
  setLoopbackSetup({2, 1, true, false});
  ASSERT_EQ(midiOutputCount(), 2);
  ASSERT_EQ(midiInputCount(), 1);
  // The first argument picks outputs (true) or inputs (false), the second the device, and the last
  // turns the failure on or off.
  setLoopbackOpenFailure(true, 1, true);
  setLoopbackOpenFailure(false, 0, true);
  // Starts at 77 so that a zero afterwards must have been written by the failing call.
  MidiHandle h = 77;
  EXPECT_EQ(openMidiOutput(&h, 1, recordCall, 0), MM_OPEN_FAILED);
  EXPECT_EQ(h, 0);
  h = 77;
  EXPECT_EQ(openMidiInput(&h, 0, recordCall, 0), MM_OPEN_FAILED);
  EXPECT_EQ(h, 0);
  h = 77;
  EXPECT_EQ(openMidiInput(&h, -1, recordCall, 0), MM_BAD_DEVICE);  // no input mapper here
  EXPECT_EQ(h, 0);
  EXPECT_EQ(openMidiOutput(&h, 0, nullptr, 0), MM_BAD_PARAM);

  // The other devices and the mapper still open; the mapper records as device -1.
  const MidiHandle a = openOutput(0);
  const MidiHandle mapper = openOutput(-1);
  ASSERT_NE(mapper, 0);
  // Status 90 with note 01 and velocity 0. It is recorded under device -1 and not passed on to
  // device 0.
  EXPECT_EQ(sendShortMessage(mapper, 0x0190), MM_OK);
  EXPECT_EQ(loopbackSent(-1).size(), 1u);
  EXPECT_TRUE(loopbackSent(0).empty());
  EXPECT_NE(a, 0);
  setLoopbackOpenFailure(true, 1, false);
  EXPECT_NE(openOutput(1), 0);
}

TEST_F(MidiOutputTest, ShortMessagesAreRecordedWithTheClockTimeTheyWereSentAt) {
  const MidiHandle a = openOutput(0);
  const MidiHandle b = openOutput(1);
  setLoopbackClock(100);
  EXPECT_EQ(sendShortMessage(a, 0x7F3C90), MM_OK);  // note-on C4
  setLoopbackClock(106);
  // The status C3 is the low byte and the program 05 sits above it.
  EXPECT_EQ(sendShortMessage(a, 0x05C3), MM_OK);    // program change, one data byte
  EXPECT_EQ(sendShortMessage(b, 0xF8), MM_OK);      // clock
  // No status, or no short message: refused and not sent.
  EXPECT_EQ(sendShortMessage(a, 0x403C), MM_BAD_PARAM);
  EXPECT_EQ(sendShortMessage(a, 0xF0), MM_BAD_PARAM);
  EXPECT_EQ(sendShortMessage(a, 0xF7), MM_BAD_PARAM);

  // Each entry holds the clock time, the packed short message and the bytes of a long one, empty
  // here. Comparing whole lists also shows that the three refused sends left nothing behind.
  const std::vector<LoopbackMessage> expectA = {{100, 0x7F3C90, {}}, {106, 0x05C3, {}}};
  EXPECT_EQ(loopbackSent(0), expectA);
  EXPECT_EQ(loopbackSent(1), (std::vector<LoopbackMessage>{{106, 0xF8, {}}}));
  clearLoopbackSent();
  EXPECT_TRUE(loopbackSent(0).empty());
}

TEST_F(MidiOutputTest, LongMessageIsSentAndSignalledDoneWithItsHeader) {
  const MidiHandle a = openOutput(0, 0xABCD);
  MidiHeader* header = arenaHeaders(1, 1024)[0];
  // The values wrap after 255, so the block contains bytes of 0x80 and above and ends in 0xE7, not
  // F7. The loopback is expected to record it byte for byte all the same.
  std::iota(header->data, header->data + 1000, std::uint8_t{0});
  header->data[0] = 0xF0;
  // bufferLength sets how much is sent: 1000 bytes of the 1024 available.
  header->bufferLength = 1000;
  ASSERT_EQ(prepareOutputHeader(a, header), MM_OK);
  EXPECT_EQ(midiHeaderFlags(*header), MIDI_HEADER_PREPARED);
  setLoopbackClock(42);

  ASSERT_EQ(sendLongMessage(a, header), MM_OK);
  // The done call passes the header's address as its first parameter and 0 as its second. It has
  // already come when sendLongMessage returns, so the test needs no wait.
  const CallbackCall done{static_cast<std::uint32_t>(a), MIDI_OUTPUT_DONE, 0xABCD,
                          reinterpret_cast<std::uintptr_t>(header), 0};
  EXPECT_EQ(recordedCalls, std::vector<CallbackCall>{done});
  EXPECT_EQ(midiHeaderFlags(*header), MIDI_HEADER_PREPARED | MIDI_HEADER_DONE);
  const std::vector<std::uint8_t> sent(header->data, header->data + 1000);
  EXPECT_EQ(loopbackSent(0), (std::vector<LoopbackMessage>{{42, 0, sent}}));

  // The same header goes again once done; unprepared, it is refused.
  EXPECT_EQ(sendLongMessage(a, header), MM_OK);
  // A second send without a new prepare brings a second done call; the refused send further down
  // adds none.
  EXPECT_EQ(recordedCalls.size(), 2u);
  EXPECT_EQ(unprepareOutputHeader(a, header), MM_OK);
  EXPECT_EQ(midiHeaderFlags(*header) & MIDI_HEADER_PREPARED, 0u);
  EXPECT_EQ(sendLongMessage(a, header), MM_NOT_PREPARED);
  EXPECT_EQ(recordedCalls.size(), 2u);
}

TEST_F(MidiOutputTest, LongMessagesThatCannotGoAreRefusedWithoutADoneSignal) {
  const MidiHandle a = openOutput(0);
  const MidiHandle b = openOutput(1);
  std::vector<MidiHeader*> headers = arenaHeaders(2, 1024);
  MidiHeader* onA = headers[0];
  MidiHeader* notPrepared = headers[1];
  ASSERT_EQ(prepareOutputHeader(a, onA), MM_OK);
  // Starting 4 bytes into aligned room gives an address unfit for a header with 8-byte pointers,
  // and the 8 spare bytes keep the shifted header inside the array.
  alignas(MidiHeader) std::uint8_t misalignedRoom[sizeof(MidiHeader) + 8] = {};
  auto* misaligned = reinterpret_cast<MidiHeader*>(misalignedRoom + 4);

  struct Case {
    const char* what;
    MidiHandle handle;
    MidiHeader* header;
    std::uint32_t length;
    int result;
  };
  const Case cases[] = {
      {"not prepared", a, notPrepared, 10, MM_NOT_PREPARED},
      {"prepared on the other port", b, onA, 10, MM_NOT_PREPARED},
      {"one byte too long", a, onA, MIDI_LONG_MESSAGE_MAX + 1, MM_TOO_LONG},
      {"empty", a, onA, 0, MM_BAD_PARAM},
      {"no header", a, nullptr, 10, MM_BAD_PARAM},
      {"misaligned header", a, misaligned, 10, MM_BAD_PARAM},
  };
  for (const Case& c : cases) {
    // Several cases share onA, so each sets its own length just before sending. The null and
    // misaligned pointers are skipped because writing through them would be undefined.
    if (c.header != nullptr && c.header != misaligned) c.header->bufferLength = c.length;
    EXPECT_EQ(sendLongMessage(c.handle, c.header), c.result) << c.what;
  }
  EXPECT_TRUE(recordedCalls.empty());
  EXPECT_TRUE(loopbackSent(0).empty());
  EXPECT_TRUE(loopbackSent(1).empty());
  // Still prepared, with neither a queued nor a done flag: a refusal leaves the header ready for a
  // proper send.
  EXPECT_EQ(midiHeaderFlags(*onA), MIDI_HEADER_PREPARED);
}

TEST_F(MidiOutputTest, HeaderPreparationFailsOnDemand) {
  const MidiHandle a = openOutput(0);
  MidiHeader* header = arenaHeaders(1, 1024)[0];
  setLoopbackPrepareFailure(true);
  EXPECT_EQ(prepareOutputHeader(a, header), MM_PREPARE_FAILED);
  // A failed prepare must leave no flag set, so that the same header can be prepared once the
  // failure is turned off.
  EXPECT_EQ(midiHeaderFlags(*header), 0u);
  setLoopbackPrepareFailure(false);
  EXPECT_EQ(prepareOutputHeader(a, header), MM_OK);
  // The header is already prepared here, yet handle 0 is what decides the result.
  EXPECT_EQ(prepareOutputHeader(0, header), MM_BAD_HANDLE);
}

TEST_F(MidiOutputTest, TheBackendStaysWhileADeviceIsOpen) {
  const MidiHandle a = openOutput(0);
  // Refused because of the open output, and the current backend stays in force. After the close
  // the choice succeeds again, which is what TearDown relies on to notice devices left open.
  EXPECT_FALSE(setMultimediaBackend(MultimediaBackend::system));
  EXPECT_EQ(multimediaBackend(), MultimediaBackend::loopback);
  EXPECT_EQ(closeMidiOutput(a), MM_OK);
  forget(a);
  EXPECT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
}

}  // namespace
