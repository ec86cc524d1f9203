// One level of undo for one track: a complete copy of a track (its record and a private copy of
// its chain) taken before an operation changes it. Undo exchanges the copy and the live track,
// so a second undo brings the changed state back.
//
// The copy's chain comes from the front of the free chain, slot for slot, so it needs exactly the
// track's chunks (plus a reserve of 3 that the check keeps); it belongs to trackUndo alone and is
// counted neither in freeChunks nor in any track. Taking a new copy first gives the old one's
// chunks back. Program thread only; never while the engine writes a recording.
#pragma once

#include <cstdint>

#include "model/song_records.h"

// Which track a copy belongs to: a track of a pattern, or the song's tempo or signature track
// (whose copies the tempo and signature track editors take; only their chain is kept).
enum UndoTrackKind : std::uint8_t { UNDO_PATTERN_TRACK = 0, UNDO_TEMPO_TRACK = 1, UNDO_SIGNATURE_TRACK = 2 };

struct TrackUndo {
  TrackRecord undoRecord;    // every field of the saved track; firstEvent/playEvent: the private chain
  std::uint8_t undoPattern;  // where the copy belongs (a pattern track)
  std::uint8_t undoTrack;
  std::int16_t undoValid;    // 1 while a copy can be restored
  std::uint8_t undoKind;     // UndoTrackKind
};
TrackUndo& trackUndo();

// Discards the previous copy and copies (pattern, track). Too few free chunks (fewer than the
// track's chunkCount + 3): "Not enough memory!\nUNDO won't work!" and no copy exists afterwards;
// the operation that asked still runs, without undo.
void saveTrackUndo(int pattern, int track);
// The same for the tempo track or the signature track (UNDO_TEMPO_TRACK, UNDO_SIGNATURE_TRACK).
void saveSpecialTrackUndo(UndoTrackKind which);

// Gives the owned chain back to the free chain and clears undoValid (also Clear Song's step).
void discardTrackUndo();

// Exchanges the copy and the live record of (undoPattern, undoTrack), with the engine paused,
// releases the notes sounding through MIDI thru, and re-locates the track when the engine was
// running. Nothing without a copy; "Can't do this while recording!" while recording. A copy of
// the tempo or signature track exchanges that track's chain (the signature map in force follows
// while "Sign T" is on) and locates the running engine again, so that it takes the tempo and
// signatures from the chain now in place.
void performTrackUndo();

// The Undo command (the "Undo" button, Alt+Backspace) for the view that is shown: the track list
// undoes at once; the editor view runs the editor's own undo (editorUndo); the mixer undoes only
// the current track's copy (never one of the tempo or signature track), otherwise it warns
// "Can´t undo! Make a new recording!".
enum class UndoView { TrackList, Editor, Mixer };
void undoCommand(UndoView view);

// What the views do around undo (installed by them; empty entries do nothing).
struct TrackUndoHooks {
  // True while the editor view shows a MIDI track: its marks are cleared in the copy.
  bool (*editorShowsMidiTrack)() = nullptr;
  // After an undo: make `track` current and redraw the track list of `pattern` when it is shown.
  void (*showUndoneTrack)(int pattern, int track) = nullptr;
  // Waits until the left mouse button is released (after the refusal while recording).
  void (*waitButtonRelease)() = nullptr;
  // The editor's undo: performTrackUndo and the editor's re-positioning, if it took a snapshot.
  void (*editorUndo)() = nullptr;
};
void setTrackUndoHooks(const TrackUndoHooks& hooks);
const TrackUndoHooks& trackUndoHooks();
