// Locate in pattern and song mode, the cycle restart values, re-locating one track, and the start
// position of the current song position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/track_merge.h"
#include "tests/model/song_fixture.h"
#include "tests/support/test_song.h"

namespace {

class LocateTest : public SongFixture {
 protected:
  // The song is set up before the server starts, and TearDown goes the other way round, so the
  // server is gone before the song is taken down. The chase function is reset as well, to keep one
  // test's recorder from being called in the next.
  void SetUp() override {
    SongFixture::SetUp();
    server = std::make_unique<RequestServer>();
  }
  void TearDown() override {
    server.reset();
    setChaseFunction(nullptr);
    SongFixture::TearDown();
  }
  // Held by pointer so that a test can replace it and begin a new count of served requests.
  std::unique_ptr<RequestServer> server;
};

// Events every 50 ticks from the lead-in to well past the first entries.
std::vector<ChainEvent> denseTrack(int note) {
  std::vector<ChainEvent> events;
  // Events fall on 25, 75, 125 and so on up to 39975. Positions beyond the last one, such as
  // 0xFF000, leave the cursor on the END.
  for (std::uint32_t t = 25; t < 40000; t += 50) events.push_back(noteOn(t, 0, note, 100));
  return events;
}

// The cursor is the first event at or after `position`: nothing before it is at or after it.
::testing::AssertionResult cursorIsFirstAtOrAfter(FarPtr cursor, Tick position) {
  // An END is accepted whatever its time, since a position may lie behind the last event.
  if (!isChainEnd(cursor) && static_cast<Tick>(getTime(cursor)) < position)
    return ::testing::AssertionFailure() << "cursor at " << getTime(cursor) << " before " << position;
  // The check on the cursor alone would accept any later event; looking at the one before it pins
  // down a single answer. For position 4072 the cursor must be at 4075, because the event before
  // it is at 4025. LINK_PREV means that the cursor is on the chain's first event.
  const FarPtr before = prevEvent(cursor);
  if (getKind(before) != LINK_PREV && static_cast<Tick>(getTime(before)) >= position)
    return ::testing::AssertionFailure() << "an event at " << getTime(before) << " precedes the cursor";
  return ::testing::AssertionSuccess();
}

// Tracks 0-2 of `pattern`: plain, delayed by 10, and looping over its first bar.
void installLayerTracks(int pattern) {
  installTrack(pattern, 0, denseTrack(60));
  installTrack(pattern, 1, denseTrack(61));
  // A positive delay makes the track read behind its layer: at layer position 4072 it stands at
  // 4062.
  trackRecord(pattern, 1).delay = 10;
  installTrack(pattern, 2, denseTrack(62));
  // The loop covers ticks 3072 to 3839, 768 in all. Position 4072 is 1000 ticks past the loop
  // start, and 1000 - 768 = 232, so the track stands at 3072 + 232.
  trackRecord(pattern, 2).loopEnd = 3072 + 767;
}

TEST_F(LocateTest, PatternModePositionsEveryTrackOfTheCurrentPattern) {
  EngineState& s = engineState();
  installLayerTracks(2);
  installTrack(2, 3, denseTrack(63));
  trackRecord(2, 3).delay = -20;
  installTrack(3, 0, denseTrack(64));  // another pattern: left alone
  const FarPtr otherCursor = trackRecord(3, 0).playEvent;
  s.currentPattern = 2;
  s.songPosition = 5;
  // An arbitrary marker that shows whether locate writes to the parallel layer.
  s.trackPosParallel[0] = 777;

  struct Row {
    // The rows also cover the limits: -100 is raised to 0 and 0xFFFFF is lowered to 0xFF000. At
    // position 0 the track delayed by 10 stays at 0 rather than going to -10, while the one with
    // delay -20 stands at 20.
    Tick position, located;
    Tick t0, t1, t2, t3;  // track positions afterwards
  } rows[] = {
      {3072 + 1000, 4072, 4072, 4062, 3072 + 232, 4092},
      {0, 0, 0, 0, 0, 20},
      {-100, 0, 0, 0, 0, 20},
      {3072, 3072, 3072, 3062, 3072, 3092},
      {0xFFFFF, 0xFF000, 0xFF000, 0xFF000 - 10, 3072, 0xFF000 + 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "locate " << r.position);
    s.stopped = 0;  // playing
    locate(r.position);
    EXPECT_EQ(+s.stopped, 0);  // resumed
    EXPECT_EQ(+s.tickPos, r.located);
    EXPECT_EQ(+s.tickTarget, r.located);
    // The fine position is the tick shifted left by 12 bits. The cast to unsigned comes first
    // because 0xFF000 << 12 does not fit a signed 32-bit value.
    EXPECT_EQ(+s.subTickPos, static_cast<std::uint32_t>(r.located) << 12);
    // Track 4 has no data, so it takes the layer position unchanged, and its cursor is not
    // checked.
    const Tick expected[] = {r.t0, r.t1, r.t2, r.t3, r.located};
    for (int t = 0; t < 5; ++t) {
      EXPECT_EQ(+s.trackPosMain[t], expected[t]) << "track " << t;
      if (t < 4) {
        EXPECT_TRUE(cursorIsFirstAtOrAfter(trackRecord(2, t).playEvent, expected[t])) << "track " << t;
      }
    }
    EXPECT_EQ(+s.songPosition, 5);
    EXPECT_EQ(+s.curEntry, entryAt(5));
    EXPECT_EQ(+entryRecord(5).pattern, trackAt(2, 0));  // the entry carries the current pattern
    EXPECT_EQ(+s.entryPattern, 2);
    EXPECT_EQ(+s.curPatternShown, 2);
  }
  EXPECT_EQ(+trackRecord(3, 0).playEvent, otherCursor);
  EXPECT_EQ(+s.trackPosParallel[0], 777);  // no parallel layer in pattern mode
  // At least one notes-off request for each of the five rows.
  EXPECT_GE(server->notesOffServed(), 5);
  EXPECT_EQ(server->notesOffWhileRunning(), 0);
}

TEST_F(LocateTest, SongModeFollowsTheArrangementWithLeadInsAndTheParallelLayer) {
  EngineState& s = engineState();
  for (int p : {0, 1, 2}) installLayerTracks(p);
  installTrack(16, 0, denseTrack(70));
  trackRecord(16, 0).delay = -5;
  // An entry may begin early by its preStart. Entry 1 starts at tick 9216, so with 96 ticks of
  // lead-in it takes over from 9216 - 95 on, while 9216 - 96 still belongs to entry 0.
  entryRecord(1).preStart = 96;
  entryRecord(2).preStart = 192;
  // Points entry 7 at the wrong pattern on purpose; the last check of the test expects locate to
  // have put it back to pattern 7.
  entryRecord(7).pattern = 0;  // locate points every entry at its pattern again
  s.songMode = 1;

  struct Row {
    Tick position;
    int entry, pattern;
    // An entry's start corresponds to tick 3072 of its pattern, so the value is position - entry
    // start + 3072. For 15360 - 192 in entry 1 that is 15168 - 9216 + 3072 = 9024.
    Tick inPattern;  // the main layer's position
    // Folding applies only from the loop start on: in a lead-in, as at 3072 - 95, the track keeps
    // the layer's position. At 9024 it is 5952 ticks past the loop start, seven full loops of 768
    // and 576 more.
    Tick looped;     // track 2's position, folded into its one-bar loop
  } rows[] = {
      {0, 0, 0, 0, 0},
      {3072, 0, 0, 3072, 3072},
      {9216 - 96, 0, 0, 9216 - 96, 3072 + 672},  // exactly the lead-in's length before the end: not yet
      {9216 - 95, 1, 1, 3072 - 95, 3072 - 95},   // entry 1's lead-in has begun
      {9216 - 10, 1, 1, 3072 - 10, 3072 - 10},
      {9216, 1, 1, 3072, 3072},
      {15360 - 192, 1, 1, 9024, 3072 + 576},
      {15360 - 191, 2, 2, 3072 - 191, 3072 - 191},
      {0xFF000, 31, 0, 0xFF000 - 193536 + 3072, 3072},  // past entry 30: the end entry
      {0xFFFFF, 31, 0, 0xFF000 - 193536 + 3072, 3072},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "locate " << r.position);
    locate(r.position);
    const Tick a = std::min<Tick>(r.position, 0xFF000);
    const int pattern = r.pattern;
    EXPECT_EQ(+s.songPosition, r.entry);
    EXPECT_EQ(+s.curEntry, entryAt(r.entry));
    EXPECT_EQ(+entryRecord(r.entry).pattern, trackAt(pattern, 0));
    EXPECT_EQ(+s.entryPattern, pattern);
    EXPECT_EQ(+s.curPatternShown, pattern);
    {
      const Tick expected[] = {r.inPattern, std::max<Tick>(r.inPattern - 10, 0), r.looped};
      for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(+s.trackPosMain[t], expected[t]) << "track " << t;
        EXPECT_TRUE(cursorIsFirstAtOrAfter(trackRecord(pattern, t).playEvent, expected[t])) << "track " << t;
      }
    }
    // The parallel layer follows the song position itself, not the position within an entry. Its
    // track 0 has delay -5 and so stands 5 ticks ahead, even when the position has been lowered to
    // 0xFF000.
    EXPECT_EQ(+s.trackPosParallel[0], a + 5);
    EXPECT_TRUE(cursorIsFirstAtOrAfter(trackRecord(16, 0).playEvent, a + 5));
    EXPECT_EQ(+s.trackPosParallel[1], a);  // no data: the layer position itself
  }
  EXPECT_EQ(+entryRecord(7).pattern, trackAt(7, 0));
}

