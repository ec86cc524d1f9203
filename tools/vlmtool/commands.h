// The commands of vlmtool. Each describes its command line (its help) and runs on the arguments
// read against that description; it returns the exit status: 0 done, 1 failed (the message was
// printed), 2 bad usage (usage printed).
#pragma once

#include "tools/vlmtool/command_line.h"

struct VlmtoolCommand {
  const CommandHelp& help;
  int (*run)(const CommandLine& line);
};

// Add a command: write its help and run function in a file of its own, declare them here and
// list them in main.cpp.
#define VLMTOOL_COMMAND(name)          \
  extern const CommandHelp name##Help; \
  int name##Run(const CommandLine& line)

VLMTOOL_COMMAND(devices);
VLMTOOL_COMMAND(position);
VLMTOOL_COMMAND(new);
VLMTOOL_COMMAND(resave);
VLMTOOL_COMMAND(dump);
VLMTOOL_COMMAND(info);
VLMTOOL_COMMAND(import);
VLMTOOL_COMMAND(export);
VLMTOOL_COMMAND(play);
VLMTOOL_COMMAND(render);
VLMTOOL_COMMAND(record);
VLMTOOL_COMMAND(savePattern);
VLMTOOL_COMMAND(loadPattern);
VLMTOOL_COMMAND(saveTrack);
VLMTOOL_COMMAND(loadTrack);
#undef VLMTOOL_COMMAND
