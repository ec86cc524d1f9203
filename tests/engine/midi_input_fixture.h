// The whole engine on the loopback backend (PlaybackFixture) with its input path: "Loopback In 1"
// opened on MIDIINFUNC with the sixteen input buffers queued, and the parser installed at the
// timer's parse points. A test feeds bytes as a keyboard sends them; they reach MIDIINFUNC before
// the feed returns, on the test's thread, while no timer pass runs.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/midi_input.h"
#include "model/free_chain.h"
#include "model/time_base.h"
#include "platform/multimedia/posted_messages.h"
#include "tests/engine/playback_fixture.h"

class MidiInputFixture : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    if (HasFatalFailure()) return;
    setQueuedInputParser(&parseInput);
    resetInputState();
    PostedMessage stale;
    while (takePostedMessage(stale)) {
    }
    EngineState& s = engineState();
    s.thruChannel = 16;  // thru leaves channels alone unless a test selects a track's channel
    MidiHandle input = 0;
    ASSERT_EQ(openMidiInput(&input, 0, MIDIINFUNC, 0), MM_OK);
    sharedStore(&s.hMidiIn, input);
    for (int i = 0; i < 16; ++i) {
      auto* header = reinterpret_cast<MidiHeader*>(farToHost(s.inHdr[i]));
      ASSERT_EQ(prepareInputHeader(input, header), MM_OK);
      ASSERT_EQ(addInputBuffer(input, header), MM_OK);
    }
    ASSERT_EQ(startMidiInput(input), MM_OK);
  }

  // Bytes on the wire of "Loopback In 1", any cut.
  void feed(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    ASSERT_TRUE(feedLoopbackBytes(0, raw.data(), raw.size()));
  }

  // What the engine posted since the last call; returned input buffers go back to the device as
  // the program's loop would put them back.
  std::vector<PostedMessage> posted() {
    std::vector<PostedMessage> out;
    PostedMessage m;
    while (takePostedMessage(m)) {
      if (m.message == MSG_REQUEUE_INPUT) {
        EngineState& s = engineState();
        std::atomic_ref<std::int16_t>(s.inHdrReturned).fetch_and(static_cast<std::int16_t>(~(1 << m.wParam)));
        addInputBuffer(s.hMidiIn, reinterpret_cast<MidiHeader*>(farToHost(s.inHdr[m.wParam])));
      }
      out.push_back(m);
    }
    return out;
  }

  // Arms the input path as a recording start does: writing from recStart, the engine running.
  void recordFrom(Tick position) {
    EngineState& s = engineState();
    s.recWrite = s.recStart;
    s.writeChunk = s.freeFirst;
    sharedStore(&s.recording, std::int16_t{1});
    sharedStore(&s.recordingActive, std::uint8_t{1});
    playFrom(position);
  }

  // The recording so far, decoded (an END is put at the write position; writing goes on over it).
  std::vector<ChainEvent> recorded() {
    EngineState& s = engineState();
    const FarPtr writeChunk = s.writeChunk;
    if (!terminateChain(s.recWrite)) {
      ADD_FAILURE() << "the recording cannot be ended";
      return {};
    }
    std::vector<ChainEvent> events = decodeChain(s.recStart);
    s.writeChunk = writeChunk;
    return events;
  }

  static Tick now() { return sharedLoad(&engineState().tickPos); }
};