TEST_F(LocateTest, SignatureAndTempoStateFollowThePosition) {
  EngineState& s = engineState();
  struct Row {
    std::vector<SignatureChange> map;
    Tick position;
    // Worked for position 4000 in 3/4: 928 ticks past 3072 is one bar of 576 and 352 more, which
    // is one beat of 192 and 160 ticks, so beat index 1 and tick 160. In 7/8 a beat has 96 ticks,
    // and 288 + 5 ticks give index 3 and tick 5.
    int beatTicks, beatsPerBar, beatIndex, tickInBeat;
    std::uint32_t nextChange;  // 0: END
  } rows[] = {
      {{{3072, 4, 4}}, 100, 192, 4, 0, 100, 0},   // in the lead-in, between beats
      {{{3072, 4, 4}}, 3000, 192, 4, 3, 120, 0},
      {{{3072, 4, 4}}, 3072 + 1536 + 576 + 10, 192, 4, 3, 10, 0},
      {{{3072, 3, 4}, {4800, 7, 8}}, 4000, 192, 3, 1, 160, 4800},
      {{{3072, 3, 4}, {4800, 7, 8}}, 4800 + 288 + 5, 96, 7, 3, 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "locate " << r.position);
    setSignatureMap(r.map);
    locate(r.position);
    EXPECT_EQ(+s.beatTicks, r.beatTicks);
    EXPECT_EQ(+s.beatsPerBar, r.beatsPerBar);
    EXPECT_EQ(+s.beatIndex, r.beatIndex);
    EXPECT_EQ(+s.tickInBeat, r.tickInBeat);
    if (r.nextChange)
      EXPECT_EQ(getTime(s.signatureInForce.cursor), r.nextChange);
    else
      EXPECT_EQ(getKind(s.signatureInForce.cursor), END);
  }

  // A marker value: locate must not recompute the step while the tempo track is off.
  s.tickStep = 1234;
  locate(5000);  // the tempo track is off: the fixed tempo's step stays
  EXPECT_EQ(+s.tickStep, 1234u);
  setTempoMap({{0, 120}, {6000, 200}});
  // Tick 7000 lies past the last tempo change, so the cursor is on the END and 200 is in force.
  // Going back to 5000 must return to 120 with the change at 6000 ahead again. The step grows with
  // the tempo: 5242 / 200 and 3145 / 120 are both about 26.2.
  locate(7000);
  EXPECT_EQ(getKind(s.tempoTrack.cursor), END);
  EXPECT_EQ(+s.trackTempo, 200);
  EXPECT_EQ(+s.tickStep, 5242u);
  locate(5000);
  EXPECT_EQ(getTime(s.tempoTrack.cursor), 6000u);
  EXPECT_EQ(+s.trackTempo, 120);
  EXPECT_EQ(+s.tickStep, 3145u);
}

