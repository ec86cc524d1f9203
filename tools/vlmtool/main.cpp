// vlmtool: inspects, converts, plays and renders songs without a window.
#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Usage: vlmtool COMMAND [ARGS]\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vlmtool %s\n", VLM_VERSION);
    return 0;
  }
  std::fprintf(stderr, "vlmtool: unknown command '%s'\n%s", argv[1], usage);
  return 2;
}
