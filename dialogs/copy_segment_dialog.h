// "Copy Track &Segment..." (command 2111) and "Copy Pattern S&egment..." (command 2112): the
// dialog DIALOG_COPY_SEGMENT: the part between the part locators of the source track (or of all
// 24 tracks of the source pattern) repeated `segmentCopies` times from `segmentTarget` in the
// destination, replacing what lay there with "Replace". One undo copy of a track destination;
// the pattern mode asks first, since it cannot be undone.
#pragma once

enum class SegmentMode { Track, Pattern };

// The command: refused while recording; the position display settled ("Actual position?"), the
// copy selections reset, the dialog run with its title.
void copySegmentCommand(SegmentMode mode);

// What OK does with the selections, the part locators and the segment settings: the checks,
// questions and messages, the undo copy and the copies.
void copySegmentOk(SegmentMode mode);
