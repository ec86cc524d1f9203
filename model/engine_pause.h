// Bracketing an edit against the engine's timer callback.
#pragma once

// If the engine runs, stops it (stopped = 1), waits until the timer callback is outside its pass
// and returns 1; otherwise returns 0.
int pauseForEdit();
// Clears stopped only when the matching pauseForEdit returned 1.
void resumeAfterEdit(int paused);
