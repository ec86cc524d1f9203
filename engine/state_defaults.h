// The values written into the engine state record before anything else touches it.
//
// Both act on the record given (the program passes the one GET_POINTER_TO_DLL_DATA returned, the
// engine its own), set only the fields they list and leave every other field as it is.
#pragma once

struct EngineState;

// The engine library's initialisation defaults, written first by INIT_FUNC_IN_DLL: transport
// (stopped, positions 3072 and 6144, tickStep 3145 = 120 beats per minute, beat 192), step input,
// the external-clock tempo, input filters and MIDI thru, the click, the bit tables, every mixer
// value pending -1 with pan 64, and the mixer controller numbers other than volume.
void applyInitDefaults(EngineState& state);

// The program's start-up defaults, written before the settings file is read (which may then
// overwrite them): 10 pool blocks, a 6 ms timer, volume controller 7, the click on.
void applyProgramDefaults(EngineState& state);
