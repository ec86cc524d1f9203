// What a shell command printed, and the device numbers `vlmtool devices` gives in what it prints.
#pragma once

#include <string>

// The standard output of `command` run by the shell; empty when it could not be run.
std::string runAndRead(const std::string& command);

// The index `vlmtool devices` gives the output (input) device `name` in `listing`, -1 when it
// does not list it there.
int outputIndex(const std::string& listing, const std::string& name);
int inputIndex(const std::string& listing, const std::string& name);
