/*
 * Finds the manual's folder by looking for a readable index page, and passes page requests to the
 * active windowing backend.
 */
#include "platform/windowing/help_viewer.h"

#include <unistd.h>

#include "platform/windowing/windowing_backend.h"

namespace {
constexpr const char* INDEX_PAGE = "index.html";

bool holdsIndex(const std::string& folder) { return access((folder + INDEX_PAGE).c_str(), R_OK) == 0; }
}  // namespace

std::string findHelpFolder(const std::string& programFile) {
  const std::size_t slash = programFile.rfind('/');
  // The slash is kept: "/opt/bin/prog" gives "/opt/bin/". A name without one gives an empty
  // string, so both places are then relative to the current directory.
  const std::string programDir = programFile.substr(0, slash == std::string::npos ? 0 : slash + 1);
  const std::string beside = programDir + "help/";
  if (holdsIndex(beside)) return beside;
  const std::string installed = programDir + "../share/velmora/help/";
  return holdsIndex(installed) ? installed : beside;
}

void showHelpPage(const std::string& helpFolder, const std::string& page) {
  windowingBackend().showHelp(helpFolder + page);
}

void closeHelp() { windowingBackend().closeHelp(); }
