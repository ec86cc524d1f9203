// Standard MIDI File export: one pattern as a format 0 file (one track holds data) or a format 1
// file (a conductor chunk with tempo and time signature, then one chunk per track), division 192.
//
// Event times are the song's ticks less the lead-in of 3072 (earlier events at time 0). Tempo and
// signature events come from the tempo track (or the fixed song tempo, with its hundredths, while
// it is off) and the signature in force; of the tempo events at or before the song start only
// the last is written. A track whose channel is set (not 16, OFF) writes its channel events on
// that channel, as playback sends them, and a channel prefix; other track parameters are not
// applied.
//
// Program thread only; reads the chains and writes nothing into the song, so the engine may play.
#pragma once

#include <cstdint>

#include "files/song_file.h"

extern std::string midiSaveDir;  // empty: the current directory

// "S&ave MIDI File...": chooses the file in the save dialog (songFileName proposed with the
// extension "MID") and writes `pattern` (0..17). Returns 1 when the file was written; 0 when the
// pattern is empty ("No data in this pattern!"), on cancel, when the file cannot be created (no
// message) or when writing it failed ("Can't save!\nFile write error!").
int exportMidiFile(int pattern);

// Writing primitives on top of writeBytes: a variable-length quantity (7 bits a byte, most
// significant group first, bit 7 set on all bytes but the last), and a meta event's head: the
// delta, 0xFF, the type and the length.
void writeVarLen(std::uint32_t value);
void writeMeta(std::uint32_t delta, std::uint8_t type, std::uint32_t length);
