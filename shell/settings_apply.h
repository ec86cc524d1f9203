// What start-up and the close do with the settings file: the defaults it may override, where
// its values go, and where the values written at the close come from.
#pragma once

#include <cstdint>

#include "files/settings_file.h"
#include "model/song_settings.h"  // generalMidiFlags

// The main window's place as the settings file remembers it (applied at window creation).
extern WindowPlacement rememberedWindow;
// The device names the settings file remembered: written back at the close for a device that is
// not listed this time (so a synthesizer switched off today is found again tomorrow).
extern char rememberedDeviceNames[3][SETTINGS_DEVICE_NAME_CHARS];
// The recent files read from the settings file, until the window's File menu holds them.
extern std::array<std::string, 8> recentFileArea;

// Start-up defaults, before the file is read: the memory request, the timer interval, the fader
// controller and the click as the engine record holds them, the preferences as their record
// starts them (double clicks on), remembered paths as the file dialogs hold them (on at start),
// the General MIDI flags (port A all but channel 10), no recent files, a window of the screen's
// size, the four directories at `currentDirectory`, zoom program -1.
SettingsImage startupSettings(int screenWidth, int screenHeight, const std::string& currentDirectory);

// Puts every value of the image in its place: the engine record, the preferences, the file
// dialogs' remembered paths, the zoom program, the directories, the remembered window and the
// recent-file area.
void applySettings(const SettingsImage& image);

// The values as they stand now, for the close: the engine record, the preferences, the file
// dialogs' remembered paths, the zoom program, the directories, `window` (the main window's
// screen rectangle), the recent files of the File menu, and the names of the chosen devices from
// the engine's lists (the remembered name for a choice beyond them).
SettingsImage currentSettings(const WindowPlacement& window);
