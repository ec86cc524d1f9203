// vlmtool: inspects, converts, plays and renders songs without a window.
#include <cstdio>
#include <cstring>

#include "tools/vlmtool/commands.h"

// Add a command: write its run function in a file of its own, declare it here and list it.
int runDevices(int argc, char** argv);
int runPosition(int argc, char** argv);
int runNew(int argc, char** argv);
int runResave(int argc, char** argv);
int runDump(int argc, char** argv);
int runImport(int argc, char** argv);
int runExport(int argc, char** argv);
int runPlay(int argc, char** argv);
int runRender(int argc, char** argv);
int runRecord(int argc, char** argv);

const VlmtoolCommand vlmtoolCommands[] = {
    {"devices", "", runDevices},
    {"position", "[--song FILE] [--note-length N] [--simple] TICK...", runPosition},
    {"new", "[--yes|--no] OUT.sng", runNew},
    {"resave", "[--yes|--no] IN.sng OUT.sng", runResave},
    {"dump", "FILE", runDump},
    {"import", "[--keep-old] [--no-tempo] [--pattern P] [--into] IN.mid OUT.sng", runImport},
    {"export", "[--pattern P] IN.sng OUT.mid", runExport},
    {"play", "FILE [--device N] [--song] [--pattern P] [--from POSITION] [--cycle] [--seconds S]", runPlay},
    {"render", "FILE OUT.wav [--song] [--pattern P] [--from POSITION] [--cycle] [--seconds S] [--soundfont SF2]", runRender},
    {"record", "FILE [--in N] [--out N] [--track T] [--pattern P] [--overdub] [--punch LEFT RIGHT] [--cycle LEFT RIGHT] [--seconds S]", runRecord},
    {nullptr, nullptr, nullptr},
};

namespace {

void printUsage(std::FILE* to) {
  std::fputs("Usage: vlmtool COMMAND [ARGS]\n", to);
  for (const VlmtoolCommand* c = vlmtoolCommands; c->name; ++c)
    std::fprintf(to, "  vlmtool %s %s\n", c->name, c->usage);
  std::fputs("  vlmtool --help     show this text\n  vlmtool --version  show the version\n", to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    printUsage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vlmtool %s\n", VLM_VERSION);
    return 0;
  }
  for (const VlmtoolCommand* c = vlmtoolCommands; c->name; ++c)
    if (std::strcmp(argv[1], c->name) == 0) return c->run(argc - 2, argv + 2);
  std::fprintf(stderr, "vlmtool: unknown command '%s'\n", argv[1]);
  printUsage(stderr);
  return 2;
}
