// Insert and Delete Measures: a gap opened, or the range between two positions closed, in the
// MIDI tracks of a pattern, the tempo track and the signature track. Notes and tempo events move
// by the exact span; signature events move by whole bars of the signature in force, with a
// warning when the two differ.
//
// Program thread only; the commands refuse while recording.
#pragma once

#include "model/far_pointer.h"

// Radio "All MIDI tracks in pattern" (true) / "Current MIDI track only"; kept for the program run.
struct MeasureSettings {
  bool allTracks = true;
};
MeasureSettings& measureSettings();

// On the tracks of `pattern` in scope (every track with data, or currentTrack alone with its undo
// copy): deleting removes every event in [from, to); a note that crosses `from` ends at from - 1;
// every event at or after `from` moves by the span. Returns 0 with the tracks unchanged after
// the memory message or "To many measures!".
int measuresOnTracks(Tick from, Tick to, bool deleting, int pattern);
// The same on the tempo track (deleting removes the tempo events in [from, to)).
int measuresOnTempo(Tick from, Tick to, bool deleting);
// The signature track, bar by bar in the signature in force at `from`.
int measuresOnSignature(Tick from, Tick to, bool deleting);

// The dialog's OK. `editor` is the special-track editor open, if any; `songOffset` the start of
// the current arrangement entry less 3072 in song mode (0 in pattern mode), added to the range
// for the tempo and signature tracks when the MIDI tracks are changed as well. Every question and
// refusal of the dialog is made here; the transport is located at tickPos afterwards.
enum class MeasuresEditor { None, Tempo, Signature };
struct MeasuresRequest {
  bool deleting = false;
  bool tempo = false;      // check box "Tempo Track"
  bool signature = false;  // check box "Signature Track"
  MeasuresEditor editor = MeasuresEditor::None;
  int pattern = 0;
  Tick left = 0, right = 0;
  Tick songOffset = 0;
};
void measuresConfirmed(const MeasuresRequest& request);
