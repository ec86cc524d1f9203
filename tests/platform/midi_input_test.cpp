// MIDI input: short messages, system exclusive data in queued buffers, start, stop and reset,
// fed through the loopback backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/platform/loopback_fixture.h"

namespace {

// Reads hex numbers separated by blanks and stops at the first text that is not one; empty text
// gives no bytes.
std::vector<std::uint8_t> hexBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  unsigned value;
  while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

// What the input callback saw, one line per call: "S 7F3C90" for a short message (param1),
// "L 3 F0 01 F7" for a returned buffer (user word, then the bytes it held when it came back).
std::string describeCalls() {
  std::string text;
  char part[16];
  for (std::size_t k = 0; k < recordedCalls.size(); ++k) {
    const CallbackCall& call = recordedCalls[k];
    if (call.message == MIDI_INPUT_DATA) {
      // Hex without leading zeros, so a note-on with velocity 0 (0x003E90) reads "S 3E90". The
      // longest text, two characters and eight digits, fits `part` with its terminator.
      std::snprintf(part, sizeof part, "S %X", static_cast<unsigned>(call.param1));
      text += part;
    } else if (call.message == MIDI_INPUT_LONG_DATA) {
      text += "L " + std::to_string(reinterpret_cast<const MidiHeader*>(call.param1)->user);
      for (std::uint8_t byte : returnedBytes[k]) {
        std::snprintf(part, sizeof part, " %02X", byte);
        text += part;
      }
    } else {
      text += "? " + std::to_string(call.message);
    }
    text += "\n";
  }
  return text;
}

class MidiInputTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // Counting comes before opening, since opens go by the device list last counted.
    ASSERT_EQ(midiInputCount(), 1);
    in_ = openInput(0, 0x51);
    ASSERT_NE(in_, 0);
  }
  // Prepares and queues `count` buffers of `bytes` each (user word = index).
  std::vector<MidiHeader*> queueBuffers(int count, std::uint32_t bytes) {
    std::vector<MidiHeader*> headers = arenaHeaders(count, bytes);
    for (MidiHeader* h : headers) {
      EXPECT_EQ(prepareInputHeader(in_, h), MM_OK);
      EXPECT_EQ(addInputBuffer(in_, h), MM_OK);
    }
    return headers;
  }
  // A failed ASSERT_TRUE leaves just this helper, not the test that called it, and needs a
  // function returning void.
  void feed(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(feedLoopbackBytes(0, bytes.data(), bytes.size()));
  }
  MidiHandle in_ = 0;
};

// A feed returns true for an open device even when the input is not started, so delivery has to be
// judged from the recorded calls.
TEST_F(MidiInputTest, ShortMessagesArriveOnlyBetweenStartAndStop) {
  setLoopbackClock(250);
  ASSERT_TRUE(feedLoopbackShort(0, 0x403C90));
  EXPECT_TRUE(recordedCalls.empty());
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  ASSERT_TRUE(feedLoopbackShort(0, 0x403C90));
  // The status is the low byte: 0x403C90 is status 90, note 3C, velocity 40. The last field is the
  // loopback clock at the time of the feed.
  const CallbackCall noteOn{static_cast<std::uint32_t>(in_), MIDI_INPUT_DATA, 0x51, 0x403C90, 250};
  EXPECT_EQ(recordedCalls, std::vector<CallbackCall>{noteOn});
  ASSERT_EQ(stopMidiInput(in_), MM_OK);
  ASSERT_TRUE(feedLoopbackShort(0, 0x403E90));
  EXPECT_EQ(recordedCalls.size(), 1u);
  EXPECT_FALSE(feedLoopbackShort(1, 0x403C90));  // no such open device
}

