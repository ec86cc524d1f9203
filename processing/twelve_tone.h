// The twelve-tone functions: mirroring a track's pitches around a note, and reversing the order
// of its pitches while the rhythm stays. Both change the track in place while the engine may play
// it, and take it out of playback only to release its notes and re-locate it.
//
// Program thread only; the commands refuse while recording.
#pragma once

#include <cstdint>

// The Mirror Track dialog's settings, kept for the program run.
struct MirrorSettings {
  std::int16_t mirrorNote = 64;        // 0-127
  bool excludeChannelOn = false;       // notes of excludedChannel stay as they are
  std::int16_t excludedChannel = 9;    // 0-15, shown 1-16
};
MirrorSettings& mirrorSettings();

// Every note's pitch becomes 2 x mirrorNote - pitch, limited to 0-127; velocities, channels and
// times stay. Each note keeps the note-off it had, also where a new pitch meets a later note's.
void mirrorPitches(int pattern, int track);

// The first note takes the channel, pitch and velocity of the last, the second those of the one
// before the last, and so on to the middle; times, lengths, flag bits and marks stay in place.
// The editor's selection marks on the track are cleared.
void reversePitches(int pattern, int track);

// The commands on the current track. Mirror: the dialog's OK (its dialog opens after
// currentTrackMayChange). Reverse: refusals, "Reverse pitches on track?", undo copy.
void mirrorConfirmed(int pattern, int track);
void reversePitchesCommand();
