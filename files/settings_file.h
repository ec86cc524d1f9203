// The settings file "VELMORA.SET": the program-wide settings that belong to no song, read at
// start-up before the engine library is initialised and written when the main window closes.
//
// Layout (little-endian), every field in this order:
//   0    4  file tag 0x00C26A9E
//   4    2  deviceA, deviceB, deviceIn, memBlocksWanted (2 bytes each)
//   12  32  General MIDI flags of port A, 16 x int16; 44 32 those of port B
//   76   2  timerInterval; 78 2 zero
//   80   8  main window left, top, width, height (int16 each)
//   88   9  simpleBarDisplay, clickPlaying, clickOn, clockOut, actualPosition, countIn2Bars,
//           chaseEvents, resetOnStop, ccVolume (1 byte each)
//   97      eight recent-file paths, most recent first, each zero-terminated (a missing one is a
//           single zero)
//        2  zoomProgram; 1 showRealTimeClock; 1 allowDoubleClicks; 1 rememberPaths;
//      195  the names of the devices chosen for port A, port B and the input, 32 bytes each
//           (zero-padded; all zero in an older file), then 99 zero
//           songLoadDir, midiLoadDir, songSaveDir, midiSaveDir, each zero-terminated
//        4  file tag again (not read)
//
// The file's values travel in a SettingsImage; start-up fills one from the program's defaults,
// lets readSettingsFile overwrite it and applies it, and the close writes one gathered from the
// program. A missing, foreign or cut-off file leaves the image as it was, without a message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint32_t SETTINGS_FILE_TAG = 0x00C26A9E;
constexpr const char* SETTINGS_FILE_NAME = "VELMORA.SET";
// The longest path the reader takes, its zero included (the system's PATH_MAX): a longer one
// names no file. The paths themselves are zero-terminated in the file, so any length fits it.
constexpr std::size_t SETTINGS_PATH_MAX = 4096;
constexpr int SETTINGS_ZERO_BYTES = 195;       // the spare area, which keeps the device names
constexpr int SETTINGS_DEVICE_NAME_CHARS = 32;  // as long as a name in the engine's device lists
enum SettingsDevice { SETTINGS_DEVICE_A, SETTINGS_DEVICE_B, SETTINGS_DEVICE_IN };

struct SettingsImage {
  std::int16_t deviceA = 0;
  std::int16_t deviceB = 0;
  std::int16_t deviceIn = 0;
  std::int16_t memBlocksWanted = 10;
  std::int16_t gmFlags[2][16] = {};  // [port][channel]
  std::int16_t timerInterval = 6;
  std::int16_t windowLeft = 0;
  std::int16_t windowTop = 0;
  std::int16_t windowWidth = 0;
  std::int16_t windowHeight = 0;
  std::uint8_t simpleBarDisplay = 0;
  std::uint8_t clickPlaying = 0;
  std::uint8_t clickOn = 1;
  std::uint8_t clockOut = 0;
  std::uint8_t actualPosition = 0;
  std::uint8_t countIn2Bars = 0;
  std::uint8_t chaseEvents = 0;
  std::uint8_t resetOnStop = 0;
  std::uint8_t ccVolume = 7;
  std::array<std::string, 8> recentFiles;  // most recent first; "" = none
  std::int16_t zoomProgram = -1;
  // The names of the chosen devices ("" = not known): list indexes change from one start to the
  // next on Linux, so start-up finds each device again by its name.
  char deviceNames[3][SETTINGS_DEVICE_NAME_CHARS] = {};
  std::uint8_t showRealTimeClock = 0;
  std::uint8_t allowDoubleClicks = 1;
  std::uint8_t rememberPaths = 1;
  std::string songLoadDir;
  std::string midiLoadDir;
  std::string songSaveDir;
  std::string midiSaveDir;
};

// `directory` followed by a '/' when it does not end in one, then "VELMORA.SET".
std::string composeSettingsPath(std::string_view directory);

// Reads the file at `path` into `image`. Returns true when the file was ours and complete; on
// false (no file, another tag, the file ending before the last directory) `image` is unchanged.
// Each path is read up to its zero, whatever its length; one longer than SETTINGS_PATH_MAX is
// read as none.
bool readSettingsFile(const std::string& path, SettingsImage& image);

// Creates the file and writes `image` in the layout's order. Returns false when the file cannot be
// created or a write failed (nothing is reported: the caller has nothing to mend).
bool writeSettingsFile(const std::string& path, const SettingsImage& image);

// Where the remembered window goes at window creation: the left edge limited to screen width -
// minimum width, the top to screen height - minimum height, an edge below -3 at -4, and the size
// at least the minimum window size.
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
struct WindowPlacement {
  int left, top, width, height;
};
WindowPlacement placeRememberedWindow(const WindowPlacement& remembered, int screenWidth, int screenHeight);
