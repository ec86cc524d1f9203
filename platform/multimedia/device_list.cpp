// The two device lists: one snapshot per direction, gathered from every active backend.
#include "platform/multimedia/device_list.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct DeviceList {
  bool taken = false;
  std::vector<DeviceEntry> devices;
  bool hasMapper = false;
  DeviceEntry mapper;
};

// Only the program's thread lists devices; the lock keeps a second caller (a tool, a test thread)
// from seeing a list half taken.
std::mutex listLock;
DeviceList outputs;
DeviceList inputs;
int holds = 0;
std::vector<DeviceSource*> heldSources;

// The preparation (prepareDeviceLists) runs on a thread of its own: the first use of the backends
// opens their library, and a backend starts there what it gets ready. Lists and holds wait for it.
// Never destroyed: a preparation still running at exit is left to the end of the process.
struct Preparation {
  std::mutex lock;
  std::thread thread;
};
Preparation& preparation = *new Preparation;

void prepareSources() {
  for (DeviceSource* source : activeSources()) source->prepareListing();
}

void awaitPreparation() {
  std::lock_guard<std::mutex> hold(preparation.lock);
  if (preparation.thread.joinable()) preparation.thread.join();
}

void take(DeviceList& list, bool output) {
  awaitPreparation();
  list.devices.clear();
  list.hasMapper = false;
  for (DeviceSource* source : activeSources()) {
    if (output) {
      source->listOutputs(list.devices);
      if (!list.hasMapper) list.hasMapper = source->outputMapper(list.mapper);
    } else {
      source->listInputs(list.devices);
      if (!list.hasMapper) list.hasMapper = source->inputMapper(list.mapper);
    }
  }
  list.taken = true;
}

bool entryOf(DeviceList& list, bool output, int device, DeviceEntry& entry) {
  if (!list.taken) take(list, output);
  if (device == -1) {
    if (!list.hasMapper) return false;
    entry = list.mapper;
    return true;
  }
  if (device < 0 || device >= static_cast<int>(list.devices.size())) return false;
  entry = list.devices[static_cast<std::size_t>(device)];
  return true;
}

int nameOf(DeviceList& list, bool output, int device, char* name, std::size_t size) {
  DeviceEntry entry;
  if (name == nullptr || size == 0) return MM_BAD_PARAM;
  if (!entryOf(list, output, device, entry)) return MM_BAD_DEVICE;
  const std::size_t length = std::min(entry.name.size(), size - 1);
  std::memcpy(name, entry.name.data(), length);
  name[length] = '\0';
  return MM_OK;
}

}  // namespace

int midiOutputCount() {
  std::lock_guard<std::mutex> hold(listLock);
  if (holds == 0 || !outputs.taken) take(outputs, true);
  return static_cast<int>(outputs.devices.size());
}

int midiInputCount() {
  std::lock_guard<std::mutex> hold(listLock);
  if (holds == 0 || !inputs.taken) take(inputs, false);
  return static_cast<int>(inputs.devices.size());
}

void prepareDeviceLists() {
  std::lock_guard<std::mutex> hold(preparation.lock);
  if (preparation.thread.joinable()) return;
  try {
    preparation.thread = std::thread(prepareSources);
  } catch (const std::system_error&) {
    prepareSources();
  }
}

void dropPreparedDeviceLists() {
  awaitPreparation();
  for (DeviceSource* source : activeSources()) source->dropPreparedListing();
}

void holdDeviceLists() {
  awaitPreparation();
  std::lock_guard<std::mutex> hold(listLock);
  if (holds++ > 0) return;
  outputs.taken = inputs.taken = false;  // the hold starts with fresh lists
  heldSources = activeSources();
  for (DeviceSource* source : heldSources) source->holdListing();
}

void releaseDeviceLists() {
  std::lock_guard<std::mutex> hold(listLock);
  if (holds == 0 || --holds > 0) return;
  for (DeviceSource* source : heldSources) source->releaseListing();
  heldSources.clear();
}

int midiOutputName(int device, char* name, std::size_t size) {
  std::lock_guard<std::mutex> hold(listLock);
  return nameOf(outputs, true, device, name, size);
}

int midiInputName(int device, char* name, std::size_t size) {
  std::lock_guard<std::mutex> hold(listLock);
  return nameOf(inputs, false, device, name, size);
}

bool outputEntry(int device, DeviceEntry& entry) {
  std::lock_guard<std::mutex> hold(listLock);
  return entryOf(outputs, true, device, entry);
}

bool inputEntry(int device, DeviceEntry& entry) {
  std::lock_guard<std::mutex> hold(listLock);
  return entryOf(inputs, false, device, entry);
}

void forgetDeviceLists() {
  std::lock_guard<std::mutex> hold(listLock);
  outputs = DeviceList{};
  inputs = DeviceList{};
}
