// The backend choice: the machine's ports or the loopback devices, for devices, timer and clock.
#include <atomic>
#include <ctime>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/device_list.h"
#include "platform/multimedia/loopback_backend.h"

namespace {
std::atomic<MultimediaBackend> chosen{MultimediaBackend::system};
}

bool setMultimediaBackend(MultimediaBackend backend) {
  if (anyMidiHandleOpen() || anyTimerRunning()) return false;
  chosen.store(backend);
  forgetDeviceLists();
  if (backend == MultimediaBackend::loopback) {
    resetLoopback();
    resetLoopbackTimers();
  }
  return true;
}

MultimediaBackend multimediaBackend() { return chosen.load(std::memory_order_relaxed); }

std::vector<DeviceSource*> activeSources() {
  if (multimediaBackend() == MultimediaBackend::loopback) return {&loopbackSource()};
  return {&alsaSource(), &jackSource(), &synthSource()};
}

std::uint32_t systemMilliseconds() {
  if (multimediaBackend() == MultimediaBackend::loopback) return loopbackClock();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
