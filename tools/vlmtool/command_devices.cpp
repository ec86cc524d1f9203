// vlmtool devices: the MIDI device lists as the MIDI / Memory Setup dialog shows them, one
// "index: name" a line, entry 0 being "No device".
#include <cstdio>
#include <string>
#include <vector>

#include "engine/devices.h"
#include "model/engine_state.h"
#include "shell/engine_link.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/device_choice.h"

namespace {

void printList(const char* heading, FarPtr table, int count, int recordSize) {
  std::printf("%s\n", heading);
  for (int entry = 0; entry < count; ++entry) {
    const std::string_view name = deviceEntryName(table, count, recordSize, entry);
    // An empty name may have no characters behind it at all; write it without reading any.
    std::printf("%d: ", entry);
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::putchar('\n');
  }
}

}  // namespace

const CommandHelp devicesHelp = {
    "devices", "list the MIDI output and input devices",
    "", 0, 0,
    "Lists the MIDI output and input devices as the MIDI setup shows them, one 'number: name' a\n"
    "line; entry 0 is \"No device\". play, record and the setup take a device by its number or name.\n"
    "The line after the outputs names the one play takes without --device.",
    {},
    false,
    "vlmtool devices",
};

int devicesRun(const CommandLine&) {
  // The lists are taken at initialisation; open no device and take the smallest pool.
  if (startEngine([] {
        EngineState& s = engineState();
        s.memBlocksWanted = 1;
        s.deviceA = s.deviceB = s.deviceIn = 0;
      }) != 0)
    return 1;
  const EngineState& s = engineState();
  printList("Output devices:", s.outNames, s.outNameCount, OUT_NAME_RECORD);
  std::vector<std::string> outputs;
  for (int entry = 0; entry < s.outNameCount; ++entry)
    outputs.emplace_back(deviceEntryName(s.outNames, s.outNameCount, OUT_NAME_RECORD, entry));
  if (outputs.size() > 1) {
    const int chosen = defaultOutputEntry(outputs);
    std::printf("Default output of play: %d (%s)\n", chosen, outputs[static_cast<std::size_t>(chosen)].c_str());
  }
  printList("Input devices:", s.inNames, s.inNameCount, IN_NAME_RECORD);
  stopEngine();
  return 0;
}
