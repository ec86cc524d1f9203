// Initialisation and clean-up of the engine library: the work behind INIT_FUNC_IN_DLL and
// CLEANUP_FUNC_IN_DLL. Program thread only.
//
// Initialisation fills the defaults of the state record, allocates and page-locks the song
// memory (note-list buffers, pattern table, arrangement list, event pool, the two input rings),
// builds the device lists, opens the chosen devices with their buffers and starts the periodic
// timer. Clean-up undoes all of it, also after a failed or partial initialisation, and leaves
// every handle and pointer it owned at 0, so that initialisation may run again.
#pragma once

#include <cstdint>

// Error codes of initialisation; 0 = success.
constexpr std::int16_t INIT_NO_PATTERN_TABLE = 1;  // song memory (pattern table, arrangement, note lists)
constexpr std::int16_t INIT_NO_POOL = 2;           // the first pool block, or the input rings
constexpr std::int16_t INIT_NO_OUTPUT_NAMES = 4;   // the output name table or its message buffers
constexpr std::int16_t INIT_NO_INPUT_NAMES = 6;    // the input name table or its input buffers
constexpr std::int16_t INIT_NO_TIMER_CAPS = 7;
constexpr std::int16_t INIT_NO_TIMER = 8;

// Sizes of the engine's song memory.
constexpr int NOTE_LIST_HEAD = 4;
constexpr int NOTE_LIST_TRACK = 300;  // three lists of 100 bytes: main, parallel, take
constexpr int NOTE_LIST_LAYER = 100;
// The MIDI thru list follows the 24 tracks' lists, with its port byte four places before it.
constexpr int THRU_LIST_AT = NOTE_LIST_HEAD + 24 * NOTE_LIST_TRACK + 4;
constexpr int NOTE_LIST_BYTES = THRU_LIST_AT + NOTE_LIST_LAYER;
constexpr int PATTERN_TABLE_BYTES = 14904;
constexpr int ARRANGEMENT_BYTES = 1050;
constexpr int ARRANGEMENT_KEPT_AT = 30;  // the kept pointer addresses entry 0; entry -1 before it
constexpr int SHORT_RING_BYTES = 512;
constexpr int SYSEX_RING_BYTES = 2048;
constexpr int LONG_BUFFER_BYTES = 1024;
constexpr int INPUT_BUFFER_BYTES = 2048;
constexpr int INPUT_BUFFERS = 16;
// Each message header has a block of its own, its buffer right behind it.
constexpr int HEADER_BUFFER_AT = 32;

std::int16_t initEngine();
void cleanupEngine();
