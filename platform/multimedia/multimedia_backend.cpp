// The backend choice: the machine's ports or the loopback devices, for devices, timer and clock.
#include <atomic>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/device_list.h"
#include "platform/multimedia/layer_clock.h"
#include "platform/multimedia/loopback_backend.h"

namespace {
// Atomic because callback threads read it through systemMilliseconds().
std::atomic<MultimediaBackend> chosen{MultimediaBackend::system};
}

bool setMultimediaBackend(MultimediaBackend backend) {
  if (anyMidiHandleOpen() || anyTimerRunning()) return false;
  chosen.store(backend);
  // Device numbers from the previous backend's lists must not reach the new one.
  forgetDeviceLists();
  if (backend == MultimediaBackend::loopback) {
    resetLoopback();
    resetLoopbackTimers();
  }
  return true;
}

MultimediaBackend multimediaBackend() { return chosen.load(std::memory_order_relaxed); }

// Reads the choice on each call; with noDevices the result is empty, so no source is asked for
// ports.
std::vector<DeviceSource*> activeSources() {
  if (multimediaBackend() == MultimediaBackend::loopback) return {&loopbackSource()};
  if (multimediaBackend() == MultimediaBackend::noDevices) return {};
  return {&alsaSource(), &jackSource(), &synthSource()};
}

MidiTime systemTime() {
  // The loopback clock counts whole milliseconds, so the fraction is 0: 250 becomes 250 << 32,
  // which systemMilliseconds() turns back into 250.
  if (multimediaBackend() == MultimediaBackend::loopback) return midiTimeOfMs(loopbackClock());
  return layerTime();
}

std::uint32_t systemMilliseconds() { return msOfMidiTime(systemTime()); }
