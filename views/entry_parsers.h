// The six readers of what the user typed into the DoubleClickBox: a song position or length, an
// integer, a text, a time signature, a tempo and a note name. Each reads the box's text and
// returns true with the result written, or false with the output untouched (a failed parse
// leaves the value as it was, without a message).
//
// Pieces are the runs of characters between the delimiters ",. /". Program thread only; the
// position reader walks the signature map in use.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

inline constexpr char ENTRY_DELIMITERS[] = ",. /";

// Set by a caller around a position parse to read a length instead (bars, beats and sub-division
// steps counted from 0, no lead-in).
extern std::int16_t lengthMode;

// Bar, beat, sub-division step and tick (with "&Simple Bardisplay": bar, beat, tick), further
// pieces ticks again; each piece all digits and at most 4 characters. Bars and beats take the
// signature in force at (result so far + referenceTick).
bool parsePosition(const char* text, Tick referenceTick, Tick& tickOut);
// All digits, or '-' and digits (a lone '-' is 0).
bool parseInteger(const char* text, std::int32_t& valueOut);
// The whole text; fails only when it is empty.
bool parseText(const char* text, char* textOut, int capacity);
struct SignaturePair {
  int numerator;    // 1..32
  int denominator;  // 2, 4, 8 or 16
};
// Numerator and denominator, each 1 or 2 digits; out of range values are limited.
bool parseSignature(const char* text, SignaturePair& pairOut);
// Hundredths of BPM: "+" or "-" adds to or subtracts from the value passed in, otherwise absolute;
// whole BPM and an optional fraction (120.5 is 120.50, 120.125 is 120.12). The caller limits it.
bool parseTempo(const char* text, std::int32_t& tempoInOut);
// A note number 0..127 given as digits or as a name: C D E F G A B (H = B), an optional '#',
// an octave digit or "-1" (C-1 is 0, C4 is 60, G9 is 127). The caller limits it.
bool parseNoteName(const char* text, int& noteInOut);
