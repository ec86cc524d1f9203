// Quantize: moving the notes of a track towards a rhythmic grid, non-destructively. Each note
// keeps the signed shift quantize gave it in spare bits of its note-on and note-off
// (quantOffset), so a track can be quantized again with another value, or returned to its played
// timing, always starting from the played positions.
//
// A quantize value is the number of grid steps in a whole note: 0 (none), 4, 6, 8, 12, 16, 24,
// 32, 48; values divisible by 3 are triplet grids. The method (tight or smart, preferences()),
// the strength and the swing factor (songSettings()) are the three global settings.
//
// Program thread only. A run is linear in the events apart from the note-off searches and the
// final sort; nothing allocates but the sort.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

constexpr int QUANTIZE_VALUES[] = {0, 48, 32, 24, 16, 12, 8, 6, 4};  // the order QUANT_MENU offers
constexpr int QUANT_MENU_COMMAND_BASE = 4000;                        // command = 4000 + value
constexpr int FREEZE_QUANTIZE_COMMAND = 3105;

// Carried from one note to the next while a track is quantized (set to 0 before each track run
// and before each single-note operation).
extern std::int16_t quantizeTendency;

// Grid step, tendency limit, period and capture table for the value and the current method. A
// value other than 4, 6, 8, 12, 16, 24 and 32 takes the table of 48.
void prepareQuantize(int value);

// A note's note-off: notes of one channel and pitch pair first in, first out (the first open
// note-on with the first following note-off), which survives the sort after quantize moved notes
// of one pitch past each other's note-offs, where the nested pairing would swap them. The
// note-level operations take the track's first event to find it.

// Quantizes one note-on of the track starting at `first` (prepareQuantize(value) first): its
// shift from the played position towards the captured grid point, with strength and swing, in
// the song's signature; reads and updates quantizeTendency. The note-on and its note-off move;
// the track is not re-sorted.
void quantizeNote(FarPtr first, FarPtr noteOn, int value);

// Moves the note-on and its note-off by `shift` ticks and stores the shift as the note's
// quantOffset. The shift is limited to what the offset can hold (-128..127), to what keeps both
// events between tick 0 and 0xFF000, so that unquantizeNote always restores the played time, and
// to what keeps the note between the notes of its key before and after it. Does not re-sort.
void shiftNote(FarPtr first, FarPtr noteOn, int shift);

// Moves the note back by its stored offset (never before tick 0) and clears the offset. A note-on
// without note-off keeps only the top six bits of its offset: it comes back to within 3 ticks.
void unquantizeNote(FarPtr first, FarPtr noteOn);

// Removes every note's offset, then quantizes every note with `value` (0: none) in played order,
// and sorts the track. A note is not moved before the note-on or note-off of the previous note
// of its channel and pitch, so that each note keeps its own note-off. Shows the wait cursor
// meanwhile.
void quantizeTrack(FarPtr first, int value);
// The same for the notes whose note-on lies in [from, to) (as they stand before and after they
// are returned to their played timing); the other notes stay where they are. No cursor change.
void quantizeTrackPart(FarPtr first, Tick from, Tick to, int value);

// The position quantizeNote would give a note starting at `position` (tendency 0; strength and
// swing apply), for the editor's snap.
Tick snapToGrid(Tick position, int value);

// The QUANT_MENU commands: stores the value in the track and re-quantizes it, taking it out of
// playback meanwhile. Refused while recording ("Can't do this while recording!").
void setTrackQuantize(int pattern, int track, int value);

// "Freeze &Quantize": makes the current positions the played ones and sets the value to "NO",
// after the question "Freeze quantize?" and with an undo copy. Refused while recording and on
// an empty track ("No data on this track!").
void freezeQuantize(int pattern, int track);

// What the views add to freeze (installed by them; empty entries do nothing).
struct QuantizeHooks {
  // True while the editor view is shown.
  bool (*editorShown)() = nullptr;
  // While it is shown, the editor's own snapshot takes the undo copy of the track an operation
  // changes: true when it did (the editor edits that MIDI track). In the tempo and signature
  // track editors it does not, and the operation takes its own copy.
  bool (*takeEditorSnapshot)() = nullptr;
  // Redraws the track list when it is shown.
  void (*redrawTrackList)() = nullptr;
};
void setQuantizeHooks(const QuantizeHooks& hooks);
const QuantizeHooks& quantizeHooks();
