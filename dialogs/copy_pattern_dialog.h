// "C&opy Pattern..." (command 2103): the dialog DIALOG_COPY_PAT, source and destination
// pattern (both start at the current one); every track of the source that holds data is copied
// into the empty destination pattern. Pattern names are not copied; there is no undo.
#pragma once

// The command: refused while recording; the dialog.
void copyPatternCommand();

// What OK does with the copy selections' patterns: the checks and messages, the copies; the
// destination pattern becomes the current one and the track list is redrawn.
void copyPatternOk();
