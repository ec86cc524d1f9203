/*
 * Maps each Help command to a page name and shows that page from the directory part of helpPath.
 */
#include "shell/help_commands.h"

#include <string>

#include "platform/windowing/help_viewer.h"
#include "shell/program_state.h"

namespace {

const char* pageOf(int command) {
  switch (command) {
    case 1112: return "index.html";
    case 1113: return "tutorial.html";
    default: return "using-help.html";  // 1111
  }
}

void showHelpCommand(CommandTarget&, int command) {
  // helpPath is the index page; the others stand beside it.
  const std::size_t slash = helpPath.rfind('/');
  // The slash stays with the directory: "/a/index.html" gives "/a/", and a path without one gives
  // an empty directory.
  showHelpPage(helpPath.substr(0, slash == std::string::npos ? 0 : slash + 1), pageOf(command));
}

constexpr CommandHandlerEntry ENTRIES[] = {
    {1111, 1113, showHelpCommand},
};

}  // namespace

std::span<const CommandHandlerEntry> helpCommands() { return ENTRIES; }
