// Walks through chains: event and slot steps across chunk links, chunk skipping with its END
// sentinel, the searches by time and note pairing.
#include <gtest/gtest.h>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "tests/support/chain_builder.h"
#include "tests/support/test_song.h"

namespace {

class ChainWalkTest : public TestSongFixture {};

// n controllers at times start, start + step, ...
std::vector<ChainEvent> controllers(int n, std::uint32_t start, std::uint32_t step) {
  // One slot per event, so n alone places what follows: after 31 controllers the next event starts
  // in slot 32, the last of the first chunk.
  std::vector<ChainEvent> events;
  for (int i = 0; i < n; ++i) events.push_back(controller(start + i * step, 0, 7, i % 128));
  return events;
}

// Every event slot of the chain in raw order, found without the walks under test.
std::vector<FarPtr> eventPlaces(const BuiltChain& chain) {
  // Goes from chunk to chunk by the links and looks at all 32 data slots, which makes it an
  // independent reference for nextEvent and the searches. The END itself is not in the list.
  std::vector<FarPtr> places;
  for (FarPtr c = chain.first - FIRST_EVENT_OFFSET; c != 0; c = getLink(c + LINK_NEXT_OFFSET))
    for (int s = 1; s <= 32; ++s) {
      const FarPtr p = c + s * SLOT_SIZE;
      if (getKind(p) == END) return places;
      if (isEventKind(getKind(p))) places.push_back(p);
    }
  return places;
}

// The mask keeps the bytes below 0x80, so a data byte that falls on byte 5 of a continuation slot
// cannot look like the kind of an event.
std::vector<std::uint8_t> bytes(int n, std::uint8_t from) {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>((from + i) & 0x7F));
  return b;
}

}  // namespace

// The system exclusive has its head in slot 31 and its continuation in slot 32 and in the first
// two slots of the second chunk. That makes 74 slots and END, hence three chunks, but 71 events.
TEST_F(ChainWalkTest, EventStepsCrossLinksAndSkipContinuationBothWays) {
  // 30 controllers, a system exclusive of 1 + 3 slots across the first link, 40 more controllers.
  std::vector<ChainEvent> events = controllers(30, 100, 1);
  events.push_back(sysex(200, bytes(19, 0x10)));  // 2 in the head + 17 -> 3 continuation slots
  events.back().continuation[16] = 0xF7;
  for (const ChainEvent& e : controllers(40, 300, 2)) events.push_back(e);
  const BuiltChain chain = buildChain(events);
  const std::vector<FarPtr> places = eventPlaces(chain);
  ASSERT_EQ(places.size(), 71u);
  ASSERT_EQ(chain.chunks, 3);

  FarPtr p = chain.first;
  for (std::size_t i = 1; i < places.size(); ++i) {
    p = nextEvent(p);
    ASSERT_EQ(p, places[i]) << "forward step " << i;
  }
  EXPECT_EQ(getKind(nextEvent(p)), END);
  for (std::size_t i = places.size() - 1; i > 0; --i) {
    p = prevEvent(p);
    ASSERT_EQ(p, places[i - 1]) << "backward step " << i;
  }
  EXPECT_EQ(prevEvent(p), chain.first - FIRST_EVENT_OFFSET) << "before the first event: its LINK_PREV slot";
  EXPECT_EQ(prevEvent(trackEnd(chain.first)), places.back()) << "prevEvent from END";
}

// Forty events fill the first chunk and eight slots of the second. A slot step goes by position
// and links alone: the last assertion starts from a slot far behind END and still gets the link
// slot.
TEST_F(ChainWalkTest, RawSlotStepsCrossLinksOnlyWhenThereIsAChunkBehindThem) {
  const BuiltChain chain = buildChain(controllers(40, 0, 1));
  const FarPtr chunk1 = chain.first - FIRST_EVENT_OFFSET;
  const FarPtr chunk2 = getLink(chunk1 + LINK_NEXT_OFFSET);
  EXPECT_EQ(nextSlot(chunk1 + LAST_DATA_SLOT_OFFSET), chunk2 + FIRST_EVENT_OFFSET);
  EXPECT_EQ(prevSlot(chunk2 + FIRST_EVENT_OFFSET), chunk1 + LAST_DATA_SLOT_OFFSET);
  EXPECT_EQ(nextSlot(chain.first), chain.first + SLOT_SIZE);
  EXPECT_EQ(prevSlot(chain.first), chunk1) << "no chunk before the first";
  EXPECT_EQ(nextSlot(chunk2 + LAST_DATA_SLOT_OFFSET), chunk2 + LINK_NEXT_OFFSET) << "no chunk after the last";
}

