// Modify Track and Freeze Track Parameters: channel, transposition, velocity offset, velocity
// compression and quantize applied to the events of a track (or of the part between two
// positions), and the track's own playback parameters written into its events.
//
// Program thread only; the commands refuse while recording.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

// The Modify Track dialog's settings, kept for the program run. The five switches go Off every
// time the dialog opens.
constexpr std::int16_t MODIFY_QUANTIZE_NO = 3;  // quantize value 3: back to the played timing
struct ModifySettings {
  bool channelOn = false, transposeOn = false, velocityOn = false, compressOn = false, quantizeOn = false;
  std::int16_t channel = 0;     // 0-15, shown 1-16
  std::int16_t transpose = 0;   // -64..64
  std::int16_t velocity = 0;    // -99..127
  std::int16_t compress = 0;    // 0..4
  std::int16_t quantize = MODIFY_QUANTIZE_NO;  // 3, 4, 6, 8, 12, 16, 24, 32, 48
  bool partModify = false;      // combo "OFF" / "Part Modify"
};
ModifySettings& modifySettings();

// The switched-on modifications on the note-ons (with their note-offs, also outside the range)
// and the other channel events with from <= time < to, in the order channel, quantize,
// compression, velocity (1-127), transposition (0-127). Re-sorts and re-locates the track.
void modifyTrack(Tick from, Tick to, int pattern, int track);

// The dialog's OK on (pattern, track): the undo copy, then modifyTrack on the part between
// `left` and `right` with "Part Modify" (nothing when right < left) or on the whole track.
void modifyTrackConfirmed(int pattern, int track, Tick left, Tick right);

// Channel (when not OFF), compression, velocity, transposition and delay of the track applied
// to its events; the four numbers are set to 0, the channel keeps its value.
void freezeTrackParams(int pattern, int track);
// The command on the current track: refusals, "Freeze track parameters?", undo copy, freeze.
void freezeTrackParamsCommand();
