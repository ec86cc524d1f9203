/*
 * Owns the song settings and the program preferences as function-local statics, each built with
 * its defaults on first use, and resets part of the settings.
 */
#include "model/song_settings.h"

#include <cstring>

SongSettings::SongSettings() {
  for (auto& snapshot : mixerSnapshots) {
    for (int i = 0; i < 161; ++i) snapshot[i] = 0;
    for (int ch = 0; ch < 16; ++ch) {
      snapshot[ch] = 100;     // volume
      snapshot[16 + ch] = 64;  // pan
    }
  }
}

SongSettings& songSettings() {
  static SongSettings settings;
  return settings;
}

void clearSongSettings() {
  // A freshly built object supplies the defaults, so the values stay in the struct's initializers
  // alone.
  const SongSettings defaults;
  SongSettings& s = songSettings();
  s.songTempo = defaults.songTempo;
  s.editNoteLength = defaults.editNoteLength;
  s.quantizeStrength = defaults.quantizeStrength;
  s.swingFactor = defaults.swingFactor;
  std::memset(s.notePadText, 0, sizeof s.notePadText);
}

Preferences& preferences() {
  static Preferences prefs;
  return prefs;
}

std::int16_t generalMidiFlags[2][16] = {};
