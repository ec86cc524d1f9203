// The main view's timer duty, every main timer tick while the main view is shown and no entry
// box is open (after the engine's notification poll, which the shell runs in every view):
// quantizing the takes cycle recording has stored, the activity meters while no button is held,
// and following the pattern the engine has moved on to.
#pragma once

void mainViewTick(int code);

// The takes the engine has stored since the last tick (bits of takeMask) are quantized with
// their tracks' quantize values; each bit is cleared.
void quantizeStoredTakes();
