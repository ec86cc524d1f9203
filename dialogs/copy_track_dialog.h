// "&Copy Track..." (command 2102): the dialog DIALOG_COPY_TRK ("Copy Track / Part Copy /
// Extract"): source and destination pattern and track, the part locators and the mode (OFF:
// the whole track; "Part Copy"; "Extract"). A destination with data is merged with, after a
// question; the part and the merge go through the scratch tracks.
#pragma once

// The command: refused while recording; the position display settled ("Actual position?"), the
// copy selections reset from the current pattern and track, the dialog run.
void copyTrackCommand();

// What OK does with the copy selections, partMode and the part locators: the checks and
// messages, then the copy or merge; the destination becomes the current track. (The dialog
// closes afterwards in every case.)
void copyTrackOk();
