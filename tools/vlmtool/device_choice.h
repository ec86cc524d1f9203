// The devices of vlmtool's --device, --in and --out: the list entries as the MIDI setup numbers
// them (entry 0 "No device", then the mapper when there is one, then the devices), chosen by
// number or by name.
#pragma once

#include <string>
#include <vector>

#include "shell/device_entries.h"

// The entry `text` names: its number, or a name, or a part of one that no other entry shares
// (case does not count; a whole name wins over a part). False, after printing why (no such
// entry, or the entries the part fits), when it names none or several.
bool chooseDevice(const char* option, const std::string& text, const std::vector<std::string>& names, int& entry);

// play's device when none is given: the built-in synthesizer when it is listed, else entry 1.
int defaultOutputEntry(const std::vector<std::string>& names);
