// The commands of vlmtool. Each takes the arguments after its own name and returns the exit
// status: 0 done, 1 failed (the message was printed), 2 bad usage (usage printed).
#pragma once

struct VlmtoolCommand {
  const char* name;
  const char* usage;  // one line: the arguments after the name
  int (*run)(int argc, char** argv);
};

// The table, in the order --help lists it; ended by an entry with a null name.
extern const VlmtoolCommand vlmtoolCommands[];