// The -1 defaults cannot be mistaken for real results, since 0 is a valid entry, pattern and stop
// state.
struct ChaseCall {
  int calls = 0;
  Tick position = -1;
  int entry = -1, pattern = -1;
  int stoppedDuring = -1;
};
// At file scope because recordChase is a plain function and has no other place to leave what it
// received.
ChaseCall chaseCall;

void recordChase(Tick position, int entry, int pattern) {
  ++chaseCall.calls;
  chaseCall.position = position;
  chaseCall.entry = entry;
  chaseCall.pattern = pattern;
  chaseCall.stoppedDuring = engineState().stopped;
}

TEST_F(LocateTest, ChaseIsComputedAndRequestedOnlyWithThePreference) {
  EngineState& s = engineState();
  chaseCall = {};
  setChaseFunction(recordChase);
  s.songMode = 1;
  locate(9300);
  EXPECT_EQ(chaseCall.calls, 0);
  EXPECT_EQ(+s.chaseRequest, 0);

  preferences().chaseEvents = true;
  // Set to running so that stoppedDuring == 1 can only come from the pause that locate makes
  // itself.
  s.stopped = 0;
  locate(9300);
  EXPECT_EQ(chaseCall.calls, 1);
  EXPECT_EQ(chaseCall.position, 9300);
  EXPECT_EQ(chaseCall.entry, 1);
  EXPECT_EQ(chaseCall.pattern, 1);
  EXPECT_EQ(chaseCall.stoppedDuring, 1);
  EXPECT_EQ(+s.chaseRequest, 1);
}

