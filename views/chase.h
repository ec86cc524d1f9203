// The chase table: when the engine is located, the program changes, the main controllers (bank
// MSB and LSB, volume, reverb, chorus, pan, expression) and the pitch wheel in force at the new
// position are collected per port and channel, and the engine sends them before playback goes on.
//
// Program thread only, with the engine paused by the locate that calls it (setChaseFunction).
#pragma once

#include "model/far_pointer.h"

// Fills the table for `position`, with the arrangement entry and the pattern that play there,
// and sets chaseRequest. Among events of equal rank the first found stays: entries from `entry`
// back to 0, then the parallel pattern; tracks in ascending order; events from the position back.
void computeChase(Tick position, int entry, int pattern);