TEST_F(MidiInputTest, TheByteStreamBecomesShortMessagesHoweverItIsCut) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* calls;
  };
  // Expected values have the status lowest and data above it: F2 10 20 becomes 0x2010F2. In the
  // running status case 3E 00 reuses the earlier 90, while after F1 05 the bytes 3E 40 have no
  // status to reuse and vanish.
  const Case cases[] = {
      {"note-on", "90 3C 40", "S 403C90\n"},
      {"running status", "90 3C 40 3E 00", "S 403C90\nS 3E90\n"},
      {"program change has one data byte", "C5 07 08", "S 7C5\nS 8C5\n"},
      {"clock inside a message", "90 3C F8 40", "S F8\nS 403C90\n"},
      {"song position pointer", "F2 10 20", "S 2010F2\n"},
      {"system common ends running status", "90 3C 40 F1 05 3E 40", "S 403C90\nS 5F1\n"},
      {"tune request and the undefined bytes", "F6 F4 F5 F9 FD 90 3C 40", "S F6\nS 403C90\n"},
      {"data without status, a stray F7", "3C 40 F7 40", ""},
      {"start, continue, stop, sensing, reset", "FA FB FC FE FF", "S FA\nS FB\nS FC\nS FE\nS FF\n"},
  };
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = hexBytes(c.bytes);
    // Each stream is fed whole, byte by byte and in pairs; the parser must carry a partial message
    // from one feed to the next. A three-byte note-on in pairs arrives as 2 bytes, then 1.
    for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{2}}) {
      clearCalls();
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        ASSERT_TRUE(feedLoopbackBytes(0, bytes.data() + at, n));
      }
      EXPECT_EQ(describeCalls(), c.calls) << c.what << ", pieces of " << piece;
    }
    // Each case starts without a running status left over.
    stopMidiInput(in_);
    startMidiInput(in_);
  }
}

TEST_F(MidiInputTest, LongSystemExclusiveFillsBuffersInOrderHoweverItArrives) {
  // F0, 2498 data bytes, F7: a full 2048-byte buffer, then the remaining 452 in the next.
  std::vector<std::uint8_t> message(2500);
  message.front() = 0xF0;
  // The remainder keeps data bytes below 0x80, so none is taken for a status that would end the
  // message early.
  for (std::size_t i = 1; i + 1 < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i % 128);
  message.back() = 0xF7;

  for (std::size_t piece : {std::size_t{2500}, std::size_t{1000}, std::size_t{7}, std::size_t{1}}) {
    clearCalls();
    // From the second pass on, 14 of the 16 buffers of the pass before are still queued. Reset
    // returns them through the callback, so the calls are cleared again afterwards, and the fresh
    // headers then start an empty queue.
    ASSERT_EQ(resetMidiInput(in_), MM_OK);
    clearCalls();
    std::vector<MidiHeader*> headers = queueBuffers(16, 2048);
    ASSERT_EQ(startMidiInput(in_), MM_OK);
    for (std::size_t at = 0; at < message.size(); at += piece) {
      ASSERT_TRUE(feedLoopbackBytes(0, message.data() + at, std::min(piece, message.size() - at)));
    }
    // Fatal on a mismatch, because the next lines index both calls.
    ASSERT_EQ(recordedCalls.size(), 2u) << "pieces of " << piece;
    const auto* first = reinterpret_cast<const MidiHeader*>(recordedCalls[0].param1);
    const auto* second = reinterpret_cast<const MidiHeader*>(recordedCalls[1].param1);
    EXPECT_EQ(first, headers[0]);
    EXPECT_EQ(second, headers[1]);
    EXPECT_EQ(recordedCalls[0].message, MIDI_INPUT_LONG_DATA);
    EXPECT_EQ(recordedCalls[0].instance, 0x51u);
    ASSERT_EQ(first->bytesRecorded, 2048u);
    ASSERT_EQ(second->bytesRecorded, 452u);
    std::vector<std::uint8_t> received(first->data, first->data + 2048);
    received.insert(received.end(), second->data, second->data + 452);
    EXPECT_EQ(received, message) << "pieces of " << piece;
    // A returned buffer loses its queued flag and gains the done flag but stays prepared; the
    // third buffer, never reached, is still queued.
    EXPECT_EQ(midiHeaderFlags(*first), MIDI_HEADER_PREPARED | MIDI_HEADER_DONE);
    EXPECT_EQ(midiHeaderFlags(*headers[2]), MIDI_HEADER_PREPARED | MIDI_HEADER_QUEUED);
  }
}

// The clock's call comes before the buffer that surrounds it, since that buffer returns at its F7.
// The interrupted message comes back as F0 41 10 without an F7, ahead of the note-on that cut it
// short.
TEST_F(MidiInputTest, SystemExclusiveEndsAtItsF7OrAtTheNextStatus) {
  queueBuffers(4, 16);
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  feed(hexBytes("F0 7E 7F 09 01 F7"));        // a whole message
  feed(hexBytes("F0 43 10 F8 4C 00 F7"));     // a clock byte inside: delivered, not stored
  feed(hexBytes("F0 41 10 90 3C 40"));        // cut short by a note-on
  EXPECT_EQ(describeCalls(),
            "L 0 F0 7E 7F 09 01 F7\n"
            "S F8\n"
            "L 1 F0 43 10 4C 00 F7\n"
            "L 2 F0 41 10\n"
            "S 403C90\n");
}

