// For the song structure, time base and locate tests: song memory with the program's start-up
// song structure, the song settings and preferences back at their defaults, the scripted
// windowing backend (no message box unless a test expects it) and a stand-in for the engine's
// timer callback that serves the program's requests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "model/song_records.h"
#include "tests/support/chain_builder.h"
#include "tests/support/scripted_windowing.h"

// Runs passes like the engine's timer callback: each pass sets timerBusy, serves every request
// field that is set (noting in what state the program left the engine when it asked for all
// notes off) and clears timerBusy again. The chase request is left set, for the test to see.
class RequestServer {
 public:
  RequestServer();
  ~RequestServer();
  RequestServer(const RequestServer&) = delete;
  RequestServer& operator=(const RequestServer&) = delete;

  int notesOffServed() const { return notesOffServed_.load(); }
  // Requests for all notes off that arrived while the engine was not stopped.
  int notesOffWhileRunning() const { return notesOffWhileRunning_.load(); }
  // ... and while recordingActive was on.
  int notesOffWhileRecording() const { return notesOffWhileRecording_.load(); }
  // Requests for the MIDI thru notes off.
  int thruNotesOffServed() const { return thruNotesOffServed_.load(); }

 private:
  void run();
  std::atomic<bool> running_{true};
  std::atomic<int> notesOffServed_{0};
  std::atomic<int> notesOffWhileRunning_{0};
  std::atomic<int> notesOffWhileRecording_{0};
  std::atomic<int> thruNotesOffServed_{0};
  std::thread thread_;
};

class SongFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptedWindowing windowing;
};

// Replaces a special chain (tempo track, signature chain) by one holding `events`.
void installSpecialTrack(SpecialTrack& header, const std::vector<ChainEvent>& events);
// The signature map in force: the signature track holding `events`, switched on.
struct SignatureChange {
  std::uint32_t time;
  int numerator;
  int denominator;
};
void setSignatureMap(const std::vector<SignatureChange>& changes);
// The tempo track holding (time, beats per minute) events, switched on.
struct TempoChange {
  std::uint32_t time;
  int beatsPerMinute;
};
void setTempoMap(const std::vector<TempoChange>& changes);
