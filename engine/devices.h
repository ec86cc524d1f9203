// The engine's MIDI device lists, as the setup dialog and vlmtool show them.
//
// Two tables in song memory, reached through outNames / inNames with their entry counts in
// outNameCount / inNameCount: records of 50 bytes (output) and 38 bytes (input), the device name
// at byte 6 (at most 31 characters and a 0). Entry 0 is "No device"; then the mapper, when the
// system offers one (outMapper / inMapper), then the devices in the system's order.
//
// The readers below are inline so that the program can use them on its own view of the arena;
// building and freeing the tables is the engine library's (INIT_FUNC_IN_DLL, CLEANUP_FUNC_IN_DLL).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/far_pointer.h"

constexpr int OUT_NAME_RECORD = 50;
constexpr int IN_NAME_RECORD = 38;
constexpr int DEVICE_NAME_AT = 6;
constexpr int DEVICE_NAME_SIZE = 32;  // 31 characters and the 0
inline constexpr char NO_DEVICE_NAME[] = "No device";

// The device a list entry opens: entry k is device k - 2 with a mapper (entry 1 = the mapper,
// -1), k - 1 without. Entry 0 opens nothing (entryOpensDevice).
constexpr bool entryOpensDevice(int entry) { return entry > 0; }
constexpr int deviceForEntry(int entry, bool mapper) { return entry - (mapper ? 2 : 1); }

// The name of entry `entry` of a table of `count` records of `recordSize` bytes; empty when the
// entry lies outside the table. Never reads past the record.
inline std::string_view deviceEntryName(FarPtr table, int count, int recordSize, int entry) {
  if (table == 0 || entry < 0 || entry >= count) return {};
  const char* name =
      reinterpret_cast<const char*>(farToHost(table)) + entry * recordSize + DEVICE_NAME_AT;
  const void* end = std::memchr(name, 0, DEVICE_NAME_SIZE);
  return {name, end ? static_cast<std::size_t>(static_cast<const char*>(end) - name)
                    : static_cast<std::size_t>(DEVICE_NAME_SIZE)};
}

// Engine library side (program thread, during initialisation and clean-up).
// Builds the output table (and outMapper, outNameCount): 0, or 4 when it cannot be allocated.
int buildOutputNames();
// Builds the input table (inMapper, inNameCount): 0, or 6 when it cannot be allocated.
int buildInputNames();
// Frees both tables; their pointers and counts become 0.
void freeDeviceNames();
