// The periodic timer: a thread per timer that wakes on absolute deadlines, or, in the loopback
// backend, a record the test runs by hand.
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/loopback_backend.h"

namespace {

constexpr std::uint16_t MIN_PERIOD_MS = 1;
constexpr std::uint16_t MAX_PERIOD_MS = 1000;
constexpr int TIMER_SLOTS = 8;
constexpr int GENERATIONS = 0x7FFF / TIMER_SLOTS - 1;
// Below the JACK server's process threads, above everything else of the desktop.
constexpr int TIMER_PRIORITY = 5;

struct TimerSlot {
  // The running timer's id, 0 when none. The thread runs while it still reads its own id.
  std::atomic<int> liveId{0};
  int generation = 0;
  MultimediaCallback callback = nullptr;
  std::uintptr_t user = 0;
  std::uint32_t intervalMs = 0;
  std::thread thread;
  std::uint32_t nextDeadline = 0;  // loopback
  bool onThread = false;           // runs on its own thread, not by the loopback's hand

  // A timer still running when the process ends is stopped before its thread object goes.
  ~TimerSlot() {
    stop(0);
    if (thread.joinable()) thread.join();
  }
  // Ends the running timer (liveId 0; only while it is `expected`, unless that is 0) and wakes
  // its thread at once from the sleep towards its next deadline.
  bool stop(int expected) {
    if (expected == 0) {
      liveId.store(0);
    } else if (!liveId.compare_exchange_strong(expected, 0)) {
      return false;
    }
    syscall(SYS_futex, reinterpret_cast<int*>(&liveId), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    return true;
  }
};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

TimerSlot timers[TIMER_SLOTS];
std::mutex timerLock;
std::atomic<int> periodsBegun{0};
std::atomic<bool> failCaps{false};
std::atomic<bool> failStart{false};
// The longest interval of the running timers (0: none), for outputs that must cover how late a
// callback can send what was due at its start.
std::atomic<std::uint32_t> longestInterval{0};

// Under timerLock.
void updateLongestInterval() {
  std::uint32_t longest = 0;
  for (const TimerSlot& slot : timers)
    if (slot.liveId.load() != 0) longest = std::max(longest, slot.intervalMs);
  longestInterval.store(longest);
}

void addMs(timespec& t, std::uint32_t ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
}

// Sleeps until the absolute CLOCK_MONOTONIC `deadline`, or until the timer is stopped (its liveId
// is no longer `id`), whichever comes first: a futex wait on liveId with an absolute timeout, so
// that stopping does not wait out the rest of the interval.
void sleepUntil(TimerSlot* slot, int id, const timespec& deadline) {
  while (slot->liveId.load() == id) {
    const long woke = syscall(SYS_futex, reinterpret_cast<int*>(&slot->liveId), FUTEX_WAIT_BITSET_PRIVATE, id,
                              &deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    if (woke != 0 && errno == ETIMEDOUT) return;
    // Woken, interrupted, or liveId changed before the wait: look again.
  }
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

void runTimer(TimerSlot* slot, int id, MultimediaCallback callback, std::uintptr_t user, std::uint32_t intervalMs) {
  sched_param priority{};
  priority.sched_priority = TIMER_PRIORITY;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);  // refused without rights: go on

  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  while (slot->liveId.load() == id) {
    addMs(deadline, intervalMs);
    sleepUntil(slot, id, deadline);
    if (slot->liveId.load() != id) break;
    callback(static_cast<std::uint32_t>(id), 0, user, 0, 0);
    // After a stall of more than a period, start again from now instead of firing a burst of late
    // callbacks: the engine keeps its own clock and gains nothing from them.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec late = deadline;
    addMs(late, intervalMs);
    if (before(late, now)) deadline = now;
  }
}

bool loopbackMode() { return multimediaBackend() == MultimediaBackend::loopback; }

}  // namespace

bool getTimerCaps(TimerCaps* caps) {
  if (caps == nullptr) return false;
  if (loopbackMode() && failCaps.load()) return false;
  caps->minPeriod = MIN_PERIOD_MS;
  caps->maxPeriod = MAX_PERIOD_MS;
  return true;
}

int beginTimerPeriod(std::uint32_t periodMs) {
  if (periodMs < MIN_PERIOD_MS || periodMs > MAX_PERIOD_MS) return MM_BAD_PARAM;
  // Sleeps on this system are already as fine as a millisecond; the period is only counted.
  periodsBegun.fetch_add(1);
  return MM_OK;
}

int endTimerPeriod(std::uint32_t periodMs) {
  if (periodMs < MIN_PERIOD_MS || periodMs > MAX_PERIOD_MS) return MM_BAD_PARAM;
  int begun = periodsBegun.load();
  do {
    if (begun == 0) return MM_BAD_PARAM;
  } while (!periodsBegun.compare_exchange_weak(begun, begun - 1));
  return MM_OK;
}

namespace {

TimerId startTimer(std::uint32_t intervalMs, MultimediaCallback callback, std::uintptr_t user, bool onThread) {
  if (callback == nullptr || intervalMs < MIN_PERIOD_MS || intervalMs > MAX_PERIOD_MS) return 0;
  if (loopbackMode() && failStart.load()) return 0;
  std::lock_guard<std::mutex> hold(timerLock);
  for (int index = 0; index < TIMER_SLOTS; ++index) {
    TimerSlot& slot = timers[index];
    if (slot.liveId.load() != 0) continue;
    slot.generation = (slot.generation + 1) % GENERATIONS;
    const int id = slot.generation * TIMER_SLOTS + index + 1;
    slot.callback = callback;
    slot.user = user;
    slot.intervalMs = intervalMs;
    slot.nextDeadline = loopbackClock() + intervalMs;
    slot.onThread = onThread;
    slot.liveId.store(id);
    if (onThread) {
      try {
        slot.thread = std::thread(runTimer, &slot, id, callback, user, intervalMs);
      } catch (const std::system_error&) {
        slot.liveId.store(0);
        return 0;
      }
    }
    updateLongestInterval();
    return static_cast<TimerId>(id);
  }
  return 0;
}

}  // namespace

TimerId startPeriodicTimer(std::uint32_t intervalMs, MultimediaCallback callback, std::uintptr_t user) {
  return startTimer(intervalMs, callback, user, !loopbackMode());
}

TimerId startThreadTimer(std::uint32_t intervalMs, MultimediaCallback callback, std::uintptr_t user) {
  return startTimer(intervalMs, callback, user, true);
}

int killPeriodicTimer(TimerId id) {
  if (id <= 0) return MM_BAD_HANDLE;
  std::thread stopped;
  {
    std::lock_guard<std::mutex> hold(timerLock);
    TimerSlot& slot = timers[(id - 1) % TIMER_SLOTS];
    if (!slot.stop(id)) return MM_BAD_HANDLE;
    stopped = std::move(slot.thread);
    updateLongestInterval();
  }
  // Waited for outside the lock, so that a callback that starts or kills a timer cannot deadlock
  // with us. From its own callback the timer cannot wait for itself: it ends when the callback
  // returns.
  if (stopped.joinable()) {
    if (stopped.get_id() == std::this_thread::get_id()) {
      stopped.detach();
    } else {
      stopped.join();
    }
  }
  return MM_OK;
}

std::uint32_t longestTimerInterval() { return longestInterval.load(std::memory_order_relaxed); }

bool anyTimerRunning() {
  for (const TimerSlot& slot : timers) {
    if (slot.liveId.load() != 0) return true;
  }
  return false;
}

void resetLoopbackTimers() {
  periodsBegun.store(0);
  failCaps.store(false);
  failStart.store(false);
}

void setLoopbackTimerCapsFailure(bool fail) { failCaps.store(fail); }
void setLoopbackTimerStartFailure(bool fail) { failStart.store(fail); }
int loopbackTimerPeriods() { return periodsBegun.load(); }

int tickLoopbackTimers() {
  int ran = 0;
  for (TimerSlot& slot : timers) {
    const int id = slot.liveId.load();
    if (id == 0 || slot.onThread) continue;
    slot.callback(static_cast<std::uint32_t>(id), 0, slot.user, 0, 0);
    ++ran;
  }
  return ran;
}

void advanceLoopbackClock(std::uint32_t ms) {
  for (std::uint32_t step = 0; step < ms; ++step) {
    const std::uint32_t now = loopbackClock() + 1;
    setLoopbackClock(now);
    for (TimerSlot& slot : timers) {
      const int id = slot.liveId.load();
      if (id == 0 || slot.onThread || static_cast<std::int32_t>(now - slot.nextDeadline) < 0) continue;
      slot.nextDeadline += slot.intervalMs;
      slot.callback(static_cast<std::uint32_t>(id), 0, slot.user, 0, 0);
    }
  }
}
