// Mixdown: every track of the current pattern merged into the lowest track that holds data, with
// the track parameters frozen into the events. No undo copy.
//
// Program thread only; the merges pause the engine themselves.
#pragma once

// After the refusal while recording and "Mixdown will merge all tracks in this pattern!": the
// highest track with data is merged into the next lower one with data, and so on. A merge that
// would leave too few free chunks stops the mixdown with the memory message; the merges made so
// far stay. The result is named "mixdown   ", has quantize "NO" and no loop, and is selected.
// Fewer than two tracks with data: nothing, and no message.
void mixdownPattern();
// The merges alone, on `pattern`, which becomes the current pattern.
void mixdownTracks(int pattern);
