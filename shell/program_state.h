// Program-wide state of the shell: where the settings file and the help file are, which view
// the main window shows, and the flags of the start-up and the timer duty.
#pragma once

#include <cstdint>
#include <string>

// The view flags mainViewActive, editorActive and mixerActive live with the view switch.
#include "views/upper_area.h"

extern std::string settingsPath;  // the start directory's "VELMORA.SET"
extern std::string helpPath;      // the manual's index page, installed with the program

extern std::uint8_t splashPending;    // the About box is still to be shown at start-up
extern std::uint8_t aboutAutoClose;   // the About box closes itself after 5 seconds
extern std::uint8_t timerMouseReady;  // the timer's mouse duty is not running

// The start directory's "VELMORA.SET".
void composeStartSettingsPath(const std::string& currentDirectory);
// The index page of the help folder of the program file (findHelpFolder, help_viewer.h).
void composeHelpPath(const std::string& programFile);

// The state a fresh start begins with.
void resetProgramState();