// The 4-byte buffer returns full with F0 01 02 03, and 04 05 F7 finds no buffer. The same header
// can be queued again without a new prepare call.
TEST_F(MidiInputTest, WithoutAQueuedBufferTheRestOfAMessageIsDropped) {
  std::vector<MidiHeader*> headers = queueBuffers(1, 4);
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  feed(hexBytes("F0 01 02 03 04 05 F7"));
  // The next buffer queued gets the next whole message, never the dropped tail.
  ASSERT_EQ(addInputBuffer(in_, headers[0]), MM_OK);
  // 06 07 F7 belongs to no open message and must not enter the buffer; storing starts at the next
  // F0.
  feed(hexBytes("06 07 F7 F0 09 F7"));
  EXPECT_EQ(describeCalls(), "L 0 F0 01 02 03\nL 0 F0 09 F7\n");
}

TEST_F(MidiInputTest, ResetHandsBackEveryBufferEmptyInQueueOrder) {
  std::vector<MidiHeader*> headers = queueBuffers(3, 16);
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  // These three bytes are discarded by the reset: buffer 0 comes back with no recorded bytes,
  // which describeCalls shows as a bare "L 0".
  feed(hexBytes("F0 01 02"));  // buffer 0 is being filled
  setLoopbackClock(900);
  ASSERT_EQ(resetMidiInput(in_), MM_OK);
  EXPECT_EQ(describeCalls(), "L 0\nL 1\nL 2\n");
  // The clock was moved to 900 after the feed, so this time can come from the reset alone.
  for (const CallbackCall& call : recordedCalls) EXPECT_EQ(call.param2, 900u);
  for (MidiHeader* h : headers) EXPECT_EQ(midiHeaderFlags(*h), MIDI_HEADER_PREPARED | MIDI_HEADER_DONE);
  // Reset also stopped the input.
  clearCalls();
  feed(hexBytes("90 3C 40"));
  EXPECT_TRUE(recordedCalls.empty());
}

// Unlike reset, stop returns no buffer. Buffer 0 stays queued and is refilled from its beginning,
// so neither 01 02 from before the stop nor 03 F7 after the restart shows up in it.
TEST_F(MidiInputTest, StopAbandonsAMessageInProgress) {
  queueBuffers(2, 16);
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  feed(hexBytes("F0 01 02"));
  ASSERT_EQ(stopMidiInput(in_), MM_OK);
  ASSERT_EQ(startMidiInput(in_), MM_OK);
  feed(hexBytes("03 F7 F0 05 F7"));
  EXPECT_EQ(describeCalls(), "L 0 F0 05 F7\n");
}

TEST_F(MidiInputTest, BuffersAreQueuedOnlyPreparedAndOnce) {
  std::vector<MidiHeader*> headers = arenaHeaders(2, 16);
  EXPECT_EQ(addInputBuffer(in_, headers[0]), MM_NOT_PREPARED);
  ASSERT_EQ(prepareInputHeader(in_, headers[0]), MM_OK);
  ASSERT_EQ(addInputBuffer(in_, headers[0]), MM_OK);
  // While a header is queued, queueing, unpreparing and preparing it again are all refused with
  // the same result.
  EXPECT_EQ(addInputBuffer(in_, headers[0]), MM_STILL_QUEUED);
  EXPECT_EQ(unprepareInputHeader(in_, headers[0]), MM_STILL_QUEUED);
  EXPECT_EQ(prepareInputHeader(in_, headers[0]), MM_STILL_QUEUED);
  // A buffer without room is refused when it is prepared, before it could reach the queue.
  headers[1]->bufferLength = 0;
  EXPECT_EQ(prepareInputHeader(in_, headers[1]), MM_BAD_PARAM);

  // Closing hands the queued buffer back before the handle goes.
  ASSERT_EQ(closeMidiInput(in_), MM_OK);
  // The test closed the handle itself, so TearDown must not try it again.
  forget(in_);
  EXPECT_EQ(describeCalls(), "L 0\n");
  // The header is still a valid one here; it is the closed handle that gets the call refused.
  EXPECT_EQ(unprepareInputHeader(in_, headers[0]), MM_BAD_HANDLE);
}

}  // namespace
