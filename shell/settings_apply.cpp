/*
 * Carries values between the settings image and the live program state. At the start,
 * startupSettings fills an image, the file may override it, and applySettings spreads the result
 * over the engine record, the preferences and the globals; at the close, currentSettings gathers
 * them into a new image. A value added to one of the two copy templates is therefore both loaded
 * and saved. The remembered device names link the two ends: applySettings stores them and
 * currentSettings falls back on them.
 */
#include "shell/settings_apply.h"

#include <cstring>
#include <string>

#include "engine/devices.h"
#include "model/engine_state.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/song_settings.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/recent_files.h"
#include "views/layout_units.h"

WindowPlacement rememberedWindow{0, 0, 640, 480};
std::array<std::string, 8> recentFileArea;
char rememberedDeviceNames[3][SETTINGS_DEVICE_NAME_CHARS] = {};

namespace {

// Cuts a text that is too long and ends it with a zero in either case: with capacity 4, "ABCDE"
// becomes "ABC". The capacity must be at least 1, as 0 - 1 would wrap to a huge length.
void copyText(char* to, const char* from, std::size_t capacity) {
  const std::size_t n = strnlen(from, capacity - 1);
  std::memmove(to, from, n);
  to[n] = 0;
}

// The engine record's values the file keeps; the record and the image name them alike, so one
// list serves both ways.
template <class From, class To>
void copyEngineValues(const From& from, To& to) {
  to.deviceA = from.deviceA;
  to.deviceB = from.deviceB;
  to.deviceIn = from.deviceIn;
  to.memBlocksWanted = from.memBlocksWanted;
  to.timerInterval = from.timerInterval;
  to.clickPlaying = from.clickPlaying;
  to.clickOn = from.clickOn;
  to.clockOut = from.clockOut;
  to.ccVolume = from.ccVolume;
}

// The preferences the file keeps, the same both ways: the file's bytes 1 and 0 are the toggles'
// on and off, any other byte reads as on.
template <class From, class To>
void copyPreferences(const From& from, To& to) {
  to.simpleBarDisplay = from.simpleBarDisplay;
  to.actualPosition = from.actualPosition;
  to.countIn2Bars = from.countIn2Bars;
  to.chaseEvents = from.chaseEvents;
  to.resetOnStop = from.resetOnStop;
  to.showRealTimeClock = from.showRealTimeClock;
  to.allowDoubleClicks = from.allowDoubleClicks;
}

}  // namespace

SettingsImage startupSettings(int screenWidth, int screenHeight, const std::string& currentDirectory) {
  SettingsImage s;
  copyEngineValues(engineState(), s);
  copyPreferences(Preferences{}, s);
  s.rememberPaths = rememberPaths() ? 1 : 0;
  for (int c = 0; c < 16; ++c) {
    // Channels count from 0 here, so c == 9 is channel 10.
    s.gmFlags[0][c] = c == 9 ? 0 : 1;
    s.gmFlags[1][c] = 0;
  }
  s.windowLeft = 0;
  s.windowTop = 0;
  // The image keeps 16-bit sizes, so a screen side may be 32767 at most.
  s.windowWidth = static_cast<std::int16_t>(screenWidth);
  s.windowHeight = static_cast<std::int16_t>(screenHeight);
  s.zoomProgram = -1;
  for (std::string* dir : {&s.songLoadDir, &s.midiLoadDir, &s.songSaveDir, &s.midiSaveDir}) *dir = currentDirectory;
  return s;
}

void applySettings(const SettingsImage& s) {
  copyEngineValues(s, engineState());
  // The byte counts of both copies come from the destination, so the image's arrays must have the
  // same shape as the globals.
  std::memcpy(rememberedDeviceNames, s.deviceNames, sizeof rememberedDeviceNames);
  std::memcpy(generalMidiFlags, s.gmFlags, sizeof generalMidiFlags);
  rememberedWindow = {s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight};

  copyPreferences(s, preferences());
  setRememberPaths(s.rememberPaths != 0);
  // A program outside the table (a damaged file) would index past it: choose again by screen.
  zoomProgram = s.zoomProgram >= 0 && s.zoomProgram < ZOOM_PROGRAMS ? s.zoomProgram : std::int16_t{-1};

  recentFileArea = s.recentFiles;
  songLoadDir = s.songLoadDir;
  midiLoadDir = s.midiLoadDir;
  songSaveDir = s.songSaveDir;
  midiSaveDir = s.midiSaveDir;
}

SettingsImage currentSettings(const WindowPlacement& window) {
  SettingsImage s;
  copyEngineValues(engineState(), s);
  copyPreferences(preferences(), s);
  s.rememberPaths = rememberPaths() ? 1 : 0;
  std::memcpy(s.gmFlags, generalMidiFlags, sizeof s.gmFlags);
  s.windowLeft = static_cast<std::int16_t>(window.left);
  s.windowTop = static_cast<std::int16_t>(window.top);
  s.windowWidth = static_cast<std::int16_t>(window.width);
  s.windowHeight = static_cast<std::int16_t>(window.height);
  const RecentFileList& recent = recentFiles();
  // The image has eight slots; a longer list is saved without its ninth and later entries.
  for (int i = 0; i < recent.count() && i < 8; ++i) s.recentFiles[i] = recent.path(i);
  s.zoomProgram = zoomProgram;
  s.songLoadDir = songLoadDir;
  s.midiLoadDir = midiLoadDir;
  s.songSaveDir = songSaveDir;
  s.midiSaveDir = midiSaveDir;
  const EngineState& e = engineState();
  // The rows stand in the order of the device constants: the loop uses d as the index of the row,
  // of the image's name and of the remembered name alike.
  const struct {
    FarPtr table;
    int count, record, entry;
  } chosen[3] = {{e.outNames, e.outNameCount, OUT_NAME_RECORD, e.deviceA},
                 {e.outNames, e.outNameCount, OUT_NAME_RECORD, e.deviceB},
                 {e.inNames, e.inNameCount, IN_NAME_RECORD, e.deviceIn}};
  for (int d = SETTINGS_DEVICE_A; d <= SETTINGS_DEVICE_IN; ++d) {
    const auto& c = chosen[d];
    if (c.entry <= 0) continue;  // no device: no name
    // With a count of 3, entries 1 and 2 are named from the engine's list, while entry 3 lies
    // beyond it and takes the remembered name. The std::string makes a terminated copy, which
    // c_str() needs below.
    const std::string name(c.entry < c.count ? deviceEntryName(c.table, c.count, c.record, c.entry)
                                             : std::string_view(rememberedDeviceNames[d]));
    copyText(s.deviceNames[d], name.c_str(), SETTINGS_DEVICE_NAME_CHARS);
  }
  return s;
}
