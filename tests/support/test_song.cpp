/*
 * Builds and frees the song memory a test needs. The state is zeroed before its fields are set,
 * and the two selectors are kept here so that teardown can free the blocks.
 */
#include "tests/support/test_song.h"

#include <cstring>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "model/song_records.h"
#include "platform/memory/global_memory.h"

namespace {

constexpr std::uint32_t PATTERN_TABLE_BYTES = sizeof(PatternRecord) * PATTERN_COUNT;            // 14904
constexpr std::uint32_t ARRANGEMENT_BYTES = sizeof(ArrangementEntry) * ARRANGEMENT_ALLOCATED;  // 1050

std::uint16_t patternSelector = 0;
std::uint16_t arrangementSelector = 0;

}  // namespace

void setUpTestSong(int blocks) {
  std::memset(&engineState(), 0, sizeof(EngineState));
  EngineState& st = engineState();
  st.stopped = 1;
  st.memBlocksWanted = static_cast<std::int16_t>(blocks);
  // A failed ASSERT returns from this function only; a test that calls it directly goes on unless
  // it checks for the failure.
  ASSERT_EQ(buildPool(), 0) << "no pool block for the test song";
  patternSelector = globalAlloc(PATTERN_TABLE_BYTES, true);
  arrangementSelector = globalAlloc(ARRANGEMENT_BYTES, true);
  ASSERT_NE(patternSelector, 0);
  ASSERT_NE(arrangementSelector, 0);
  st.trackTable = globalLock(patternSelector);
  st.arrangement = globalLock(arrangementSelector) + sizeof(ArrangementEntry);  // entry -1 in front
}

void tearDownTestSong() {
  freePool();
  globalFree(patternSelector);
  globalFree(arrangementSelector);
  patternSelector = arrangementSelector = 0;
  // Zeroed last, so the next test finds no pointer to the freed pattern table or arrangement.
  std::memset(&engineState(), 0, sizeof(EngineState));
}
