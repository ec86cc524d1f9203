// Standard MIDI File import: format 0 and 1 files (MID, KAR) into the song.
//
// Each track chunk becomes one track, placed in the first free track slots from track 1 of the
// current pattern on and spilling into the following patterns. Times become song ticks (768 per
// whole note, the file's start at tick 3072); channel messages, system exclusive messages and
// text-like meta events are stored as events; the first track or instrument name names the track;
// tempo and time signature events go into the tempo and signature tracks, replacing them or
// appended from the current arrangement entry on.
//
// Damaged files: the reader never reads past the end of the file. The file ending between two
// events of a track chunk ends that chunk and the import, keeping what was read; an event that
// cannot be read (cut by the end of the file, a quantity longer than four bytes, a data byte
// above 0x7F inside system exclusive data) interrupts the import with "Unknown message!!\n
// Loading interrupted!!". Time and memory are linear in the file size; the chains never take the
// last free chunks ("No memory left! ..." ends the import instead).
//
// Program thread only. The engine is paused for the duration; the caller locates afterwards.
#pragma once

#include "files/song_file.h"

extern char midiLoadDir[REMEMBERED_DIR_CHARS];  // empty: the current directory

#include <cstdint>

// named = 0: the file is chosen in the open dialog and the three questions are asked (erase the
// old song; load new tempo and signature data; keep the old ones). named = 1: the path is in
// filePath and the caller has asked or decided.
// keepOld = 1: tempo and signature events are placed from the current arrangement entry on and the
// older ones before it stay. loadTempoSig = 0: tempo and signature events are ignored.
// Returns 1 when the file was read (possibly incompletely), 0 otherwise.
int importMidiFile(int named, int keepOld, int loadTempoSig);

