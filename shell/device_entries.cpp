/*
 * Builds the numbered device lists and matches remembered device names against them. The names
 * come from the multimedia layer, and their place in the vector is the entry number that
 * findRememberedDevices writes into the settings image. A first start picks defaults instead of
 * matching names.
 */
#include "shell/device_entries.h"

#include "engine/devices.h"
#include "platform/multimedia/gm_synth.h"
#include "platform/multimedia/multimedia.h"

static_assert(SETTINGS_DEVICE_NAME_CHARS == DEVICE_NAME_SIZE, "a remembered name holds a whole list name");

std::vector<std::string> deviceEntryNames(DeviceDirection direction) {
  const bool output = direction == DeviceDirection::Output;
  const int count = output ? midiOutputCount() : midiInputCount();
  std::vector<std::string> names{NO_DEVICE_NAME};
  char name[DEVICE_NAME_SIZE];
  // Device -1 is the mapper. A device whose name can't be read gets no entry, so without a mapper
  // device 0 becomes entry 1, with one entry 2.
  for (int device = -1; device < count; ++device) {
    const int result = output ? midiOutputName(device, name, sizeof name) : midiInputName(device, name, sizeof name);
    if (result == MM_OK) names.emplace_back(name);
  }
  return names;
}

int entryNamed(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t e = 1; e < names.size(); ++e)
    if (names[e] == name) return static_cast<int>(e);
  return -1;
}

int synthEntry(const std::vector<std::string>& names) { return entryNamed(names, GM_SYNTH_DEVICE_NAME); }

void findRememberedDevices(SettingsImage& image, bool fromFile, const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs) {
  if (!fromFile) {
    if (const int synth = synthEntry(outputs); synth > 0) image.deviceA = static_cast<std::int16_t>(synth);
    if (inputs.size() > 1) image.deviceIn = 1;  // a keyboard plugged in is played and recorded at once
    return;
  }
  std::int16_t* choice[3] = {&image.deviceA, &image.deviceB, &image.deviceIn};
  for (int d = SETTINGS_DEVICE_A; d <= SETTINGS_DEVICE_IN; ++d) {
    const char* name = image.deviceNames[d];
    // A choice of 0 is "No device" and stays so, even with a name remembered.
    if (name[0] == 0 || *choice[d] == 0) continue;
    const std::vector<std::string>& list = d == SETTINGS_DEVICE_IN ? inputs : outputs;
    // In a list of 4 names, a missing one yields 4, one past the last entry.
    const int entry = entryNamed(list, name);
    *choice[d] = static_cast<std::int16_t>(entry > 0 ? entry : static_cast<int>(list.size()));
  }
}
