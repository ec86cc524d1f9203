// The machine's MIDI libraries (RtMidi, libasound, libjack, with the backends that use them) are
// loaded by the first device list, not when a program linked with the multimedia layer starts.
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>

#include "platform/multimedia/multimedia.h"

namespace {

// Whether a library of this file name (and any version behind it) is mapped into the process.
bool mapped(const std::string& name) {
  struct Search {
    const std::string& name;
    bool found = false;
  } search{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        const char* slash = std::strrchr(info->dlpi_name, '/');
        const std::string file = slash != nullptr ? slash + 1 : info->dlpi_name;
        if (file.rfind(s.name, 0) == 0) s.found = true;
        return 0;
      },
      &search);
  return search.found;
}

const char* const LOADED_ON_FIRST_USE[] = {"libvlm_devices.so", "librtmidi.so", "libasound.so", "libjack.so"};

}  // namespace

// One test in its own process: what it checks first is the state the process started in.
TEST(DeviceLibrary, TheMidiLibrariesComeWithTheFirstDeviceListNotWithTheStart) {
  for (const char* name : LOADED_ON_FIRST_USE) EXPECT_FALSE(mapped(name)) << name << " was loaded at start";
  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::noDevices));
  EXPECT_EQ(midiOutputCount(), 0);
  for (const char* name : LOADED_ON_FIRST_USE)
    EXPECT_FALSE(mapped(name)) << name << " was loaded for a program that opens no device";

  ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
  midiOutputCount();
  midiInputCount();
  for (const char* name : LOADED_ON_FIRST_USE) EXPECT_TRUE(mapped(name)) << name << " was not loaded by the lists";
}
