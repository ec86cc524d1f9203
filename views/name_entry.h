// Typing a name: the dialog "EditTextBox" with one edit control of 10 characters and an OK
// button, for the names of tracks, patterns and arrangement entries.
#pragma once

// Edits `name` (10 characters and a NUL): shows it without its trailing blanks, all selected,
// in the dialog placed with its left edge at client x `left` and vertically centred on the row
// starting at client y `rowTop`. OK takes at most 10 characters back; the name is then padded
// with blanks to 10 characters and terminated. Returns whether OK was chosen (otherwise the name
// is left as it was).
bool runEditTextBox(char* name, int left, int rowTop);
