// Transform events: the result kind, channel and data bytes, the arithmetic limited to 0..127,
// note-ons that never become note-offs, system exclusive and text left alone, the range.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "processing/transform_track.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Checks transformTrack() by table: each case installs a track, puts its settings into the shared
// transformSettings(), runs the transform with an event condition and a tick range, and compares
// the decoded events. The condition picks the events by status byte, while the settings say what
// becomes of them, either by fixed results or by arithmetic on the two data bytes. The settings
// must be in place before the call, because they are not passed to it. The arithmetic of
// processValue() is also tested alone, as is the hook that runs after a transform.
constexpr Tick T = SONG_START;

TEST(ProcessValue, AddsSubtractsAndTakesAPercentageWithinTheDataRange) {
  struct Case {
    int value, operand, op, expected;
  };
  // Results are cut to whole numbers and then held in 0..127: 33 percent of 99 is 32.67 and gives
  // 32, 150 percent of 100 gives 127 instead of 150, and 60 - 70 gives 0.
  const Case cases[] = {
      {60, 10, OP_ADD, 70},       {60, 70, OP_SUBTRACT, 0}, {100, 50, OP_PERCENT, 50},
      {1, 50, OP_PERCENT, 0},     {127, 999, OP_ADD, 127},  {100, 150, OP_PERCENT, 127},
      {99, 33, OP_PERCENT, 32},   {0, 0, OP_SUBTRACT, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(processValue(c.value, c.operand, c.op), c.expected) << c.value << " op " << c.op << " " << c.operand;
}

// Builds a condition that matches status bytes from low to high, both included, and asks for a
// transform through deleteMode.
EventCondition kind(std::int16_t index, std::uint8_t low, std::uint8_t high) {
  EventCondition c;
  c.deleteMode = TRANSFORM_EVENTS;
  c.kindIndex = index;
  c.kindLow = low;
  c.kindHigh = high;
  return c;
}
// Note-offs (0x80 to 0x8F) lie outside this range, yet the cases expect them to follow the new
// pitch and channel of their note-ons.
const EventCondition NOTES = kind(KIND_NOTE, 0x90, 0x9F);
const EventCondition CONTROLLERS = kind(KIND_CONTROL, 0xB0, 0xBF);
const EventCondition CHANNEL_EVENTS = kind(KIND_ALL_CHAN_EVENTS, 0x90, 0xEF);

// A channel or data value of -1 leaves that part as it is, and KIND_ALL_CHAN_EVENTS keeps the
// event's kind. A d2 of -2 copies the first data byte into the second, so controller 10 gets the
// value 10.
TransformSettings result(std::int16_t kindIndex, std::int16_t channel, std::int16_t d1, std::int16_t d2) {
  TransformSettings t;
  t.resultKind = kindIndex;
  t.resultChannel = channel;
  t.resultData1 = d1;
  t.resultData2 = d2;
  return t;
}
// Starts from a result that keeps everything, so just the arithmetic acts. An operand of -1
// switches it off for that data byte.
TransformSettings process(std::int16_t op1, std::int16_t v1, std::int16_t op2, std::int16_t v2) {
  TransformSettings t = result(KIND_ALL_CHAN_EVENTS, -1, -1, -1);
  t.processOp1 = op1;
  t.processValue1 = v1;
  t.processOp2 = op2;
  t.processValue2 = v2;
  return t;
}

// The range includes from but not to: with T + 1 and T + 3, the events at T + 1 and T + 2 change
// and the one at T + 3 stays.
struct TransformCase {
  const char* name;
  EventCondition condition;
  TransformSettings settings;
  Tick from, to;
  std::vector<ChainEvent> track;
  std::vector<ChainEvent> result;
};
// GoogleTest finds this overload by the parameter's type and prints the name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }

// The second note has velocity 1 to show the lower limit: 50 percent of 1 is 0, which would turn
// the note-on into a note-off, so 1 is expected. CASES copies this vector while it is being
// initialised, so the definition must stay above it.
const std::vector<ChainEvent> TWO_NOTES = {noteOn(T, 2, 60, 100), controller(T + 5, 2, 7, 90), noteOn(T + 10, 2, 64, 1),
                                           noteOff(T + 50, 2, 60), noteOff(T + 60, 2, 64)};

const TransformCase CASES[] = {
    {"notes become controller 7 with the velocity as value; note-offs keep their kind",
     NOTES, result(KIND_CONTROL, -1, 7, -1), 0, MAX_POSITION, TWO_NOTES,
     {controller(T, 2, 7, 100), controller(T + 5, 2, 7, 90), controller(T + 10, 2, 7, 1), noteOff(T + 50, 2, 7),
      noteOff(T + 60, 2, 7)}},
    {"a velocity of 0 on notes gives 1", NOTES, result(KIND_ALL_CHAN_EVENTS, -1, -1, 0), 0, MAX_POSITION, TWO_NOTES,
     {noteOn(T, 2, 60, 1), controller(T + 5, 2, 7, 90), noteOn(T + 10, 2, 64, 1), noteOff(T + 50, 2, 60),
      noteOff(T + 60, 2, 64)}},
    {"50 percent halves velocities and 1 stays 1", NOTES, process(OP_ADD, -1, OP_PERCENT, 50), 0, MAX_POSITION,
     TWO_NOTES,
     {noteOn(T, 2, 60, 50), controller(T + 5, 2, 7, 90), noteOn(T + 10, 2, 64, 1), noteOff(T + 50, 2, 60),
      noteOff(T + 60, 2, 64)}},
    {"pitches pushed beyond 127 stop there, with their note-offs", NOTES, process(OP_ADD, 100, OP_ADD, -1), 0,
     MAX_POSITION, TWO_NOTES,
     {noteOn(T, 2, 127, 100), controller(T + 5, 2, 7, 90), noteOn(T + 10, 2, 127, 1), noteOff(T + 50, 2, 127),
      noteOff(T + 60, 2, 127)}},
    {"a new channel goes to the note-offs as well", NOTES, result(KIND_ALL_CHAN_EVENTS, 9, -1, -1), 0, MAX_POSITION,
     TWO_NOTES,
     {noteOn(T, 9, 60, 100), controller(T + 5, 2, 7, 90), noteOn(T + 10, 9, 64, 1), noteOff(T + 50, 9, 60),
      noteOff(T + 60, 9, 64)}},
    {"controllers take their own number as value", CONTROLLERS, result(KIND_ALL_CHAN_EVENTS, -1, -1, -2), 0,
     MAX_POSITION, {controller(T, 0, 7, 100), controller(T + 1, 0, 10, 3), noteOn(T + 2, 0, 60, 99), noteOff(T + 9, 0, 60)},
     {controller(T, 0, 7, 7), controller(T + 1, 0, 10, 10), noteOn(T + 2, 0, 60, 99), noteOff(T + 9, 0, 60)}},
    {"system exclusive and text are never changed", CHANNEL_EVENTS, result(KIND_ALL_CHAN_EVENTS, 5, 1, 2), 0,
     MAX_POSITION, {sysex(T, {0x41, 0x10, 0xF7}), controller(T + 1, 0, 7, 100), text(T + 2, "Verse")},
     {sysex(T, {0x41, 0x10, 0xF7}), controller(T + 1, 5, 1, 2), text(T + 2, "Verse")}},
    {"only events in the range change", CONTROLLERS, process(OP_SUBTRACT, -1, OP_SUBTRACT, 200), T + 1, T + 3,
     {controller(T, 0, 7, 100), controller(T + 1, 0, 7, 100), controller(T + 2, 0, 7, 100), controller(T + 3, 0, 7, 100)},
     {controller(T, 0, 7, 100), controller(T + 1, 0, 7, 0), controller(T + 2, 0, 7, 0), controller(T + 3, 0, 7, 100)}},
};

class TransformTable : public ProcessingFixture, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTable, ChangesTheMatchingEventsInPlace) {
  const TransformCase& c = GetParam();
  installTrack(0, 3, c.track);
  const int chunks = trackRecord(0, 3).chunkCount;
  // Taken before the transform, to show afterwards that the chain was rewritten in its own chunks
  // and not rebuilt elsewhere.
  const FarPtr first = trackRecord(0, 3).firstEvent;
  transformSettings() = c.settings;
  int done = 0;
  program([&] { done = transformTrack(c.condition, c.from, c.to, 0, 3); });
  ASSERT_EQ(done, 1);
  EXPECT_EQ(events(0, 3), c.result);
  EXPECT_EQ(+trackRecord(0, 3).firstEvent, first) << "in place";
  EXPECT_EQ(+trackRecord(0, 3).chunkCount, chunks);
  EXPECT_EQ(+trackRecord(0, 3).hasData, 1);
  // The condition passed in is also left behind as the shared current one.
  EXPECT_EQ(eventCondition(), c.condition);
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Settings, TransformTable, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TransformCase>& info) {
                           std::string n = info.param.name;
                           // GoogleTest allows letters, digits and underscores in these names and
                           // needs them to be unique, so two cases must not differ in punctuation
                           // alone. The cast matters because isalnum() is undefined for negative
                           // char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

using TransformTrack = ProcessingFixture;

TEST_F(TransformTrack, AnEmptyTrackIsRefusedAndTheTrackCheckFollowsATransform) {
  EXPECT_EQ(transformTrack(NOTES, 0, MAX_POSITION, 0, 5), 0);
  // Static because the hook is a lambda without captures. -1 cannot come from a call, and pattern
  // 1 with track 5 gives 105.
  static int checked = -1;
  setTransformTrackCheck([](int pattern, int t) { checked = pattern * 100 + t; });
  installTrack(1, 5, TWO_NOTES);
  // Resets the shared settings, so that values from an earlier case have no part in this run.
  transformSettings() = TransformSettings{};
  EXPECT_EQ(transformTrack(NOTES, 0, MAX_POSITION, 1, 5), 1);
  // Takes the hook out again, so that transforms in later tests do not call it.
  setTransformTrackCheck(nullptr);
  EXPECT_EQ(checked, 105);
}

}  // namespace