TEST_F(LocateTest, TheStartsLocateAsksForNotesOffOnlyOnceTheEngineHasRunFromOutside) {
  EngineState& s = engineState();
  installLayerTracks(0);
  locate(9000);
  // Notes where an ordinary locate puts the cursor, as the reference for locateAtStart below.
  const FarPtr cursorAt4000 = [&] {
    locate(4000);
    return trackRecord(0, 0).playEvent;
  }();
  const struct {
    const char* engine;
    std::uint8_t started, continued;
    bool notesOff;
  } rows[] = {{"freshly initialised", 0, 0, false},
              {"started by a MIDI start from outside", 1, 0, true},
              {"started by a MIDI continue from outside", 0, 1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.engine);
    // Moves away from 4000 first; otherwise the position and cursor checks would hold even if
    // locateAtStart did nothing. The new server that follows keeps this locate's requests out of
    // the count.
    locate(9000);
    server = std::make_unique<RequestServer>();  // counting from here
    s.extStarted = row.started;
    s.extContinued = row.continued;
    locateAtStart(4000);
    // The count has to be read before the next line replaces the server that holds it.
    const int served = server->notesOffServed();
    server = std::make_unique<RequestServer>();
    EXPECT_EQ(served > 0, row.notesOff) << served << " notes-off requests served";
    EXPECT_EQ(sharedLoad(&s.tickPos), 4000);
    EXPECT_EQ(+trackRecord(0, 0).playEvent, cursorAt4000) << "located as any locate does";
    EXPECT_EQ(+s.reqAllNotesOff, 0);
    s.extStarted = s.extContinued = 0;
  }
}

TEST_F(LocateTest, RecordingPausesForTheLocateAndComesBack) {
  EngineState& s = engineState();
  s.recordingActive = 1;
  s.stopped = 0;
  locate(4000);
  EXPECT_EQ(+s.recordingActive, 1);
  // The recording flag must already be down when the notes-off request is served, although it
  // reads 1 again once locate has returned.
  EXPECT_EQ(server->notesOffWhileRecording(), 0);
  EXPECT_GE(server->notesOffServed(), 1);
}

