#include "shell/settings_apply.h"

#include <cstring>

#include "engine/engine_state.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/song_settings.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/recent_files.h"
#include "views/layout_units.h"

std::int16_t generalMidiFlags[2][16] = {};
WindowPlacement rememberedWindow{0, 0, 640, 480};
char recentFileArea[8][RECENT_ENTRY_CHARS] = {};

namespace {

void copyText(char* to, const char* from, std::size_t capacity) {
  const std::size_t n = strnlen(from, capacity - 1);
  std::memmove(to, from, n);
  to[n] = 0;
}

std::uint8_t flag(bool on) { return on ? 1 : 0; }

}  // namespace

SettingsImage startupSettings(int screenWidth, int screenHeight, const char* currentDirectory) {
  const EngineState& e = engineState();
  SettingsImage s;
  s.deviceA = e.deviceA;
  s.deviceB = e.deviceB;
  s.deviceIn = e.deviceIn;
  s.memBlocksWanted = e.memBlocksWanted;
  s.timerInterval = e.timerInterval;
  s.clickPlaying = e.clickPlaying;
  s.clickOn = e.clickOn;
  s.clockOut = e.clockOut;
  s.ccVolume = e.ccVolume;
  for (int c = 0; c < 16; ++c) {
    s.gmFlags[0][c] = c == 9 ? 0 : 1;
    s.gmFlags[1][c] = 0;
  }
  s.windowLeft = 0;
  s.windowTop = 0;
  s.windowWidth = static_cast<std::int16_t>(screenWidth);
  s.windowHeight = static_cast<std::int16_t>(screenHeight);
  s.zoomProgram = -1;
  s.allowDoubleClicks = 1;
  s.rememberPaths = 1;
  for (char* dir : {s.songLoadDir, s.midiLoadDir, s.songSaveDir, s.midiSaveDir})
    copyText(dir, currentDirectory, SETTINGS_DIR_CHARS);
  return s;
}

void applySettings(const SettingsImage& s) {
  EngineState& e = engineState();
  e.deviceA = s.deviceA;
  e.deviceB = s.deviceB;
  e.deviceIn = s.deviceIn;
  e.memBlocksWanted = s.memBlocksWanted;
  e.timerInterval = s.timerInterval;
  e.clickPlaying = s.clickPlaying;
  e.clickOn = s.clickOn;
  e.clockOut = s.clockOut;
  e.ccVolume = s.ccVolume;
  std::memcpy(generalMidiFlags, s.gmFlags, sizeof generalMidiFlags);
  rememberedWindow = {s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight};

  Preferences& p = preferences();
  p.simpleBarDisplay = s.simpleBarDisplay != 0;
  p.actualPosition = s.actualPosition != 0;
  p.countIn2Bars = s.countIn2Bars != 0;
  p.chaseEvents = s.chaseEvents != 0;
  p.resetOnStop = s.resetOnStop != 0;
  p.showRealTimeClock = s.showRealTimeClock != 0;
  p.allowDoubleClicks = s.allowDoubleClicks != 0;
  p.rememberPaths = s.rememberPaths != 0;
  setRememberPaths(p.rememberPaths);
  // A program outside the table (a damaged file) would index past it: choose again by screen.
  zoomProgram = s.zoomProgram >= 0 && s.zoomProgram < ZOOM_PROGRAMS ? s.zoomProgram : std::int16_t{-1};

  std::memcpy(recentFileArea, s.recentFiles, sizeof recentFileArea);
  copyText(songLoadDir, s.songLoadDir, sizeof songLoadDir);
  copyText(midiLoadDir, s.midiLoadDir, sizeof midiLoadDir);
  copyText(songSaveDir, s.songSaveDir, sizeof songSaveDir);
  copyText(midiSaveDir, s.midiSaveDir, sizeof midiSaveDir);
}

SettingsImage currentSettings(const WindowPlacement& window) {
  const EngineState& e = engineState();
  const Preferences& p = preferences();
  SettingsImage s;
  s.deviceA = e.deviceA;
  s.deviceB = e.deviceB;
  s.deviceIn = e.deviceIn;
  s.memBlocksWanted = e.memBlocksWanted;
  s.timerInterval = e.timerInterval;
  std::memcpy(s.gmFlags, generalMidiFlags, sizeof s.gmFlags);
  s.windowLeft = static_cast<std::int16_t>(window.left);
  s.windowTop = static_cast<std::int16_t>(window.top);
  s.windowWidth = static_cast<std::int16_t>(window.width);
  s.windowHeight = static_cast<std::int16_t>(window.height);
  s.simpleBarDisplay = flag(p.simpleBarDisplay);
  s.clickPlaying = e.clickPlaying;
  s.clickOn = e.clickOn;
  s.clockOut = e.clockOut;
  s.actualPosition = flag(p.actualPosition);
  s.countIn2Bars = flag(p.countIn2Bars);
  s.chaseEvents = flag(p.chaseEvents);
  s.resetOnStop = flag(p.resetOnStop);
  s.ccVolume = e.ccVolume;
  const RecentFileList& recent = recentFiles();
  for (int i = 0; i < 8; ++i)
    copyText(s.recentFiles[i], i < recent.count() ? recent.path(i).c_str() : "", RECENT_ENTRY_CHARS);
  s.zoomProgram = zoomProgram;
  s.showRealTimeClock = flag(p.showRealTimeClock);
  s.allowDoubleClicks = flag(p.allowDoubleClicks);
  s.rememberPaths = flag(p.rememberPaths);
  copyText(s.songLoadDir, songLoadDir, SETTINGS_DIR_CHARS);
  copyText(s.midiLoadDir, midiLoadDir, SETTINGS_DIR_CHARS);
  copyText(s.songSaveDir, songSaveDir, SETTINGS_DIR_CHARS);
  copyText(s.midiSaveDir, midiSaveDir, SETTINGS_DIR_CHARS);
  return s;
}
