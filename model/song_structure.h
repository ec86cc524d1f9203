// The song structure: defaults of the track records, pattern names and arrangement list, the
// arrangement's insert and delete with their invariants, the tempo and signature chains, and the
// model steps of Clear Song and start-up.
//
// Everything runs on the program's thread. Functions that change chains or the arrangement pause
// the engine for the change themselves (pauseForEdit) and resume it only if they paused it; none
// may run while the engine writes a recording (Clear Song is refused then).
#pragma once

#include "model/song_records.h"

constexpr Tick ENTRY_END_LIMIT = 0xFF001;   // endTick of entry 31 and of the two layer entries
constexpr Tick ENTRY_INSERT_LIMIT = 0xFED00; // no entry up to 30 ends after this by an insert
constexpr Tick DEFAULT_ENTRY_LENGTH = 6144;  // eight bars of 4/4
constexpr Tick MAX_PRE_START = 3072;

// Start of arrangement entry `index` (0..33): the endTick of the entry before it.
Tick entryStart(int index);
// Index (-1..33) of the entry a far pointer addresses.
int entryIndex(FarPtr entry);

// Gives the track's chunks back to the free chain (when it holds data) and resets hasData, mute,
// chunkCount and the name (10 blanks). The caller has taken the track out of playback.
void releaseTrack(int pattern, int track);
// The defaults of one track record (pointer fields untouched; the track must hold no chain).
void resetTrackRecord(int pattern, int track);

// Gives a tempo or signature chain back to the free chain and empties its header.
void releaseSpecialTrack(SpecialTrack& header);
// Releases the tempo track and gives it its new-song content: one tempo event, tick 0, 120.
// Returns 0 (header left empty) only when the pool has no chunk to spare.
int renewTempoTrack();
// Releases a signature chain and gives it its new-song content: 4/4 at tick 3072.
int renewSignatureChain(SpecialTrack& header);

// Track records (patterns 0-16, and the tracks of pattern 17 that hold no take), pattern names
// (" PATTERN  ", pattern 16 " PARALLEL ") and the arrangement (entries -1 to 33 and the engine's
// layer pointers) back to their defaults.
void resetSongStructure();
void resetArrangement();

// The model steps of Clear Song: new tempo and signature tracks (both switches off, the fixed
// signature back to 4/4 and in force), song mode off, every track of patterns 0-16 released
// (pattern 17 keeps its takes), the note pad emptied, the song structure reset and the song
// settings that Clear Song resets (songTempo applied). Pauses the engine and leaves it stopped.
void clearSongModel();

// Start-up, after the engine library's initialisation: the tempo track, the signature track and
// the fixed signature (in force), the song structure, all three play-enable arrays on. Returns 0
// when the pool cannot give the three chunks.
int startUpSongStructure();

// The arrangement panel's Del and Ins at entry `index`. Delete (0..31) moves the later entries up
// one place, pulling their ends back by the removed entry's length, cuts entry 30 to 6144 ticks
// (and never lets it end past 0xFED00) and blanks entry 31's name. Insert (0..30) duplicates the
// entry into the next place and pushes the later ends forward by its length, limited so that
// entry 30 ends at or before 0xFED00; it refuses (returns 0, nothing changes) when no tick of
// length is left. Both clamp the lead-ins (preStart) that no longer fit and return 1 when done.
// The caller re-locates the engine when it runs.
int deleteEntry(int index);
int insertEntry(int index);
// Clamps every preStart of entries 0-31 to at most 3072 and below the previous entry's length.
void clampPreStarts();
