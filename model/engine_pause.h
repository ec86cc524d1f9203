// Bracketing an edit against the engine's timer callback.
#pragma once

// If the engine runs, stops it (stopped = 1) and returns 1; otherwise returns 0. Either way it
// then waits until the timer callback is outside its pass (timerBusy 0), yielding the processor,
// and gives up after 200 ms rather than hang.
int pauseForEdit();
// Clears stopped only when the matching pauseForEdit returned 1.
void resumeAfterEdit(int paused);
