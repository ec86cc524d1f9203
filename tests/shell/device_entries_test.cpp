// Start-up's choice of devices: a device remembered by name is found where it stands in today's
// lists, a name no longer listed is a missing device, a choice without a name keeps its index, and
// the first start (no settings file) plays on the built-in synthesizer when there is one.
#include "shell/device_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

SettingsImage image(int a, const char* nameA, int b, const char* nameB, int in, const char* nameIn) {
  SettingsImage s;
  s.deviceA = static_cast<std::int16_t>(a);
  s.deviceB = static_cast<std::int16_t>(b);
  s.deviceIn = static_cast<std::int16_t>(in);
  std::strcpy(s.deviceNames[SETTINGS_DEVICE_A], nameA);
  std::strcpy(s.deviceNames[SETTINGS_DEVICE_B], nameB);
  std::strcpy(s.deviceNames[SETTINGS_DEVICE_IN], nameIn);
  return s;
}

// Yesterday the JACK ports were listed a, b; today b, a, and the keyboard came first.
const Names OUTPUTS = {"No device", "JACK: b:in", "JACK: a:in", "Built-in GM Synth"};
const Names INPUTS = {"No device", "JACK: pads:out", "JACK: keyboard:out"};

TEST(RememberedDevices, AreFoundByNameWhereverTheyStandToday) {
  const struct {
    const char* name;
    SettingsImage stored;
    int a, b, in;
  } cases[] = {
      {"names at other indexes", image(1, "JACK: a:in", 2, "JACK: b:in", 1, "JACK: keyboard:out"), 2, 1, 2},
      {"names where they stood", image(3, "Built-in GM Synth", 0, "", 1, "JACK: pads:out"), 3, 0, 1},
      {"a name no longer listed is beyond the list", image(1, "JACK: gone:in", 2, "JACK: a:in", 2, "JACK: old:out"),
       4, 2, 3},
      {"an older file without names keeps the indexes", image(2, "", 1, "", 2, ""), 2, 1, 2},
      {"no device stays no device, whatever the name", image(0, "JACK: a:in", 0, "", 0, "JACK: pads:out"), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsImage s = c.stored;
    findRememberedDevices(s, true, OUTPUTS, INPUTS);
    EXPECT_EQ(s.deviceA, c.a);
    EXPECT_EQ(s.deviceB, c.b);
    EXPECT_EQ(s.deviceIn, c.in);
  }
}

TEST(RememberedDevices, TheFirstStartPlaysOnTheBuiltInSynthWhenItIsListed) {
  SettingsImage s = image(0, "", 0, "", 0, "");
  findRememberedDevices(s, false, OUTPUTS, INPUTS);
  EXPECT_EQ(s.deviceA, 3) << "port A on the synth";
  EXPECT_EQ(s.deviceB, 0);
  EXPECT_EQ(s.deviceIn, 1) << "the first input device";

  SettingsImage without = image(0, "", 0, "", 0, "");
  findRememberedDevices(without, false, {"No device", "JACK: b:in"}, {"No device"});
  EXPECT_EQ(without.deviceA, 0) << "no synth: nothing chosen, the setup message follows";
  EXPECT_EQ(without.deviceIn, 0) << "no input device";

  // A settings file keeps its choice even when it chose nothing.
  SettingsImage kept = image(0, "", 0, "", 0, "");
  findRememberedDevices(kept, true, OUTPUTS, INPUTS);
  EXPECT_EQ(kept.deviceA, 0);
}

TEST(RememberedDevices, EntriesAreNamedExactly) {
  EXPECT_EQ(entryNamed(OUTPUTS, "JACK: a:in"), 2);
  EXPECT_EQ(entryNamed(OUTPUTS, "JACK: a"), -1) << "a part of a name is no name";
  EXPECT_EQ(entryNamed(OUTPUTS, "No device"), -1) << "entry 0 opens nothing";
  EXPECT_EQ(synthEntry(OUTPUTS), 3);
  EXPECT_EQ(synthEntry(INPUTS), -1);
}

}  // namespace
