// Copying tracks, patterns, parts and repeated segments; the program-wide selections of the copy
// dialogs.
//
// Every operation runs on the program's thread while the engine may play: the new chain is built
// from the free chain first and linked in with the engine paused (a destination that held data is
// rebuilt only by the merge procedure, which pauses the engine itself); the destination is then
// re-located where the engine plays it. None may run while recording (the callers refuse first),
// which is also what keeps the scratch tracks free. Memory: each needs at most the chunks of what
// it copies (plus the merge's and the segment copy's room, checked by the callers and by
// copySegment); a failure leaves the song and the pool as they were.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

// The Copy Track dialog's mode.
enum PartMode : std::int16_t { PART_MODE_OFF = 0, PART_MODE_COPY = 1, PART_MODE_EXTRACT = 2 };

// Source and destination of the copy dialogs; reset from the current pattern and track each
// time a copy dialog opens.
struct CopySelections {
  std::int16_t copySrcPattern = 0;
  std::int16_t copySrcTrack = 0;
  std::int16_t copyDstPattern = 0;
  std::int16_t copyDstTrack = 0;
  bool operator==(const CopySelections&) const = default;
};
CopySelections& copySelections();
void resetCopySelections();  // all four from currentPattern and currentTrack

// Kept for the whole run.
extern std::int16_t partMode;       // PartMode
extern Tick segmentTarget;          // where the first copy of a segment starts
extern std::int16_t segmentCopies;  // 1..99
extern bool segmentReplace;         // "Replace": clear the target stretch first
inline constexpr Tick SEGMENT_TARGET_AT_START = 6144;
inline constexpr int MAX_SEGMENT_COPIES = 99;
// partMode, segmentTarget, segmentCopies and segmentReplace at their start values (tests).
void resetCopySettings();

// The whole source track, slot for slot, into the empty destination (name and parameters too):
// exactly the source's chunks. Returns 1; 0 with nothing changed when the source is empty or the
// free chain cannot hold the copy.
int copyTrack(int srcPattern, int srcTrack, int dstPattern, int dstTrack);

// The part [partLeft, partRight) of the source into the empty destination (partCopy); with
// PART_MODE_EXTRACT the part is then deleted from the source. The destination ends current.
// Returns partCopy's result.
int partCopyInMode(int srcPattern, int srcTrack, int dstPattern, int dstTrack, int mode);

// The part copy in partMode into scratch track B, merged into the destination (with or without
// freezing the track parameters); the destination becomes current. Returns 1; 0 when nothing was
// copied or the merge had no room (scratch B is empty again either way).
int mergePartCopy(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool freeze);

// copyTrack for every track of the source pattern that holds data, in track order;
// currentTrack is kept. Returns 1; 0 at the first copy that failed (the tracks before it stay).
int copyPattern(int srcPattern, int dstPattern);

// The segment [partLeft, partRight) of the source repeated segmentCopies times from
// segmentTarget in the destination (replacing what lay there with segmentReplace). A copy that
// would pass tick 0xFEFFF and those after it are dropped. The part locators, the copy selections
// and partMode are as before afterwards. The destination (or, with `editorShown`, the source)
// becomes current. Returns 1, or 0 when memory is short (3 x the larger of the part's chunks x
// copies and the destination's chunks + 10), with nothing changed.
int copySegment(int srcPattern, int srcTrack, int dstPattern, int dstTrack, bool editorShown = false);
