/*
 * Holds the two composed paths and the program's flags; the reset empties both paths, so they are
 * composed after it, and settingsPath must stand before the settings file is read or written.
 */
#include "shell/program_state.h"

#include "files/settings_file.h"
#include "platform/windowing/help_viewer.h"

std::string settingsPath;
std::string helpPath;
std::uint8_t splashPending = 1;
std::uint8_t aboutAutoClose = 1;
std::uint8_t timerMouseReady = 1;

void composeStartSettingsPath(const std::string& currentDirectory) {
  settingsPath = composeSettingsPath(currentDirectory);
}

void composeHelpPath(const std::string& programFile) { helpPath = findHelpFolder(programFile) + "index.html"; }

void resetProgramState() {
  settingsPath.clear();
  helpPath.clear();
  mainViewActive = 1;
  editorActive = 0;
  mixerActive = 0;
  splashPending = 1;
  aboutAutoClose = 1;
  timerMouseReady = 1;
}
