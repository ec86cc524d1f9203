// The Change Note Length dialog (DIALOG_CHANGE_NOTE_LEN): the operation (it opens on "Minimum
// Length" every time), the length, and the whole track or the part between the part locators
// ("Part Change"). OK changes the current track's notes.
#pragma once

class WindowHost;

// Command "Change Note &Length...": the refusals, the position display settled, the dialog.
void showNoteLengthDialog(WindowHost& host);
