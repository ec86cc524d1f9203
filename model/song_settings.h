// The program-wide song settings kept outside the engine state record (the song file stores
// them), and the program preferences that the time base and locate read.
#pragma once

#include <cstdint>

struct SongSettings {
  std::int16_t songTempo = 12000;     // beats per minute x 100
  std::int16_t editNoteLength = 48;   // note value in ticks: 192, 128, 96, 64, 48, 32, 24, 16
  std::int16_t quantizeStrength = 100;  // percent
  std::int16_t swingFactor = 0;       // -9..10, shown as ten times its value in percent
  char notePadText[200] = {};         // zero-terminated
  // F1-F4 positions, F5-F8 locator pairs (left, right), three spare values.
  std::int32_t positionMemory[15] = {3072,  6144,  9216,  12288, 3072,  6144,  9216, 12288,
                                     15360, 18432, 21504, 24576, 27648, 30720, 33792};
  std::int16_t mouseIncButton = 1;  // 1 and 2: the left button increases; 2 and 1: the right
  std::int16_t mouseDecButton = 2;
  std::uint8_t gridSnap = 0;
  std::int16_t hideGroove = 0;
  std::int16_t gridSplit = 336;
  std::int16_t gridLane = -5;      // -5..127
  std::int16_t gridNoteZoom = 8;   // 4..32
  std::int16_t gridTimeZoom = 8;   // 1..32
  // The mixer's four snapshots as their 322-byte records (161 little-endian 16-bit values each:
  // volume 100 and pan 64 for every channel, everything else 0).
  std::int16_t mixerSnapshots[4][161];

  SongSettings();
};
static_assert(sizeof(SongSettings::mixerSnapshots) == 4 * 322);

// The song's settings as the program holds them.
SongSettings& songSettings();
// Clear Song: songTempo, editNoteLength, quantizeStrength, swingFactor and the note pad back to
// their defaults (the others keep their values). The caller applies the tempo (setSongTempo).
void clearSongSettings();

enum class QuantizeMode { Tight, Smart };

// Program preferences (the Preferences menu's toggles, kept in the settings file) and the
// quantize method, which no file stores. All start off but double clicks, the method tight; a
// start without a settings file keeps these defaults. "R&emember File Paths" lives with the file
// dialogs that read it (rememberPaths, platform/windowing/file_dialogs.h).
struct Preferences {
  bool resetOnStop = false;        // "&Reset On Stop"
  bool actualPosition = false;     // "&Actual Position"
  bool countIn2Bars = false;       // "&2 Bar count-in"
  bool chaseEvents = false;        // "C&hase Events"
  bool simpleBarDisplay = false;   // "&Simple Bardisplay"
  bool showRealTimeClock = false;  // "Sh&ow Real Time Clock"
  bool allowDoubleClicks = true;   // "Allow &Double Clicks"
  QuantizeMode quantizeMode = QuantizeMode::Tight;
};
Preferences& preferences();

// Channels of each port that follow the General MIDI sound set ([port][channel]): the mixer
// shows and chooses their programs by name. Kept in the settings file, set by the MIDI setup.
extern std::int16_t generalMidiFlags[2][16];
