/*
 * Sets request fields in the shared engine record and, for the awaited ones, spins until the
 * engine has zeroed them. Operands are stored first and the request last with release order, so a
 * reader that acquires the request also sees its operands. Notifications run the other way and are
 * swapped for 0 in one step, while the pause scope ties stopping and resuming the engine to a C++
 * block.
 */
#include "model/engine_requests.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "model/engine_state.h"
#include "model/engine_pause.h"

namespace {

template <class T>
int waitUntilZero(const T* field) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REQUEST_WAIT_MS);
  while (sharedLoad(field, std::memory_order_acquire) != 0) {
    // The clock is checked only after a non-zero read, so a field already at 0 returns 1 at once.
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::yield();
  }
  return 1;
}

}  // namespace

int waitForRequest(const std::uint8_t* field) { return waitUntilZero(field); }

int requestAndWait(std::uint8_t* field) {
  sharedStore(field, std::uint8_t{1}, std::memory_order_release);
  return waitUntilZero(field);
}

int requestAllNotesOff() { return requestAndWait(&engineState().reqAllNotesOff); }
int requestAllNotesOffCc() { return requestAndWait(&engineState().reqAllNotesOffCc); }
int requestResetControllers() { return requestAndWait(&engineState().reqResetControllers); }
int requestThruNotesOff() { return requestAndWait(&engineState().reqThruNotesOff); }

// Waits twice, so it can block for about two REQUEST_WAIT_MS, 1000 ms, when the engine serves
// nothing.
int requestTrackNotesOff(int layer, int track) {
  EngineState& s = engineState();
  // The layer and track fields belong to the request: a previous one must be done with them.
  waitUntilZero(&s.reqTrackNotesOff);
  sharedStore(&s.reqLayer, static_cast<std::uint8_t>(layer));
  sharedStore(&s.reqTrack, static_cast<std::uint8_t>(track));
  return requestAndWait(&s.reqTrackNotesOff);
}

void requestVolumeMax() {
  sharedStore(&engineState().reqVolumeMax, std::uint8_t{1}, std::memory_order_release);
}

int requestSingleMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                         std::uint8_t port) {
  EngineState& s = engineState();
  const int previousTaken = waitUntilZero(&s.reqSendOne);
  sharedStore(&s.oneStatus, status);
  sharedStore(&s.oneData1, data1);
  sharedStore(&s.oneData2, data2);
  sharedStore(&s.onePort, port);
  sharedStore(&s.reqSendOne, std::uint8_t{1}, std::memory_order_release);
  // Speaks of the previous message only; the new one may still be pending on return.
  return previousTaken;
}

void requestChase() {
  sharedStore(&engineState().chaseRequest, std::uint8_t{1}, std::memory_order_release);
}

void requestMixerFlush(int port) {
  sharedStore(&engineState().mixerFlushPort, static_cast<std::int16_t>(port), std::memory_order_release);
}

// One exchange, so that a notification the engine sets again between the read and the clear is
// not lost.
std::uint8_t takeNotification(std::uint8_t* flag) {
  return std::atomic_ref<std::uint8_t>(*flag).exchange(0, std::memory_order_acq_rel);
}

std::int16_t takeNotification(std::int16_t* flag) {
  return std::atomic_ref<std::int16_t>(*flag).exchange(0, std::memory_order_acq_rel);
}

// In nested scopes the inner one gets 0, so only the outer destructor restarts the engine.
EnginePauseScope::EnginePauseScope() : paused_(pauseForEdit()) {}
EnginePauseScope::~EnginePauseScope() { resumeAfterEdit(paused_); }
