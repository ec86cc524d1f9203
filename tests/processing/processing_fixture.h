// The whole engine with its input path (MidiInputFixture) and the program side of recording:
// the take-over installed as the transport's hook, every message box answered by the script of
// the test (an unexpected one fails it), and the program-wide processing state back at its start.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/transport.h"
#include "processing/filter_track.h"
#include "processing/quantize.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "processing/track_undo.h"
#include "tests/engine/midi_input_fixture.h"
#include "tests/support/chain_checker.h"
#include "tests/support/scripted_windowing.h"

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
