// The ALSA and JACK backends, opened from libvlm_devices on first use (device_backends.h). Where
// the library cannot be opened, the machine has no such devices: nothing is listed and nothing
// opens.
#include <dlfcn.h>

#include <string>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/device_backends.h"

namespace {

class AbsentSource final : public DeviceSource {
 public:
  void listOutputs(std::vector<DeviceEntry>&) override {}
  void listInputs(std::vector<DeviceEntry>&) override {}
  std::unique_ptr<OutputPort> openOutput(const DeviceEntry&, const OutputLink&) override { return nullptr; }
  std::unique_ptr<InputPort> openInput(const DeviceEntry&, MidiInputAssembler&) override { return nullptr; }
};

AbsentSource absent;

// The library beside this one, wherever the program is installed or built.
const DeviceBackends* openBackends() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&openBackends), &self) == 0 || self.dli_fname == nullptr) return nullptr;
  std::string path = self.dli_fname;
  const std::size_t slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + DEVICE_BACKENDS_LIBRARY;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using Entry = const DeviceBackends* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(library, DEVICE_BACKENDS_ENTRY));
  return entry != nullptr ? entry() : nullptr;
}

// Opened once, by whichever thread asks first; kept for the process.
const DeviceBackends* backends() {
  static const DeviceBackends* const opened = openBackends();
  return opened;
}

}  // namespace

void openDeviceLibrary() { backends(); }

DeviceSource& alsaSource() { return backends() != nullptr ? backends()->alsaSource() : absent; }

DeviceSource& jackSource() { return backends() != nullptr ? backends()->jackSource() : absent; }

void silenceAlsaLibrary() {
  if (backends() != nullptr) backends()->silenceAlsaLibrary();
}

bool jackServerAnswers() { return backends() != nullptr && backends()->jackServerAnswers(); }

bool jackServerRunsNow() { return backends() != nullptr && backends()->jackServerRunsNow(); }
