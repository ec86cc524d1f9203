// The program's side of the request and notification protocol.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/engine_state.h"
#include "model/engine_requests.h"
#include "tests/support/test_song.h"

namespace {

using EngineRequestsTest = TestSongFixture;

// Serves one request the way the timer callback does: waits for it, notes what came with it,
// clears it.
class OneShotServer {
 public:
  // The thread starts inside the constructor, so a server must be built before the request under
  // test is made; from then on it polls the field until it turns non-zero.
  explicit OneShotServer(std::uint8_t* field) : field_(field), thread_([this] { run(); }) {}
  // Joining here means the end of a server's scope waits until one request has been served. If the
  // field never becomes non-zero, the join does not return.
  ~OneShotServer() { thread_.join(); }
  std::uint8_t layer() const { return layer_; }
  std::uint8_t track() const { return track_; }

 private:
  void run() {
    while (sharedLoad(field_, std::memory_order_acquire) == 0) std::this_thread::yield();
    // Both values are copied before the field is cleared, because the clear lets the waiting
    // request return and the test then reads layer() and track() without joining first.
    layer_ = sharedLoad(&engineState().reqLayer);
    track_ = sharedLoad(&engineState().reqTrack);
    sharedStore(field_, std::uint8_t{0}, std::memory_order_release);
  }
  std::uint8_t* field_;
  // Atomic because the test thread reads them while the server thread may still be finishing.
  std::atomic<std::uint8_t> layer_{255}, track_{255};
  // Must stay the last member: members are initialised in declaration order, and run() may store
  // to layer_ and track_ as soon as the thread exists.
  std::thread thread_;
};

TEST_F(EngineRequestsTest, AnAwaitedRequestReturnsOnceTheEngineServedIt) {
  EngineState& s = engineState();
  struct Row {
    std::uint8_t* field;
    int (*request)();
  } rows[] = {{&s.reqAllNotesOff, requestAllNotesOff},
              {&s.reqAllNotesOffCc, requestAllNotesOffCc},
              {&s.reqResetControllers, requestResetControllers},
              {&s.reqThruNotesOff, requestThruNotesOff}};
  for (const Row& r : rows) {
    // One server per row, since run() ends after a single request.
    OneShotServer server(r.field);
    EXPECT_EQ(r.request(), 1);
    EXPECT_EQ(*r.field, 0);
  }
}

TEST_F(EngineRequestsTest, AWaitGivesUpWhenNoEngineServesAndLeavesTheRequestSet) {
  EngineState& s = engineState();
  // With no server running nothing clears the field, so the wait runs out and the result is 0
  // instead of 1.
  EXPECT_EQ(requestAllNotesOff(), 0);
  EXPECT_EQ(+s.reqAllNotesOff, 1);
}

TEST_F(EngineRequestsTest, TrackNotesOffCarriesItsLayerAndTrack) {
  EngineState& s = engineState();
  const int rows[][2] = {{1, 17}, {2, 4}, {0, 23}};
  for (const auto& r : rows) {
    OneShotServer server(&s.reqTrackNotesOff);
    EXPECT_EQ(requestTrackNotesOff(r[0], r[1]), 1);
    EXPECT_EQ(server.layer(), r[0]);  // set before the request was cleared
    EXPECT_EQ(server.track(), r[1]);
  }
}

TEST_F(EngineRequestsTest, ASingleMessageWaitsForThePreviousOneToBeTaken) {
  EngineState& s = engineState();
  EXPECT_EQ(requestSingleMessage(0xF2, 5, 1, 0), 1);  // nothing pending: set at once
  EXPECT_EQ(+s.reqSendOne, 1);
  EXPECT_EQ(+s.oneStatus, 0xF2);
  EXPECT_EQ(+s.oneData1, 5);
  EXPECT_EQ(+s.oneData2, 1);
  EXPECT_EQ(+s.onePort, 0);
  {
    // The 0xF2 message is still pending here. The server clears reqSendOne once, which lets the
    // second call store 0xFB and set the field again; that one stays pending because the server
    // has finished.
    OneShotServer server(&s.reqSendOne);  // takes the first one while the second waits
    EXPECT_EQ(requestSingleMessage(0xFB, 0, 0, 1), 1);
  }
  EXPECT_EQ(+s.oneStatus, 0xFB);
  EXPECT_EQ(+s.onePort, 1);
  EXPECT_EQ(requestSingleMessage(0xFC, 0, 0, 0), 0);  // never taken: replaced after the wait
  EXPECT_EQ(+s.oneStatus, 0xFC);
  EXPECT_EQ(+s.reqSendOne, 1);
}

TEST_F(EngineRequestsTest, NotificationsAreReadAndCleared) {
  EngineState& s = engineState();
  s.songStopReached = 1;
  s.punchState = 2;
  EXPECT_EQ(takeNotification(&s.songStopReached), 1);
  EXPECT_EQ(+s.songStopReached, 0);
  EXPECT_EQ(takeNotification(&s.songStopReached), 0);
  // The value 2 shows that the stored state itself is returned, not just whether something was
  // set.
  EXPECT_EQ(takeNotification(&s.punchState), 2);
  EXPECT_EQ(+s.punchState, 0);
}

TEST_F(EngineRequestsTest, RequestsThatAreNotAwaited) {
  EngineState& s = engineState();
  s.mixerFlushPort = -1;
  requestMixerFlush(1);
  EXPECT_EQ(+s.mixerFlushPort, 1);
  requestChase();
  EXPECT_EQ(+s.chaseRequest, 1);
  requestVolumeMax();
  EXPECT_EQ(+s.reqVolumeMax, 1);
}

TEST_F(EngineRequestsTest, APauseScopeResumesOnlyWhatItPaused) {
  EngineState& s = engineState();
  s.stopped = 0;
  {
    EnginePauseScope pause;
    EXPECT_EQ(+s.stopped, 1);
    {
      EnginePauseScope inner;  // already paused: leaves it to the outer one
    }
    EXPECT_EQ(+s.stopped, 1);
  }
  EXPECT_EQ(+s.stopped, 0);
  // An engine that was already stopped must still be stopped after the scope ends.
  s.stopped = 1;
  { EnginePauseScope pause; }
  EXPECT_EQ(+s.stopped, 1);
}

}  // namespace
