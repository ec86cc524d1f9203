// vlmtool devices: the MIDI device lists as the MIDI / Memory Setup dialog shows them, one
// "index: name" a line, entry 0 being "No device".
#include <cstdio>

#include "engine/devices.h"
#include "model/engine_state.h"
#include "shell/engine_link.h"
#include "tools/vlmtool/commands.h"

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
    "devices", "", 0, 0,
    "Lists the MIDI output and input devices as the MIDI setup shows them, one 'number: name' a\n"
    "line; entry 0 is \"No device\". play, record and the setup take a device by its number or name.",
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
  printList("Input devices:", s.inNames, s.inNameCount, IN_NAME_RECORD);
  stopEngine();
  return 0;
}
