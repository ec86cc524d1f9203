// The whole engine with its input path (MidiInputFixture) and the program side of recording:
// the take-over installed as the transport's hook, every message box answered by the script of
// the test (an unexpected one fails it), and the program-wide processing state back at its start.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/free_chain.h"
#include "model/transport.h"
#include "processing/filter_track.h"
#include "processing/quantize.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "processing/measures.h"
#include "processing/modify_track.h"
#include "processing/note_lengths.h"
#include "processing/push_track.h"
#include "processing/track_command.h"
#include "processing/twelve_tone.h"
#include "processing/track_undo.h"
#include "tests/engine/midi_input_fixture.h"
#include "tests/support/chain_checker.h"
#include "tests/support/scripted_windowing.h"

// Takes chunks off the back of the free chain until `free` are left; gives them back on exit.
class ChunkHold {
 public:
  explicit ChunkHold(int free) {
    while (engineState().freeChunks > free) held_.push_back(takeChunk());
  }
  void giveBack(int n) {
    for (; n > 0 && !held_.empty(); --n) {
      releaseChain(held_.back() + FIRST_EVENT_OFFSET, 1);
      held_.pop_back();
    }
  }
  ~ChunkHold() { giveBack(static_cast<int>(held_.size())); }

 private:
  std::vector<FarPtr> held_;
};

class ProcessingFixture : public MidiInputFixture {
 protected:
  void SetUp() override {
    MidiInputFixture::SetUp();
    if (HasFatalFailure()) return;
    setTransportHooks({nullptr, &takeOverRecording, &PlaybackFixture::delayHook});
    setRecordingHooks({});
    setTrackUndoHooks({});
    setQuantizeHooks({});
    // The previous test's copy lived in a pool that is gone.
    trackUndo() = TrackUndo{};
    eventCondition() = EventCondition{};
    noteLengthTest() = NoteLengthTest{};
    quantizeTendency = 0;
    setTrackCommandHooks({});
    mirrorSettings() = MirrorSettings{};
    modifySettings() = ModifySettings{};
    lengthSettings() = LengthSettings{};
    pushSettings() = PushSettings{};
    measureSettings() = MeasureSettings{};
  }

  // The track's slots, byte for byte, for undo comparisons.
  static std::vector<std::vector<std::uint8_t>> bytesOf(int pattern, int t) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const EventSlot& slot : rawSlots(track(pattern, t).firstEvent))
      out.emplace_back(slot.bytes, slot.bytes + SLOT_SIZE);
    return out;
  }

  // Events of a track.
  static std::vector<ChainEvent> events(int pattern, int t) { return decodeChain(track(pattern, t).firstEvent); }

  // Every chain and the free chain, with the undo copy's chain as the one owned elsewhere.
  static ::testing::AssertionResult poolOk() {
    const TrackUndo& undo = trackUndo();
    if (undo.undoValid && undo.undoRecord.hasData) return poolIsConsistent({undo.undoRecord.firstEvent});
    return poolIsConsistent();
  }

  static std::string name(int pattern, int t) {
    const TrackRecord& r = track(pattern, t);
    return std::string(r.name, strnlen(r.name, sizeof r.name));
  }

  ScriptedWindowing windowing;
};