TEST_F(ChainWalkTest, FullChunkWithoutSuccessorEndsAtItsLinkSlot) {
  // A chunk of 32 events and no END, as a writer leaves it when memory ran out.
  const FarPtr c = takeChunk();
  ASSERT_NE(c, 0u);
  for (int s = 1; s <= 32; ++s) {
    const FarPtr p = c + s * SLOT_SIZE;
    // The first event is a note-on without any note-off, so the search below has to run through
    // the whole chunk.
    const ChainEvent e = s == 1 ? noteOn(10, 0, 60, 90) : controller(10 + s, 0, 1, s);
    const EventSlot slot = toSlots(e)[0];
    std::copy(slot.bytes, slot.bytes + SLOT_SIZE, farToHost(p));
  }
  const FarPtr link = c + LINK_NEXT_OFFSET;
  EXPECT_EQ(nextEvent(c + LAST_DATA_SLOT_OFFSET), link);
  // The link slot counts as the end because no chunk is linked behind it, although its kind is not
  // END. Without this rule a walk would run out of the chunk.
  EXPECT_TRUE(isChainEnd(link));
  EXPECT_FALSE(isChainEnd(c + LAST_DATA_SLOT_OFFSET));
  EXPECT_EQ(trackEnd(c + 6), link);
  // Starts at -1, a value no count gives, so a search that left it unset would show.
  int open = -1;
  EXPECT_EQ(findNoteOff(c + 6, open), link) << "the search stops where the data runs out";
  EXPECT_EQ(open, 1);
  EXPECT_EQ(seekTime(c + 6, 1000), link);
  // No track owns this chunk, so the test hands it back itself.
  releaseChain(c + 6, 1);
}

// Skipping whole chunks compares the time in their first slot, but a slot of continuation data
// holds no time. nextChunkStart then answers with a sentinel of kind END, which stops the
// skipping, and the walk goes on event by event from the chunk before.
TEST_F(ChainWalkTest, NextChunkStartGivesTheSentinelWhenAChunkBeginsInsideData) {
  struct Case {
    const char* name;
    std::uint8_t slot1Kind;  // kind of the second chunk's slot 1 (0 = an event)
    bool sentinel;
  } cases[] = {{"continuation data", 0x35, true}, {"closing F7 on byte 5", 0xF7, true}, {"an event", 0, false}};
  for (const Case& c : cases) {
    std::vector<ChainEvent> events = controllers(31, 10, 1);
    // Two of the eight bytes go into the head and six fill one continuation slot, so
    // continuation[5] is the byte that stands where an event has its kind.
    ChainEvent ex = sysex(50, bytes(8, 0x20));  // head in slot 32, one continuation slot in chunk 2
    if (c.slot1Kind != 0) ex.continuation[5] = c.slot1Kind;
    // A single-slot event in slot 32 instead, so the second chunk begins with the controller at
    // time 60.
    if (c.slot1Kind == 0) ex = controller(50, 0, 2, 3);
    events.push_back(ex);
    events.push_back(controller(60, 0, 3, 4));
    const BuiltChain chain = buildChain(events);
    const FarPtr second = getLink(chain.first - FIRST_EVENT_OFFSET + LINK_NEXT_OFFSET) + FIRST_EVENT_OFFSET;
    const FarPtr n = nextChunkStart(chain.first);
    if (c.sentinel) {
      EXPECT_EQ(n, endSentinel()) << c.name;
      EXPECT_EQ(getKind(n), END) << c.name;
    } else {
      EXPECT_EQ(n, second) << c.name;
    }
    EXPECT_EQ(nextChunkStart(second), second - FIRST_EVENT_OFFSET + LINK_NEXT_OFFSET) << c.name << ": last chunk";
    // The search still finds the right event behind the sentinel.
    EXPECT_EQ(getTime(seekTime(chain.first, 55)), 60u) << c.name;
    EXPECT_EQ(getTime(seekTimeAtOrBefore(chain.first, 55)), 50u) << c.name;
  }
}

