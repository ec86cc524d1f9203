/*
 * Computes record addresses as byte offsets from the table pointers in the engine state.
 */
#include "model/song_records.h"

#include "model/engine_state.h"

FarPtr trackAt(int pattern, int track) {
  return engineState().trackTable + static_cast<FarPtr>(pattern * 828 + track * 34);
}

// The base points at entry 0, so index -1 lies 30 bytes before it.
FarPtr entryAt(int index) {
  return engineState().arrangement + static_cast<FarPtr>(index * 30);
}