TEST_F(LocateTest, CycleRestartValuesAreTakenAtTheLeftLocator) {
  EngineState& s = engineState();
  for (int p : {0, 1}) installLayerTracks(p);
  installTrack(16, 0, denseTrack(70));
  setSignatureMap({{3072, 3, 4}, {9216, 4, 4}});
  setTempoMap({{0, 120}, {9000, 90}});
  s.songMode = 1;
  s.cycle = 1;
  // The left locator is in entry 1 while the locate below goes to entry 0, so values taken from
  // the wrong one of the two would show. Tick 10216 is 4072 in pattern 1, which gives 4072, 4062
  // and 3072 + 232 for the three tracks.
  s.leftLocator = 9216 + 1000;  // in entry 1, pattern 1
  s.rightLocator = 20000;
  locate(4000);

  EXPECT_EQ(+s.tickPos, 4000);  // the clock is where locate put it
  EXPECT_EQ(+s.cycleEntry, entryAt(1));
  const Tick expected[] = {4072, 4062, 3072 + 232};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(+s.restartPosMain[t], expected[t]) << t;
    EXPECT_TRUE(cursorIsFirstAtOrAfter(s.restartEventMain[t], expected[t])) << t;
  }
  // The parallel layer restarts at the song position of the locator, without conversion to a
  // pattern position.
  EXPECT_EQ(+s.restartPosParallel[0], 10216);
  EXPECT_TRUE(cursorIsFirstAtOrAfter(s.restartEventParallel[0], 10216));
  EXPECT_EQ(getKind(s.tempoTrack.restartCursor), END);
  EXPECT_EQ(+s.tempoTrack.restartTempo, 90);
  EXPECT_EQ(getKind(s.signatureInForce.restartCursor), END);
  EXPECT_EQ(+s.signatureInForce.restartBeatLength, 192);
  EXPECT_EQ(+s.signatureInForce.restartBeatsPerBar, 4);
  EXPECT_EQ(+s.signatureInForce.restartBeatIndex, 1);  // 1000 ticks into 4/4: beat 2, tick 40
  EXPECT_EQ(+s.signatureInForce.restartTickInBeat, 40);
}

TEST_F(LocateTest, RelocateTrackReseeksOneTrackAndItsRestartValues) {
  EngineState& s = engineState();
  installLayerTracks(1);
  installTrack(16, 3, denseTrack(70));
  s.songMode = 1;
  s.cycle = 1;
  s.leftLocator = 9216 + 500;  // in entry 1 as well
  locate(9216 + 2000);

  // An edit rebuilt track 0 of the playing pattern with a delay.
  installTrack(1, 0, {noteOn(3072 + 400, 0, 59, 90), noteOn(3072 + 1990, 0, 60, 90),
                      noteOn(3072 + 1994, 0, 61, 90), noteOn(8000, 0, 62, 90)});
  // With this delay the playing position is 5072 - 7 = 5065, so the cursor passes the event at
  // 5062 and stops at 5066, note 61. The restart position is 3572 - 7 = 3565, and the first event
  // from there on is the one at 5062, note 60.
  trackRecord(1, 0).delay = 7;
  relocateTrack(0, LAYER_MAIN);
  EXPECT_EQ(+s.trackPosMain[0], 3072 + 2000 - 7);
  EXPECT_EQ(getData1(trackRecord(1, 0).playEvent), 61);
  EXPECT_EQ(+s.restartPosMain[0], 3072 + 500 - 7);
  EXPECT_EQ(getData1(s.restartEventMain[0]), 60);

  // A negative delay adds to both positions: 11216 becomes 11219, and the restart at 9716 becomes
  // 9719.
  trackRecord(16, 3).delay = -3;
  relocateTrack(3, LAYER_PARALLEL);
  EXPECT_EQ(+s.trackPosParallel[3], 9216 + 2000 + 3);
  EXPECT_TRUE(cursorIsFirstAtOrAfter(trackRecord(16, 3).playEvent, 9216 + 2003));
  EXPECT_EQ(+s.restartPosParallel[3], 9216 + 500 + 3);

  // The cycle restarts in entry 0 (pattern 0): pattern 1's restart values are not its to change.
  s.leftLocator = 5000;
  // A marker that must survive the next call, while the playing position is still worked out anew.
  s.restartPosMain[0] = -1;
  relocateTrack(0, LAYER_MAIN);
  EXPECT_EQ(+s.restartPosMain[0], -1);
  EXPECT_EQ(+s.trackPosMain[0], 3072 + 2000 - 7);
}

