#include "shell/program_state.h"

#include <cstring>

#include "files/settings_file.h"

char settingsPath[SETTINGS_PATH_CHARS] = "";
char helpPath[HELP_PATH_CHARS] = "";
std::uint8_t splashPending = 1;
std::uint8_t aboutAutoClose = 1;
std::uint8_t timerMouseReady = 1;

bool composeStartSettingsPath(const char* currentDirectory) {
  return composeSettingsPath(currentDirectory, settingsPath, SETTINGS_PATH_CHARS);
}

void composeHelpPath(const char* programFile) {
  const char* slash = std::strrchr(programFile, '/');
  const std::size_t dirLength = slash ? static_cast<std::size_t>(slash - programFile + 1) : 0;
  if (dirLength + 13 > HELP_PATH_CHARS - 1) {
    // A directory longer than the buffer is cut; the help viewer then finds no file.
    const std::size_t n = dirLength < HELP_PATH_CHARS - 2 ? dirLength : HELP_PATH_CHARS - 2;
    std::memcpy(helpPath, programFile, n);
    helpPath[n] = '?';
    helpPath[n + 1] = 0;
    return;
  }
  std::memcpy(helpPath, programFile, dirLength);
  std::strcpy(helpPath + dirLength, "vlm_help.hlp");
}

void resetProgramState() {
  settingsPath[0] = 0;
  helpPath[0] = 0;
  mainViewActive = 1;
  editorActive = 0;
  mixerActive = 0;
  splashPending = 1;
  aboutAutoClose = 1;
  timerMouseReady = 1;
}