// Three shapes: END alone in slot 1, END in the first slot of a second chunk, where the last event
// has to be found across the link, and END in slot 7 of a third chunk behind 64 + 6 events.
TEST_F(ChainWalkTest, ChunkStartTrackEndAndLastBeforeEnd) {
  const BuiltChain empty = buildChain({});
  EXPECT_EQ(trackEnd(empty.first), empty.first);
  EXPECT_EQ(lastBeforeEnd(empty.first), empty.first) << "empty chain: the END itself";
  EXPECT_EQ(chunkStart(empty.first), empty.first);

  const BuiltChain exact = buildChain(controllers(32, 0, 1));  // END in slot 1 of chunk 2
  ASSERT_EQ(exact.chunks, 2);
  const FarPtr c2 = exact.lastChunk;
  EXPECT_EQ(trackEnd(exact.first + 5 * SLOT_SIZE), c2 + FIRST_EVENT_OFFSET);
  EXPECT_EQ(lastBeforeEnd(exact.first), exact.first - FIRST_EVENT_OFFSET + LAST_DATA_SLOT_OFFSET);
  EXPECT_EQ(chunkStart(c2 + FIRST_EVENT_OFFSET), c2 + FIRST_EVENT_OFFSET);

  const BuiltChain three = buildChain(controllers(70, 0, 1));
  const FarPtr c3 = three.lastChunk;
  EXPECT_EQ(trackEnd(three.first), c3 + FIRST_EVENT_OFFSET + 6 * SLOT_SIZE);
  EXPECT_EQ(trackEnd(c3 + 3 * SLOT_SIZE), trackEnd(three.first)) << "from inside the last chunk";
  EXPECT_EQ(lastBeforeEnd(three.first), c3 + FIRST_EVENT_OFFSET + 5 * SLOT_SIZE);
  EXPECT_EQ(chunkStart(c3 + LAST_DATA_SLOT_OFFSET), c3 + FIRST_EVENT_OFFSET);
  EXPECT_EQ(chunkStart(c3), c3 + FIRST_EVENT_OFFSET) << "from the LINK_PREV slot";
}

TEST_F(ChainWalkTest, SeekTimeFindsTheFirstEventAtOrAfterAndTheLastAtOrBefore) {
  // Equal times, a text event whose data fills chunk 2's first slots, and several chunks.
  std::vector<ChainEvent> events;
  // Three events share each time, from 3072 to 3456. The note-ons below come in pairs, the first
  // pair at the time of the text, so a search has to choose the right one among equals.
  for (int i = 0; i < 25; ++i) events.push_back(controller(3072 + (i / 3) * 48, 0, 1, i));
  events.push_back(text(3600, "a text that spans a chunk link"));
  for (int i = 0; i < 60; ++i) events.push_back(noteOn(3600 + (i / 2) * 24, 1, 40 + i, 80));
  const BuiltChain chain = buildChain(events);
  const std::vector<FarPtr> places = eventPlaces(chain);
  const FarPtr end = trackEnd(chain.first);

  std::vector<FarPtr> chunkFirsts;
  for (FarPtr c = chain.first - FIRST_EVENT_OFFSET; c != 0; c = getLink(c + LINK_NEXT_OFFSET)) chunkFirsts.push_back(c + FIRST_EVENT_OFFSET);
  ASSERT_GE(chunkFirsts.size(), 3u);
  // Times before, at and just behind the first event, and one beyond the last, for which only END
  // is at or after.
  std::vector<std::uint32_t> probes = {0, 3071, 3072, 3073, 0xFF000};
  for (FarPtr p : places) {
    probes.push_back(getTime(p) - 1);
    probes.push_back(getTime(p));
    probes.push_back(getTime(p) + 1);
  }
  for (std::uint32_t t : probes) {
    // The expected places come from a plain scan of the list. Among equal times the first loop
    // stops at the first and the second keeps the last: for t = 3072 these are events 0 and 2. If
    // everything lies after t, the answer at or before is still the first event.
    FarPtr atOrAfter = end;
    for (FarPtr p : places)
      if (getTime(p) >= t) {
        atOrAfter = p;
        break;
      }
    FarPtr atOrBefore = places.front();
    for (FarPtr p : places)
      if (getTime(p) <= t) atOrBefore = p;
    EXPECT_EQ(seekTime(chain.first, t), atOrAfter) << "t = " << t;
    EXPECT_EQ(seekTimeAtOrBefore(chain.first, t), atOrBefore) << "t = " << t;
    // The same from every chunk as a remembered place: back to a chunk begun before t (past the
    // one that begins inside the text), then on.
    for (std::size_t c = 0; c < chunkFirsts.size(); ++c) {
      const FarPtr before = chunkStartBefore(chunkFirsts[c], t);
      // Strictly before t: a chunk that begins exactly at t may follow events of the same time at
      // the end of the chunk in front, and a walk from it would miss them. A result of 0 means no
      // such chunk, and the walk starts at the head of the chain.
      if (before != 0) EXPECT_LT(getTime(before), t) << "t = " << t << ", from chunk " << c;
      EXPECT_EQ(walkToTime(skipChunksBefore(before != 0 ? before : chain.first, t), t), atOrAfter)
          << "t = " << t << ", from chunk " << c;
    }
  }
  // Without events both searches give the place of END.
  const BuiltChain empty = buildChain({});
  EXPECT_EQ(seekTime(empty.first, 5), empty.first);
  EXPECT_EQ(seekTimeAtOrBefore(empty.first, 5), empty.first);
}

