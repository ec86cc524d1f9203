// Program-wide state of the shell: where the settings file and the help file are, which view
// the main window shows, and the flags of the start-up and the timer duty.
#pragma once

#include <cstdint>

// The view flags mainViewActive, editorActive and mixerActive live with the view switch.
#include "views/upper_area.h"

constexpr int SETTINGS_PATH_CHARS = 260;
constexpr int HELP_PATH_CHARS = 128;

extern char settingsPath[SETTINGS_PATH_CHARS];  // the start directory's "VELMORA.SET"
extern char helpPath[HELP_PATH_CHARS];          // "vlm_help.hlp" beside the program, or "?"

extern std::uint8_t splashPending;    // the About box is still to be shown at start-up
extern std::uint8_t aboutAutoClose;   // the About box closes itself after 5 seconds
extern std::uint8_t timerMouseReady;  // the timer's mouse duty is not running

// The start directory's "VELMORA.SET" (false when the path does not fit).
bool composeStartSettingsPath(const char* currentDirectory);
// The program file's directory followed by "vlm_help.hlp"; "?" in place of the file name when
// the directory and 13 more characters do not fit in 128.
void composeHelpPath(const char* programFile);

// The state a fresh start begins with.
void resetProgramState();
