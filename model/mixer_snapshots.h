// The mixer's stored state: the two port records of the engine state record brought back to
// their reset values, and the four snapshot records of the song (store and recall).
//
// Program thread only. The engine reads the port records while it plays; every field it reads
// is written whole, and pending values are written before the caller asks for the flush.
#pragma once

#include <cstdint>

constexpr int MIXER_SNAPSHOTS = 4;
constexpr int MIXER_CHANNELS = 16;

// Where a snapshot record (161 16-bit values) keeps each part: the six parameters in the order
// of the port record (volume, pan, reverb, chorus, program, bank), then the switches.
constexpr int SNAP_PARAMS = 0;        // + 16 * parameter + channel
constexpr int SNAP_GROUP = 96;
constexpr int SNAP_OVERFLOW = 112;
constexpr int SNAP_SOLO = 128;
constexpr int SNAP_MUTE = 144;
constexpr int SNAP_ANY_SOLO = 160;

// The value a parameter is reset to: volume 100, pan 64, the others 0.
std::int16_t mixerResetValue(int param);

// Both port records (values, current values, no pending value, no solo, mute or group, no
// overflow), the four snapshots and mixerFlushPort (-1) back to their reset values.
void resetMixer();

// Copies port's values, groups, overflows, solos, mutes and anySolo into snapshot `index`.
void storeSnapshot(int port, int index);

// Copies snapshot `index` into port: each value and current value, the pending values of all
// but the program (the bank's flush sends the program), groups, overflows, solos, mutes and
// anySolo. The caller releases the sounding notes and asks for the flush.
void recallSnapshot(int port, int index);
