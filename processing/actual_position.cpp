/*
 * Turns a song entry into a tick offset, with the user's consent. The conditions are tested before
 * the question, so no box appears where the offset cannot apply.
 */
#include "processing/actual_position.h"

#include <algorithm>

#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/message_box.h"

Tick songToPatternOffset(int entry) {
  const EngineState& s = engineState();
  if (!s.songMode || s.editParallel) return 0;
  if (!preferences().actualPosition) return 0;
  // An entry starting at tick 6912 gives 6912 - 3072 = 3840.
  const Tick offset = entryStart(std::clamp(entry, 0, ARRANGEMENT_END)) - SONG_START;
  return messageBox("Actual position?", BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes ? offset : 0;
}

Tick songToPatternOffset() { return songToPatternOffset(engineState().songPosition); }
