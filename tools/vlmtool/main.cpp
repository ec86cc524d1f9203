// vlmtool: inspects, converts, plays and renders songs without a window.
#include <cstdio>
#include <cstring>

#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/commands.h"

namespace {

// The order here is the order of the printed command list. Each entry refers to a help object
// defined in the command's own file, without copying it.
const VlmtoolCommand COMMANDS[] = {
    {devicesHelp, devicesRun}, {positionHelp, positionRun}, {newHelp, newRun},       {resaveHelp, resaveRun},
    {dumpHelp, dumpRun},       {infoHelp, infoRun},         {importHelp, importRun}, {exportHelp, exportRun},
    {playHelp, playRun},       {renderHelp, renderRun},     {recordHelp, recordRun},
    {savePatternHelp, savePatternRun}, {loadPatternHelp, loadPatternRun},
    {saveTrackHelp, saveTrackRun},     {loadTrackHelp, loadTrackRun},
};

const VlmtoolCommand* findCommand(const char* name) {
  for (const VlmtoolCommand& c : COMMANDS)
    if (std::strcmp(name, c.help.name) == 0) return &c;
  return nullptr;
}

void printOverview(std::FILE* to) {
  std::fputs("Usage: vlmtool COMMAND [OPTIONS] [FILES]\n\nCommands:\n", to);
  // Names are padded to 12 characters; a longer one would push its summary out of the column.
  for (const VlmtoolCommand& c : COMMANDS) std::fprintf(to, "  %-12s %s\n", c.help.name, c.help.brief);
  std::fputs("\n  vlmtool help COMMAND   what a command does, its options and an example\n"
             "  vlmtool --help         this text\n"
             "  vlmtool --version      the version\n",
             to);
}

int unknownCommand(const char* name) {
  std::fprintf(stderr, "vlmtool: unknown command '%s'\n", name);
  printOverview(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything the tool says carries its own name, the program's messages included.
  consoleBackend().setProgramName("vlmtool");
  if (argc < 2) {
    printOverview(stderr);
    return 2;
  }
  // A bare "help" is dealt with here, so the "help" branch further down can rely on argv[2] being
  // there.
  if (std::strcmp(argv[1], "--help") == 0 || (std::strcmp(argv[1], "help") == 0 && argc == 2)) {
    printOverview(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vlmtool %s\n", VLM_VERSION);
    return 0;
  }
  if (std::strcmp(argv[1], "help") == 0) {
    // "help" takes one command name at most: argc is 3 for "help render", and anything beyond that
    // is bad usage.
    if (argc > 3) {
      std::fputs("Usage: vlmtool help [COMMAND]\n", stderr);
      return 2;
    }
    const VlmtoolCommand* c = findCommand(argv[2]);
    if (!c) return unknownCommand(argv[2]);
    printHelp(c->help, stdout);
    return 0;
  }
  const VlmtoolCommand* c = findCommand(argv[1]);
  if (!c) return unknownCommand(argv[1]);
  CommandLine line;
  // Skips the program and command names, so operands()[0] is the first file: for "vlmtool resave
  // a.sng b.sng" argc is 4 and two arguments are passed on.
  const int status = readCommandLine(c->help, argc - 2, argv + 2, line);
  // Zero or more is already the exit status and ends the program; only a negative status lets the
  // command run.
  if (status >= 0) return status;
  return c->run(line);
}
