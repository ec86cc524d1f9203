#include "shell/help_commands.h"

#include <string>

#include "platform/windowing/help_viewer.h"
#include "shell/program_state.h"

namespace {

struct HelpPage {
  int command;
  const char* page;
};
constexpr HelpPage PAGES[] = {
    {1112, "index.html"},
    {1113, "tutorial.html"},
    {1111, "using-help.html"},
};

}  // namespace

bool isHelpCommand(int command) {
  for (const HelpPage& p : PAGES)
    if (p.command == command) return true;
  return false;
}

bool helpCommand(int command) {
  for (const HelpPage& p : PAGES)
    if (p.command == command) {
      // helpPath is the index page; the others stand beside it.
      const std::size_t slash = helpPath.rfind('/');
      showHelpPage(helpPath.substr(0, slash == std::string::npos ? 0 : slash + 1), p.page);
      return true;
    }
  return false;
}
