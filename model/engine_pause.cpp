#include "model/engine_pause.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "model/engine_state.h"

namespace {

// Long enough for any timer pass; a callback that never finishes must not hang the program.
constexpr auto TIMER_PASS_WAIT = std::chrono::milliseconds(200);

std::atomic<std::uint32_t> pauses{0};

}  // namespace

void waitForTimerPass() {
  EngineState& st = engineState();
  const auto giveUp = std::chrono::steady_clock::now() + TIMER_PASS_WAIT;
  while (sharedLoad(&st.timerBusy, std::memory_order_seq_cst) != 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
}

int pauseForEdit() {
  pauses.fetch_add(1, std::memory_order_relaxed);
  EngineState& st = engineState();
  const bool wasRunning = sharedLoad(&st.stopped) == 0;
  if (wasRunning) sharedStore(&st.stopped, std::int16_t{1}, std::memory_order_seq_cst);
  // Also when already stopped: a pass that began before the stop may still be running.
  waitForTimerPass();
  return wasRunning ? 1 : 0;
}

void resumeAfterEdit(int paused) {
  pauses.fetch_add(1, std::memory_order_relaxed);
  if (paused == 1) sharedStore(&engineState().stopped, std::int16_t{0}, std::memory_order_release);
}

std::uint32_t editPauseCount() { return pauses.load(std::memory_order_relaxed); }

std::int32_t freeChunksNow() {
  EngineState& st = engineState();
  std::atomic_ref<std::int16_t> timerBusy(st.timerBusy);
  const auto giveUp = std::chrono::steady_clock::now() + TIMER_PASS_WAIT;
  bool held = false;
  while (!(held = timerBusy.exchange(1) == 0) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  // The input callback parses only while the timer is outside its pass; one that began before
  // the busy word was taken finishes first.
  while (sharedLoad(&st.inputBusy, std::memory_order_seq_cst) != 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  const std::int32_t count = st.freeChunks;
  if (held) timerBusy.store(0);
  return count;
}
