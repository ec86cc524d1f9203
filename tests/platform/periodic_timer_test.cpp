// The timer services: capabilities, periods, the loopback timer run by hand, and the real timer
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/loopback_fixture.h"

namespace {

using TimerTest = LoopbackTest;

// One recorded call. The defaulted equality lets a whole vector be compared with the expected
// list, so order, user value and clock are checked together.
struct Tick {
  std::uint32_t id;
  std::uintptr_t user;
  std::uint32_t clock;
  bool operator==(const Tick&) const = default;
};
std::vector<Tick> ticks;

// The clock is read inside the call, so a tick carries the deadline it ran at: in an advance from
// 1000 to 1012, the first tick records 1004 and not 1012.
void recordTick(std::uint32_t id, std::uint32_t message, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
  EXPECT_EQ(message, 0u);
  ticks.push_back({id, user, systemMilliseconds()});
}

TEST_F(TimerTest, CapsReportAUsableRangeOrFailOnDemand) {
  TimerCaps caps{};
  ASSERT_TRUE(getTimerCaps(&caps));
  EXPECT_GE(caps.minPeriod, 1);
  EXPECT_LE(caps.minPeriod, caps.maxPeriod);
  EXPECT_LE(caps.maxPeriod, 32767);  // the engine keeps both in int16 fields
  EXPECT_FALSE(getTimerCaps(nullptr));
  // The same pointer succeeded above, so the refusal that follows comes from this switch alone.
  setLoopbackTimerCapsFailure(true);
  EXPECT_FALSE(getTimerCaps(&caps));
}

TEST_F(TimerTest, PeriodsAreBegunAndEndedInPairsWithinTheCaps) {
  TimerCaps caps{};
  ASSERT_TRUE(getTimerCaps(&caps));
  EXPECT_EQ(beginTimerPeriod(caps.minPeriod), MM_OK);
  EXPECT_EQ(beginTimerPeriod(caps.maxPeriod), MM_OK);
  EXPECT_EQ(loopbackTimerPeriods(), 2);
  // With a minimum of 1 this asks for a period of 0. The two refused periods must not be counted:
  // the two ends below bring the count from 2 back to 0.
  EXPECT_EQ(beginTimerPeriod(caps.minPeriod - 1u), MM_BAD_PARAM);
  EXPECT_EQ(beginTimerPeriod(caps.maxPeriod + 1u), MM_BAD_PARAM);
  EXPECT_EQ(endTimerPeriod(caps.minPeriod), MM_OK);
  EXPECT_EQ(endTimerPeriod(caps.maxPeriod), MM_OK);
  EXPECT_EQ(loopbackTimerPeriods(), 0);
  EXPECT_EQ(endTimerPeriod(caps.minPeriod), MM_BAD_PARAM);  // nothing left to end
}

TEST_F(TimerTest, LoopbackTimersRunByHandAtTheirDeadlines) {
  ticks.clear();
  // Deadlines count from the clock at the start of a timer, so this comes first: the 6 ms timer is
  // then due at 1006 and the 4 ms timer at 1004.
  setLoopbackClock(1000);
  const TimerId six = startPeriodicTimer(6, recordTick, 66);
  const TimerId four = startPeriodicTimer(4, recordTick, 44);
  ASSERT_GT(six, 0);
  ASSERT_GT(four, 0);
  ASSERT_NE(six, four);
  const auto id6 = static_cast<std::uint32_t>(six);
  const auto id4 = static_cast<std::uint32_t>(four);

  // The timers run in the order they were started, and these extra calls move no deadline: the
  // next ones still fall at 1004 and 1006.
  EXPECT_EQ(tickLoopbackTimers(), 2);  // each once, clock unmoved
  EXPECT_EQ(ticks, (std::vector<Tick>{{id6, 66, 1000}, {id4, 44, 1000}}));
  ticks.clear();

  advanceLoopbackClock(12);
  EXPECT_EQ(loopbackClock(), 1012u);
  // The 4 ms timer is due at 1004, 1008 and 1012, the 6 ms timer at 1006 and 1012. At 1012 both
  // are due, and the one started first goes first.
  const std::vector<Tick> due = {{id4, 44, 1004}, {id6, 66, 1006}, {id4, 44, 1008},
                                 {id6, 66, 1012}, {id4, 44, 1012}};
  EXPECT_EQ(ticks, due);
  ticks.clear();

  ASSERT_EQ(killPeriodicTimer(six), MM_OK);
  EXPECT_EQ(killPeriodicTimer(six), MM_BAD_HANDLE);
  // From 1012 the clock goes to 1016, where the 4 ms timer has its next deadline.
  advanceLoopbackClock(4);
  EXPECT_EQ(ticks, (std::vector<Tick>{{id4, 44, 1016}}));
  ASSERT_EQ(killPeriodicTimer(four), MM_OK);
  EXPECT_EQ(tickLoopbackTimers(), 0);
}

TEST_F(TimerTest, TimerCreationFailsOnDemandOrForABadInterval) {
  setLoopbackTimerStartFailure(true);
  EXPECT_EQ(startPeriodicTimer(6, recordTick, 0), 0);
  // The switch goes off before the bad arguments are tried, or the zeros they return would say
  // nothing about the arguments.
  setLoopbackTimerStartFailure(false);
  EXPECT_EQ(startPeriodicTimer(0, recordTick, 0), 0);
  EXPECT_EQ(startPeriodicTimer(6, nullptr, 0), 0);
  const TimerId id = startPeriodicTimer(6, recordTick, 0);
  ASSERT_GT(id, 0);
  EXPECT_FALSE(setMultimediaBackend(MultimediaBackend::system));  // not while a timer runs
  EXPECT_EQ(killPeriodicTimer(id), MM_OK);
}

// The real timer: its own thread, calls until killed, none after.
struct ThreadTicks {
  // Atomic because the timer's thread raises it while the test's thread polls it.
  std::atomic<int> count{0};
  // Starts true and is only ever cleared, so a single call on the test's thread is enough to fail
  // the check.
  std::atomic<bool> onOtherThread{true};
  // Written before the timer starts, so it needs no atomic. Left at its default it equals no
  // running thread.
  std::thread::id testThread;
  // Calls are numbered from 1, so the default of 0 never kills.
  int killAt = 0;  // the callback kills its own timer (by the id it is called with) on this call
  // Stored only after the start has returned, when the first call may already have run; the
  // callback therefore kills by its own argument.
  std::atomic<TimerId> id{0};
};

// The user value is the address of a ThreadTicks on the test's stack, so the timer must be stopped
// before that test returns.
void countTick(std::uint32_t id, std::uint32_t, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
  auto* t = reinterpret_cast<ThreadTicks*>(user);
  if (std::this_thread::get_id() == t->testThread) t->onOtherThread.store(false);
  // fetch_add returns the count before the addition, hence the 1 to get this call's number.
  const int n = t->count.fetch_add(1) + 1;
  if (n == t->killAt) {
    EXPECT_EQ(killPeriodicTimer(static_cast<TimerId>(id)), MM_OK);
  }
}

// Sleeps 1 ms at a time, at most 10000 times, so a timer that never calls fails the test after ten
// seconds or more instead of hanging it.
bool waitFor(const std::atomic<int>& count, int atLeast) {
  for (int i = 0; i < 10000 && count.load() < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count.load() >= atLeast;
}

class SystemTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system)); }
};

