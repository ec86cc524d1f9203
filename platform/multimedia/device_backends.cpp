// libvlm_devices' one entry: its backends, for libvlm_system to call (device_library.cpp).
#include "platform/multimedia/device_backends.h"

const DeviceBackends* vlmDeviceBackends() {
  static const DeviceBackends backends{&alsaDeviceSource, &jackDeviceSource, &silenceAlsaMessages, &jackAnswersNow,
                                          &jackRunsNow};
  return &backends;
}
