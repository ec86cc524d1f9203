// The Mirror Track dialog (DIALOG_MIRROR_TRACK): the note pitches are mirrored around, and the
// MIDI channel whose notes stay as they are. OK mirrors the current track (with its undo copy).
#pragma once

class WindowHost;

// Command "&Mirror Pitches...": the refusals, then the dialog.
void showMirrorTrackDialog(WindowHost& host);