TEST_F(LocateTest, AMergeReLocatesTheDestinationWhereTheEnginePlaysIt) {
  EngineState& s = engineState();
  s.songMode = 1;
  locate(9216 + 2000);  // entry 1: pattern 1 at 5072, the parallel layer at 11216
  struct Row {
    // In this arrangement pattern 1 is playing in the main layer, 16 is the parallel layer and 4
    // is in neither, so the three rows cover each outcome.
    int dstPattern;
    bool mainLayer, parallelLayer;
  } rows[] = {{1, true, false}, {16, false, true}, {4, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "into pattern " << r.dstPattern);
    installTrack(5, 0, denseTrack(60));
    installTrack(r.dstPattern, 3, denseTrack(61));
    // Both positions are set to -1 so that the layer the merge must leave alone can be told from
    // the one it re-locates.
    s.trackPosMain[3] = -1;
    s.trackPosParallel[3] = -1;
    ASSERT_EQ(mergeTrackInto(5, 0, r.dstPattern, 3, false), 1);
    const FarPtr cursor = trackRecord(r.dstPattern, 3).playEvent;
    if (r.mainLayer) {
      EXPECT_EQ(+s.trackPosMain[3], 5072);
      EXPECT_TRUE(cursorIsFirstAtOrAfter(cursor, 5072));
    } else {
      EXPECT_EQ(+s.trackPosMain[3], -1);
    }
    if (r.parallelLayer) {
      EXPECT_EQ(+s.trackPosParallel[3], 11216);
      EXPECT_TRUE(cursorIsFirstAtOrAfter(cursor, 11216));
    } else {
      EXPECT_EQ(+s.trackPosParallel[3], -1);
    }
    if (!r.mainLayer && !r.parallelLayer) {
      EXPECT_EQ(cursor, +trackRecord(r.dstPattern, 3).firstEvent);  // the new chain's start
    }
  }
}

TEST_F(LocateTest, PlayingPatternIsThePatternOfTheEntryPlaying) {
  EngineState& s = engineState();
  s.currentPattern = 5;
  locate(3072);
  EXPECT_EQ(playingPattern(), 5);
  s.songMode = 1;
  // Entry 2 starts at 9216 + 6144 = 15360, so this is ten ticks into it.
  locate(9216 + 6144 + 10);
  EXPECT_EQ(playingPattern(), 2);
}

TEST_F(LocateTest, StartPositionOfTheCurrentSongPosition) {
  EngineState& s = engineState();
  struct Row {
    bool songMode, cycle, forPlay;
    // In song mode the start moves ahead of the entry by preStart rounded up to whole bars. With
    // 4/4 bars of 768 ticks, 100 and 768 both give one bar and 769 gives two, 1536 ticks. With 3/4
    // bars of 576 ticks, 100 gives 576. In pattern mode preStart plays no part.
    int songPosition, preStart;
    std::vector<SignatureChange> map;
    Tick start;
  } rows[] = {
      {false, false, true, 4, 500, {{3072, 4, 4}}, 3072},
      {false, true, true, 4, 0, {{3072, 4, 4}}, 7000},   // Play with cycle: the left locator
      {false, true, false, 4, 0, {{3072, 4, 4}}, 3072},  // Stop does not go there
      {true, false, true, 0, 0, {{3072, 4, 4}}, 3072},
      {true, false, true, 2, 100, {{3072, 4, 4}}, 15360 - 768},
      {true, false, true, 2, 768, {{3072, 4, 4}}, 15360 - 768},
      {true, false, true, 2, 769, {{3072, 4, 4}}, 15360 - 1536},
      {true, false, true, 2, 100, {{3072, 3, 4}}, 15360 - 576},
      {true, false, true, 2, 100, {{3072, 3, 4}, {15360, 4, 4}}, 15360 - 576},  // the bar before the entry
      {true, false, true, 0, 3072, {{3072, 3, 4}}, 0},  // six bars of 3/4 would lie before tick 0
  };
  for (const Row& r : rows) {
    setSignatureMap(r.map);
    s.songMode = r.songMode;
    s.cycle = r.cycle;
    // Set for every row, so the rows without cycle also show that the locator is then ignored.
    s.leftLocator = 7000;
    s.songPosition = static_cast<std::uint8_t>(r.songPosition);
    entryRecord(r.songPosition).preStart = static_cast<std::int16_t>(r.preStart);
    EXPECT_EQ(startPosition(r.forPlay), r.start) << "entry " << r.songPosition << " preStart " << r.preStart;
  }
}

}  // namespace