TEST_F(SystemTimerTest, CallsFromItsOwnThreadUntilKilled) {
  ThreadTicks t;
  t.testThread = std::this_thread::get_id();
  // Read before the timer starts, so the span measured below includes the whole of the first
  // interval.
  const std::uint32_t before = systemMilliseconds();
  t.id = startPeriodicTimer(1, countTick, reinterpret_cast<std::uintptr_t>(&t));
  ASSERT_GT(t.id.load(), 0);
  ASSERT_TRUE(waitFor(t.count, 20));
  ASSERT_EQ(killPeriodicTimer(t.id.load()), MM_OK);
  // Read once the kill has returned; the 20 ms that follow leave room for some twenty stray calls
  // to show.
  const int atKill = t.count.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(t.count.load(), atKill);  // kill waited for the last call: none after it
  EXPECT_TRUE(t.onOtherThread.load());
  EXPECT_GE(systemMilliseconds() - before, 20u);  // twenty 1-ms deadlines have passed
}

TEST_F(SystemTimerTest, KillingWakesTheThreadInsteadOfWaitingOutItsInterval) {
  ThreadTicks t;
  t.id = startPeriodicTimer(1000, countTick, reinterpret_cast<std::uintptr_t>(&t));
  ASSERT_GT(t.id.load(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the thread is asleep in its interval
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(killPeriodicTimer(t.id.load()), MM_OK);
  // Far below the 995 ms still to sleep, however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_EQ(t.count.load(), 0) << "no call on the way out";
}

TEST_F(SystemTimerTest, ATimerCanStopItselfFromItsCallback) {
  ThreadTicks t;
  t.killAt = 3;
  t.id = startPeriodicTimer(1, countTick, reinterpret_cast<std::uintptr_t>(&t));
  ASSERT_GT(t.id.load(), 0);
  ASSERT_TRUE(waitFor(t.count, 3));
  // The count reaches 3 before the callback makes its kill call. The pause lets that call finish
  // and gives a fourth tick time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(t.count.load(), 3);
  EXPECT_EQ(killPeriodicTimer(t.id.load()), MM_BAD_HANDLE);
  EXPECT_TRUE(setMultimediaBackend(MultimediaBackend::system));  // nothing left running
}

}  // namespace
