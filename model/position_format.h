// The texts of positions, lengths and clock times, and the number formats every display uses.
//
// Positions and lengths are 13 characters: bar (4), beat (3), sub-beat (3), tick (3); the
// sub-beat is the song's note value editNoteLength. With "&Simple Bardisplay" on, the sub-beat and
// tick fields give way to the ticks within the beat. Clock times are 6 characters, minutes and
// seconds since bar 1. The signature map is the signature in force; tempo comes from the fixed
// song tempo or, with the tempo track on, from the tempo track.
#pragma once

#include <string>

#include "model/far_pointer.h"

// Two characters: values above 9 as two digits, else a blank and the digit.
std::string formatTwo(int value);
// Three characters, right-aligned, a minus directly in front of a negative value ("  0", " -5",
// "-12", "123"). Values that need more characters keep their last three.
std::string formatThree(int value);
// Four characters for bar numbers: below 1000 a blank and three characters; from 1000 the
// thousands digit (reduced by 10 while above 9, so bar numbers repeat every 10000) and three
// digits. Bar numbers below -99 (deep lead-ins of short bars) take all four characters.
std::string formatBar(int value);

// The main position display: bar, beat, sub-beat and tick, all counted from 1; bars run through
// 0 in the lead-in.
std::string formatPosition(Tick position);
// A length of `length` ticks starting at `start`, counted from 0 and without the lead-in.
std::string formatLength(Tick start, Tick length);
// The time display: milliseconds since tick 3072 as "mmm:ss"; "  0:00" before it and "999:59"
// from 1000 minutes on.
std::string formatClock(Tick position);
// The milliseconds formatClock shows (negative before tick 3072).
long long clockMilliseconds(Tick position);
