// Standard MIDI File import: format 0 and 1 files (MID, KAR) into the song.
//
// Each track chunk becomes one track, placed in the first free track slots from track 1 of the
// current pattern on and spilling into the following patterns up to the parallel pattern (the
// take pattern is never saved), then "Out of tracks!". Times become song ticks (768 per whole
// note, the file's start at tick 3072); channel messages, system exclusive messages and text-like
// meta events are stored as events; escapes (F7) are skipped; the first track or instrument name
// names the track; tempo and time signature events go into the tempo and signature tracks,
// replacing them or appended from the current arrangement entry on, at the nearest whole beat
// per minute (the first tempo also sets the song tempo in hundredths). A format 1 file's first
// chunk holding only tempo, signature, key and its name is the conductor and takes no track;
// one holding music, system exclusive or text is a track like the others.
//
// Damaged files: the reader never reads past the end of the file, nor past the end of a track
// chunk as its length gives it (a chunk without its end-of-track event ends there). The file
// ending before the last chunk the header announced keeps what was read, all but an event it
// cut, and says "File ended early! Loading is incomplete!"; an event that cannot be read (cut by
// the chunk's end, a quantity longer than four bytes, a data byte above 0x7F inside system
// exclusive data) interrupts the import with "Unknown message!!\n Loading interrupted!!". Time
// and memory are linear in the file size; the chains never take the last free chunks: a track
// that does not fit in what is left is left out ("File to big! Loading is incomplete!" at the
// end) and the tracks after it are still read. One import places at most 64 tracks.
//
// Program thread only. The engine is paused for the duration; the caller locates afterwards.
#pragma once

#include "files/song_file.h"

extern std::string midiLoadDir;  // empty: the current directory

#include <cstdint>
#include <vector>

// named = 0: the file is chosen in the open dialog and the three questions are asked (erase the
// old song; load new tempo and signature data; keep the old ones). named = 1: the path is in
// filePath and the caller has asked or decided.
// keepOld = 1: tempo and signature events are placed from the current arrangement entry on and the
// older ones before it stay. loadTempoSig = 0: tempo and signature events are ignored.
// Returns 1 when the file was read (possibly incompletely), 0 otherwise.
int importMidiFile(int named, int keepOld, int loadTempoSig);

// True when the last import found the file ending early (it kept what was read and said so).
bool midiFileEndedEarly();

// The tracks the last import left out (after saying so): the file's track chunks, counted from 1,
// that did not fit in the pool ("File to big! ..."), and whether chunks after the 64th track
// went unread ("Some tracks are not loaded! ...").
struct MidiImportOmissions {
  std::vector<int> tooBig;
  bool beyondLimit = false;
  bool any() const { return !tooBig.empty() || beyondLimit; }
};
const MidiImportOmissions& midiImportOmissions();

