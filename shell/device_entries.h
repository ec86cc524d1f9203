// The device lists as the MIDI setup numbers them (entry 0 "No device", then the mapper when the
// system has one, then the devices), taken from the multimedia layer before the engine opens
// anything, and the start-up's way of finding a remembered device again by its name: on Linux the
// order of ALSA clients and JACK ports changes from one start to the next, so an index alone can
// open another synthesizer than the one chosen. Program thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/settings_file.h"

enum class DeviceDirection { Output, Input };

// The names of the list's entries, entry 0 ("No device") first. Probes every backend (JACK
// among them), so only what opens devices calls it.
std::vector<std::string> deviceEntryNames(DeviceDirection direction);

// The entry named exactly `name` (not entry 0), or -1.
int entryNamed(const std::vector<std::string>& names, std::string_view name);
// The built-in synthesizer's entry, or -1 when it is not listed.
int synthEntry(const std::vector<std::string>& names);

// Start-up, between reading the settings file and the engine's initialisation. With a file
// (`fromFile`): each choice that has a remembered name takes the entry of that name in today's
// lists; a name no longer listed becomes an entry beyond the list, which the engine counts as a
// device that could not be opened (the missing-device message follows). A choice without a name
// (an older file) keeps its index. Without a file (the first start): port A goes to the built-in
// synthesizer when it is listed, so that a new user hears the song without any set-up, and the
// input to the first input device when there is one.
// `outputs` and `inputs` are the lists as deviceEntryNames gives them.
void findRememberedDevices(SettingsImage& image, bool fromFile, const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs);
