// Bracketing an edit against the engine's timer callback.
#pragma once

#include <cstdint>

// If the engine runs, stops it (stopped = 1) and returns 1; otherwise returns 0. Either way it
// then waits until the timer callback is outside its pass (timerBusy 0), yielding the processor,
// and gives up after 200 ms rather than hang.
int pauseForEdit();
// Clears stopped only when the matching pauseForEdit returned 1.
void resumeAfterEdit(int paused);
// How many pauses and resumes there were: every change of song data by the program happens
// inside a pause, so a place in a chain found while the count stood still is still there.
std::uint32_t editPauseCount();

// Waits until the timer callback is outside its pass, after the caller has stored what keeps the
// next pass away from its data (stopped, a track's hasData). The wait's load is sequentially
// consistent, as the timer's loads of those fields are: of the two sides that each store and then
// load, at least one sees the other. Gives up after 200 ms.
void waitForTimerPass();

// freeChunks as it is now, while the engine may be recording. The count sits at an offset of 2
// in the record, too unaligned for an atomic read, so it is read while the engine's callbacks are
// held outside their passes: the program takes the timer's busy word (a pass due meanwhile is
// skipped and caught up by the next) and waits for the input callback to finish its own.
std::int32_t freeChunksNow();
