// The whole engine on the loopback backend for playback tests: INIT_FUNC_IN_DLL with port A on
// "Loopback Out 1" and port B on "Loopback Out 2", the program's start-up song structure, and the
// manual clock, which only the test moves (the loopback timer calls TIMEFUNC at its deadlines).
//
// Program operations that wait for the engine (locate, the transport) run through program():
// while one runs, a helper thread serves the awaited requests by moving the clock on in 2-ms
// steps until the engine has cleared them, as the timer thread would. The main thread is then
// spinning, so the steps that run are the same on every run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/output.h"
#include "engine/scheduler.h"
#include "engine/state_defaults.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/transport.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "tests/support/chain_builder.h"

// A short message as a device received it.
struct Sent {
  std::uint32_t timeMs;
  int status;
  int data1;
  int data2;
  bool operator==(const Sent&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Sent& m) {
  return out << "{" << m.timeMs << "ms " << std::hex << m.status << std::dec << " " << m.data1 << " " << m.data2 << "}";
}
// The same without the time, for order-only comparisons.
struct Bytes {
  int status;
  int data1;
  int data2;
  bool operator==(const Bytes&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Bytes& m) {
  return out << "{" << std::hex << m.status << std::dec << " " << m.data1 << " " << m.data2 << "}";
}

class PlaybackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    globalSetRefuseAfter(-1);
    blocksAtStart_ = globalBlocksInUse();
    std::memset(&engineState(), 0, sizeof(EngineState));
    applyProgramDefaults(engineState());
    EngineState& s = engineState();
    s.memBlocksWanted = 2;
    s.deviceA = 1;
    s.deviceB = 2;
    s.deviceIn = 0;
    songSettings() = SongSettings{};
    preferences() = Preferences{};
    setTransportHooks({nullptr, nullptr, &PlaybackFixture::delayHook});
    resetOutputState();
    resetScheduler();
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    // These tests read what reaches the input ring themselves, so nothing parses it.
    setQueuedInputParser(nullptr);
    ASSERT_EQ(startUpSongStructure(), 1);
    clearLoopbackSent();
    current = this;
    server_ = std::thread([this] { serveRequests(); });
  }

  void TearDown() override {
    quit_.store(true);
    server_.join();
    current = nullptr;
    setTransportHooks({});
    CLEANUP_FUNC_IN_DLL();
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
  }

  // Moves the manual clock on; the timer runs TIMEFUNC at each of its deadlines.
  void advance(std::uint32_t ms) {
    std::lock_guard<std::mutex> hold(clockLock_);
    advanceLoopbackClock(ms);
  }
  // Runs a program operation that may wait for the engine.
  template <class Operation>
  void program(Operation operation) {
    serving_.store(true);
    operation();
    serving_.store(false);
    std::lock_guard<std::mutex> hold(clockLock_);  // the helper's last step is over
  }
  // Locates at `position` and lets the engine run from the next timer deadline on.
  void playFrom(Tick position) {
    program([&] { locate(position); });
    alignToTimer();
    sharedStore(&engineState().stopped, std::int16_t{0});
  }
  // Moves the clock on (while stopped) to the next deadline of the timer (started at 0), where a
  // callback has just run.
  void alignToTimer() {
    const std::uint32_t interval = static_cast<std::uint32_t>(engineState().timerInterval);
    while (loopbackClock() % interval != 0) advance(1);
  }

  // Short messages port `port` (0 A, 1 B) received since the last clear, with their times.
  std::vector<Sent> sent(int port) {
    std::lock_guard<std::mutex> hold(clockLock_);
    std::vector<Sent> out;
    for (const LoopbackMessage& m : loopbackSent(port)) {
      if (!m.longData.empty()) continue;
      out.push_back({m.timeMs, static_cast<int>(m.shortMessage & 0xFF), static_cast<int>((m.shortMessage >> 8) & 0xFF),
                     static_cast<int>((m.shortMessage >> 16) & 0xFF)});
    }
    return out;
  }
  std::vector<Bytes> bytes(int port) {
    std::vector<Bytes> out;
    for (const Sent& m : sent(port)) out.push_back({m.status, m.data1, m.data2});
    return out;
  }
  // Lengths of the long messages port `port` received, and their bytes joined.
  std::vector<std::size_t> longLengths(int port, std::vector<std::uint8_t>* joined = nullptr) {
    std::lock_guard<std::mutex> hold(clockLock_);
    std::vector<std::size_t> out;
    for (const LoopbackMessage& m : loopbackSent(port)) {
      if (m.longData.empty()) continue;
      out.push_back(m.longData.size());
      if (joined) joined->insert(joined->end(), m.longData.begin(), m.longData.end());
    }
    return out;
  }
  void clearSent() {
    std::lock_guard<std::mutex> hold(clockLock_);
    clearLoopbackSent();
  }

  // Track record fields are packed: tests read copies.
  static TrackRecord& track(int pattern, int t) { return trackRecord(pattern, t); }

  // The transport's waits: the manual clock moves on by that much.
  static void delayHook(int ms) {
    if (current) current->advance(static_cast<std::uint32_t>(ms));
  }

 private:

  static bool awaitedRequestPending() {
    EngineState& s = engineState();
    return sharedLoad(&s.reqAllNotesOff) || sharedLoad(&s.reqAllNotesOffCc) || sharedLoad(&s.reqResetControllers) ||
           sharedLoad(&s.reqThruNotesOff) || sharedLoad(&s.reqTrackNotesOff);
  }

  void serveRequests() {
    while (!quit_.load()) {
      if (serving_.load() && awaitedRequestPending()) {
        std::lock_guard<std::mutex> hold(clockLock_);
        advanceLoopbackClock(ENGINE_STEP_MS);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }

  static inline PlaybackFixture* current = nullptr;
  int blocksAtStart_ = 0;
  std::mutex clockLock_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> serving_{false};
  std::thread server_;
};
