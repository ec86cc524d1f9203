// vlmtool's command lines: each command describes its operands and options once (with their
// meaning and default, for its help text), and its arguments are read against that description.
//
// Options are recognised wherever they stand, as "--name value" or "--name=value"; "--" ends
// the options, so a file name may start with "-" after it. Any other word starting with "-" is
// an unknown option: a usage error. "--help" anywhere prints the command's help.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct OptionHelp {
  const char* name;     // "--pattern"
  const char* value;    // "P", "LEFT RIGHT"; nullptr for a switch
  const char* meaning;  // what it does, its default included
};

struct CommandHelp {
  const char* name;      // "import"
  const char* brief;     // a few words, for vlmtool --help
  const char* operands;  // "IN.mid OUT.sng"
  int minOperands;
  int maxOperands;       // -1: any number
  const char* summary;   // what the command does, a few lines
  std::vector<OptionHelp> options;
  bool answers;          // takes --yes, --no and --answer= for the questions it meets
  const char* example;
};

// The arguments of one command after reading.
class CommandLine {
 public:
  // True when the option was given (a switch, or one with values).
  bool has(std::string_view name) const;
  // The value(s) of the last time the option was given; empty when it was not.
  const std::vector<std::string>& values(std::string_view name) const;
  const char* value(std::string_view name) const;  // first value, nullptr when not given
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  friend int readCommandLine(const CommandHelp&, int, char**, CommandLine&);
  struct Given {
    std::string name;
    std::vector<std::string> values;
  };
  std::vector<Given> given_;
  std::vector<std::string> operands_;
};

// Reads the arguments after the command's name. Returns -1 when the command is to run; otherwise
// the exit status it ends with: 0 after --help, 2 after a usage error (message and usage printed).
// The console options (--yes, --no, --answer=...) are applied to the console backend.
int readCommandLine(const CommandHelp& help, int argc, char** argv, CommandLine& line);

// "Usage: vlmtool NAME [OPTIONS] OPERANDS" and a pointer to the help.
void printUsage(const CommandHelp& help, std::FILE* to);
// The whole help text: usage, summary, every option with its meaning, an example.
void printHelp(const CommandHelp& help, std::FILE* to);
// A usage error of the command: "vlmtool: NAME: what", then the usage; returns 2.
int usageError(const CommandHelp& help, const std::string& what);
