#include "engine/devices.h"

#include "model/engine_state.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/multimedia.h"

namespace {

using NameQuery = int (*)(int device, char* name, std::size_t size);

// One table: entry 0 "No device", then the mapper when the query answers for -1, then the
// devices. Returns the selector (0 when refused) and fills mapper and count.
std::uint16_t buildTable(int deviceCount, NameQuery query, int recordSize, std::int16_t& mapper,
                         std::int16_t& count) {
  char probe[DEVICE_NAME_SIZE];
  mapper = query(-1, probe, sizeof probe) == MM_OK ? 1 : 0;
  if (deviceCount < 0) deviceCount = 0;
  const int entries = deviceCount + mapper + 1;
  count = 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(entries) * static_cast<std::uint32_t>(recordSize);
  const std::uint16_t selector = bytes <= MAX_BLOCK_SIZE ? globalAlloc(bytes, true) : 0;
  if (selector == 0) return 0;
  globalPageLock(selector);
  std::uint8_t* table = farToHost(globalLock(selector));
  std::memcpy(table + DEVICE_NAME_AT, NO_DEVICE_NAME, sizeof NO_DEVICE_NAME);
  for (int entry = 1; entry < entries; ++entry) {
    char* name = reinterpret_cast<char*>(table + entry * recordSize + DEVICE_NAME_AT);
    // A device that no longer answers keeps an empty name; its entry still opens it by number.
    if (query(deviceForEntry(entry, mapper != 0), name, DEVICE_NAME_SIZE) != MM_OK) name[0] = 0;
  }
  count = static_cast<std::int16_t>(entries);
  return selector;
}

std::uint16_t outSelector = 0;
std::uint16_t inSelector = 0;

}  // namespace

int buildOutputNames() {
  EngineState& s = engineState();
  outSelector = buildTable(midiOutputCount(), midiOutputName, OUT_NAME_RECORD, s.outMapper, s.outNameCount);
  s.outNames = outSelector ? globalLock(outSelector) : 0;
  return outSelector ? 0 : 4;
}

int buildInputNames() {
  EngineState& s = engineState();
  inSelector = buildTable(midiInputCount(), midiInputName, IN_NAME_RECORD, s.inMapper, s.inNameCount);
  s.inNames = inSelector ? globalLock(inSelector) : 0;
  return inSelector ? 0 : 6;
}

void freeDeviceNames() {
  EngineState& s = engineState();
  globalFree(outSelector);
  globalFree(inSelector);
  outSelector = inSelector = 0;
  s.outNames = s.inNames = 0;
  s.outNameCount = s.inNameCount = 0;
}