// Channels 0, 3 and 15 check that the low half of the kind does not matter. The tempo event
// carries 0x90 as its value, which must not be taken for the kind of a note-on.
TEST_F(ChainWalkTest, NoteKindsAndVelocityZero) {
  struct Case {
    ChainEvent e;
    bool on, off;
  } cases[] = {
      {noteOn(0, 3, 60, 1), true, false},      {noteOn(0, 15, 60, 0), false, true},
      {noteOff(0, 0, 60, 0), false, true},     {noteOff(0, 15, 60, 127), false, true},
      {controller(0, 0, 64, 127), false, false}, {tempoEvent(0, 0x90), false, false},
  };
  // Only lends memory: each case is written into the slot behind END, which is enough because the
  // checks look at a single slot.
  const BuiltChain chain = buildChain({});
  for (const Case& c : cases) {
    const EventSlot s = toSlots(c.e)[0];
    std::copy(s.bytes, s.bytes + SLOT_SIZE, farToHost(chain.first + SLOT_SIZE));
    EXPECT_EQ(isNoteOn(chain.first + SLOT_SIZE), c.on) << c.e;
    EXPECT_EQ(isNoteOff(chain.first + SLOT_SIZE), c.off) << c.e;
  }
}

// open counts the notes still sounding: the note searched from makes it 1, another note-on of the
// same pitch and channel adds one, and a matching note-off takes one away. The search stops at 0.
// With note-ons at 0 and 5, the note-off at 10 lowers it from 2 to 1 and the one at 20 closes the
// first note. If END comes first, END is returned and open tells how many are missing.
TEST_F(ChainWalkTest, FindNoteOffPairsNestedNotesLastInFirstOut) {
  struct Case {
    const char* name;
    std::vector<ChainEvent> events;  // the note-on searched from is the first
    int expectedTime;                // time of the closing event, -1 = END
    int expectedOpen;
  } cases[] = {
      {"plain pair", {noteOn(0, 0, 60, 90), noteOff(10, 0, 60)}, 10, 0},
      {"second note-on of the same pitch nests",
       {noteOn(0, 0, 60, 90), noteOn(5, 0, 60, 90), noteOff(10, 0, 60), noteOff(20, 0, 60)}, 20, 0},
      {"velocity 0 closes", {noteOn(0, 2, 60, 90), noteOn(7, 2, 60, 0)}, 7, 0},
      {"other channel and pitch are ignored",
       {noteOn(0, 0, 60, 90), noteOff(3, 1, 60), noteOff(4, 0, 61), noteOn(5, 1, 60, 0), noteOff(9, 0, 60)}, 9, 0},
      {"missing note-off", {noteOn(0, 0, 60, 90), controller(5, 0, 7, 1)}, -1, 1},
      {"two note-ons, one note-off", {noteOn(0, 0, 60, 90), noteOn(1, 0, 60, 90), noteOff(2, 0, 60)}, -1, 1},
      {"behind a system exclusive across a link",
       {noteOn(0, 0, 60, 90), sysex(1, bytes(250, 1)), noteOff(3, 0, 60)}, 3, 0},
  };
  for (const Case& c : cases) {
    const BuiltChain chain = buildChain(c.events);
    int open = -1;
    const FarPtr off = findNoteOff(chain.first, open);
    EXPECT_EQ(open, c.expectedOpen) << c.name;
    if (c.expectedTime < 0) {
      EXPECT_EQ(off, trackEnd(chain.first)) << c.name;
    } else {
      EXPECT_TRUE(isNoteOff(off)) << c.name;
      EXPECT_EQ(getTime(off), static_cast<std::uint32_t>(c.expectedTime)) << c.name;
    }
  }
}
