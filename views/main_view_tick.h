// The main view's timer duty, every main timer tick while the main view is shown and no entry
// box is open: quantizing the takes cycle recording has stored, the engine's notification poll,
// the activity meters, and following the pattern the engine has moved on to.
#pragma once

// `poll` runs the engine's notification poll (with `context`) at its place in the order.
void mainViewTick(int code, void (*poll)(void* context), void* context);

// The takes the engine has stored since the last tick (bits of takeMask) are quantized with
// their tracks' quantize values; each bit is cleared.
void quantizeStoredTakes();
