// Pausing the engine for an edit: stopped is set and cleared only by the call that set it, and the
// pause waits for the timer callback to leave its pass.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "model/engine_state.h"
#include "model/engine_pause.h"
#include "tests/support/test_song.h"

namespace {

class EnginePauseTest : public TestSongFixture {};

}  // namespace

TEST_F(EnginePauseTest, OnlyThePauseThatStoppedTheEngineResumesIt) {
  EngineState& st = engineState();
  st.stopped = 0;
  const int outer = pauseForEdit();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(+st.stopped, 1);
  const int inner = pauseForEdit();  // nested edit
  EXPECT_EQ(inner, 0);
  resumeAfterEdit(inner);
  EXPECT_EQ(+st.stopped, 1) << "the inner edit must not restart the engine";
  resumeAfterEdit(outer);
  EXPECT_EQ(+st.stopped, 0);
}

TEST_F(EnginePauseTest, WaitsUntilTheTimerPassIsOver) {
  EngineState& st = engineState();
  st.stopped = 0;
  st.timerBusy = 1;
  std::atomic<bool> passFinished{false};
  // A timer pass that runs until it sees the stop, then finishes and clears its busy word.
  std::thread timer([&] {
    while (sharedLoad(&st.stopped) == 0) std::this_thread::yield();
    passFinished = true;
    sharedStore(&st.timerBusy, std::int16_t{0}, std::memory_order_release);
  });
  const auto start = std::chrono::steady_clock::now();
  const int paused = pauseForEdit();
  const bool finished = passFinished;
  const auto waited = std::chrono::steady_clock::now() - start;
  timer.join();
  EXPECT_EQ(paused, 1);
  // Returning before the pass ended is allowed only as the bounded give-up.
  EXPECT_TRUE(finished || waited >= std::chrono::milliseconds(200));
}

TEST_F(EnginePauseTest, GivesUpOnATimerPassThatNeverEnds) {
  EngineState& st = engineState();
  st.stopped = 0;
  st.timerBusy = 1;
  EXPECT_EQ(pauseForEdit(), 1);
  EXPECT_EQ(+st.stopped, 1);
  st.timerBusy = 0;
}
