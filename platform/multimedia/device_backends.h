// The backends that talk to the machine's MIDI services, the ALSA sequencer (through libasound
// and RtMidi) and JACK (libjack), live in a library of their own, libvlm_devices, which
// libvlm_system opens the first time a device list, a device or one of these services is asked
// for (device_library.cpp). A program that only reads and writes files never loads them, and the
// desktop program loads them beside its window system's start-up instead of before it.
#pragma once

class DeviceSource;

struct DeviceBackends {
  DeviceSource& (*alsaSource)();
  DeviceSource& (*jackSource)();
  void (*silenceAlsaLibrary)();
  bool (*jackServerAnswers)();
  bool (*jackServerRunsNow)();
};

// The library's file name; it lies beside libvlm_system.
inline constexpr const char* DEVICE_BACKENDS_LIBRARY = "libvlm_devices.so";
// Its one entry, looked up by this name.
inline constexpr const char* DEVICE_BACKENDS_ENTRY = "vlmDeviceBackends";
extern "C" const DeviceBackends* vlmDeviceBackends();

// Inside libvlm_devices: the backends themselves (backend_alsa.cpp, backend_jack.cpp).
DeviceSource& alsaDeviceSource();
DeviceSource& jackDeviceSource();
void silenceAlsaMessages();
bool jackAnswersNow();
bool jackRunsNow();
