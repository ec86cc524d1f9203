// Settings files from outside: read as the program's start-up reads VELMORA.SET. Whatever was
// read must write out and read back to the same bytes; every path it holds stays inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/settings_file.h"
#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  beginInput();
  const std::string input = scratchPath("VELMORA.SET");
  writeScratch(input, data, size);
  SettingsImage image;
  if (!readSettingsFile(input.c_str(), image)) return 0;

  const std::string first = scratchPath("first.set"), second = scratchPath("second.set");
  if (!writeSettingsFile(first.c_str(), image)) finding("settings read were not written");
  SettingsImage again;
  if (!readSettingsFile(first.c_str(), again)) finding("settings we wrote do not read");
  if (!writeSettingsFile(second.c_str(), again)) finding("settings read back were not written");
  if (readScratch(first) != readScratch(second)) finding("write, read and write again gave other bytes");
  return 0;
}
