// The delete and keep procedure: a table of conditions on small tracks, and the memory refusal.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/processing/processing_fixture.h"

namespace {

// Runs filterTrack over small hand-built tracks and compares the decoded events with the expected
// list. Every table row brings its own condition, length test and tick range, and one
// parameterized test installs the row's track, sets the shared length test, filters, and then
// checks events, stored condition and chunk pool. A separate test first uses up free chunks, so
// that the call has to refuse with 0 and leave the events alone.
constexpr Tick T = SONG_START;

// The length test reaches filterTrack through noteLengthTest(), not as an argument. The range is
// half-open: in the last row, which ends at T + 200, a controller at exactly T + 200 stays.
struct FilterCase {
  const char* name;
  EventCondition condition;
  NoteLengthTest length;
  Tick from;
  Tick to;
  std::vector<ChainEvent> track;
  std::vector<ChainEvent> result;
};
// Cases show as their names in the test list.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }


// Channel and data ranges keep the defaults of EventCondition. The row for all channel events
// relies on that to reach channels 0 and 3 alike.
EventCondition condition(std::uint8_t mode, std::int16_t kindIndex, std::uint8_t low, std::uint8_t high) {
  EventCondition c;
  c.deleteMode = mode;
  c.kindIndex = kindIndex;
  c.kindLow = low;
  c.kindHigh = high;
  return c;
}

// Events count channels from zero, so 9 is MIDI channel 10. Setting low and high equal narrows
// each range to one value, which spares note 38 on the same channel and note 36 on channel 0.
EventCondition drumNote36() {
  EventCondition c = condition(DELETE_EVENTS, KIND_NOTE, 0x90, 0x9F);
  c.channelLow = c.channelHigh = 9;
  c.data1Low = c.data1High = 36;
  return c;
}

// A note-off shares the fate of its note-on. In the last row note 60 starts at T, before the
// range, so its note-off at T + 150 stays although it lies inside; note 62 starts at T + 120 and
// goes with both ends. In the length row the note of 23 ticks goes, since 23 < 24.
const FilterCase CASES[] = {
    {"delete note 36 on channel 10 with its note-offs",
     drumNote36(),
     {},
     0,
     MAX_POSITION,
     {noteOn(T, 9, 36, 100), noteOn(T, 9, 38, 100), noteOn(T, 0, 36, 90), controller(T + 8, 9, 7, 100),
      noteOff(T + 30, 9, 36), noteOff(T + 30, 9, 38), noteOff(T + 30, 0, 36)},
     {noteOn(T, 9, 38, 100), noteOn(T, 0, 36, 90), controller(T + 8, 9, 7, 100), noteOff(T + 30, 9, 38),
      noteOff(T + 30, 0, 36)}},
    {"delete notes shorter than 24: one of exactly 24 stays",
     condition(DELETE_EVENTS, KIND_NOTE, 0x90, 0x9F),
     {LENGTH_SHORTER, 24},
     0,
     MAX_POSITION,
     {noteOn(T, 0, 60, 100), noteOn(T, 0, 62, 100), noteOff(T + 23, 0, 60), noteOff(T + 24, 0, 62)},
     {noteOn(T, 0, 62, 100), noteOff(T + 24, 0, 62)}},
    {"keep controllers: notes, programs and system exclusive go",
     condition(KEEP_EVENTS, KIND_CONTROL, 0xB0, 0xBF),
     {},
     0,
     MAX_POSITION,
     {noteOn(T, 0, 60, 100), controller(T + 8, 0, 7, 1), programChange(T + 9, 0, 3), sysex(T + 10, {1, 2, 0xF7}),
      controller(T + 11, 0, 10, 64), noteOff(T + 50, 0, 60)},
     {controller(T + 8, 0, 7, 1), controller(T + 11, 0, 10, 64)}},
    {"part keep removes everything outside the part",
     condition(KEEP_EVENTS, KIND_NOTE, 0x90, 0x9F),
     {},
     T + 100,
     T + 300,
     {noteOn(T, 0, 60, 100), noteOff(T + 8, 0, 60), noteOn(T + 150, 0, 62, 90), controller(T + 160, 0, 7, 5),
      noteOff(T + 170, 0, 62), noteOn(T + 400, 0, 64, 80), noteOff(T + 420, 0, 64)},
     {noteOn(T + 150, 0, 62, 90), noteOff(T + 170, 0, 62)}},
    {"delete all channel events leaves system exclusive and text",
     condition(DELETE_EVENTS, KIND_ALL_CHAN_EVENTS, 0x90, 0xEF),
     {},
     0,
     MAX_POSITION,
     {noteOn(T, 0, 60, 100), sysex(T + 8, {1, 0xF7}), controller(T + 9, 3, 7, 1), text(T + 10, "ab"),
      programChange(T + 11, 0, 1), noteOff(T + 50, 0, 60)},
     {sysex(T + 8, {1, 0xF7}), text(T + 10, "ab")}},
    {"delete all events removes them too",
     condition(DELETE_EVENTS, KIND_ALL_EVENTS, 0x90, 0xEF),
     {},
     0,
     MAX_POSITION,
     {noteOn(T, 0, 60, 100), sysex(T + 8, {1, 0xF7}), text(T + 10, "ab"), noteOff(T + 50, 0, 60)},
     {}},
    {"a range delete keeps a note that began before it, whole",
     condition(DELETE_EVENTS, KIND_ALL_CHAN_EVENTS, 0x90, 0xEF),
     {},
     T + 100,
     T + 200,
     {noteOn(T, 0, 60, 100), noteOn(T + 120, 0, 62, 100), noteOff(T + 150, 0, 60), noteOff(T + 160, 0, 62),
      controller(T + 200, 0, 7, 9)},
     {noteOn(T, 0, 60, 100), noteOff(T + 150, 0, 60), controller(T + 200, 0, 7, 9)}},
};

class FilterTable : public ProcessingFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTable, RebuildsTheTrack) {
  const FilterCase& c = GetParam();
  installTrack(0, 4, c.track);
  // Has to be set before the call, because filterTrack reads this shared setting. Rows with {} put
  // the default test back.
  noteLengthTest() = c.length;
  int rebuilt = 0;
  program([&] { rebuilt = filterTrack(c.condition, c.from, c.to, 0, 4); });
  ASSERT_EQ(rebuilt, 1);
  EXPECT_EQ(events(0, 4), c.result);
  // Holds for the row that deletes all events too: the emptied track still counts as having data.
  EXPECT_EQ(+track(0, 4).hasData, 1);
  EXPECT_EQ(eventCondition(), c.condition) << "the condition passed in is the stored one";
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Conditions, FilterTable, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                           // Test names may hold letters, digits and underscores, so "delete note
                           // 36" becomes "delete_note_36". Two rows must not end up with the same
                           // name.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

using FilterTrack = ProcessingFixture;

// The condition matches all 100 controllers, so the result would be empty, yet the call is refused
// with only chunks + 2 free.
TEST_F(FilterTrack, TooFewFreeChunksLeaveTheTrackAsItWas) {
  std::vector<ChainEvent> many;
  for (int i = 0; i < 100; ++i) many.push_back(controller(T + i, 0, 7, i));
  installTrack(0, 0, many);
  const int chunks = track(0, 0).chunkCount;
  std::vector<FarPtr> held;
  while (engineState().freeChunks > chunks + 2) held.push_back(takeChunk());
  EXPECT_EQ(filterTrack(condition(DELETE_EVENTS, KIND_CONTROL, 0xB0, 0xBF), 0, MAX_POSITION, 0, 0), 0);
  EXPECT_EQ(events(0, 0), many);
  // releaseChain takes the address of a chunk's first event, not of the chunk itself, hence the
  // offset. The chunks go back before the pool is checked.
  for (FarPtr c : held) releaseChain(c + FIRST_EVENT_OFFSET, 1);
  EXPECT_TRUE(poolOk());
}

}  // namespace
