// Track undo: the copy and the exchange, the "!" in the copy's name, the memory check, the old
// copy's chunks given back first, multi-slot events across chunks, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/song_structure.h"
#include "tests/processing/processing_fixture.h"

namespace {

using TrackUndoTest = ProcessingFixture;

// Tests for the one-level undo of a track. The usual path is to install a track, take a copy with
// saveTrackUndo(), change or empty the live track, and call performTrackUndo(), which exchanges
// the live chain with the copy held in trackUndo(), so that a second call brings the change back.
// The tests look at the shared state behind this: undoValid tells whether a copy exists, and
// freeChunks shows what the copy cost. A message box has to be announced with expectBox() before
// the call that shows it.
void nameTrack(int pattern, int t, const char* text) {
  TrackRecord& r = trackRecord(pattern, t);
  std::memset(r.name, 0, sizeof r.name);
  // The text must fit in the name field; no terminator is copied, and the zeros written above fill
  // the rest.
  std::memcpy(r.name, text, std::strlen(text));
}

// n controllers, one a tick: a chain of n + 1 slots.
std::vector<ChainEvent> controllers(int n, Tick from = SONG_START) {
  std::vector<ChainEvent> out;
  // The value wraps after 127 to stay a valid data byte, as controllers(319) runs past it twice.
  for (int i = 0; i < n; ++i) out.push_back(controller(from + i, 0, 7, i % 128));
  return out;
}

TEST_F(TrackUndoTest, UndoTwiceGivesTheChangedTrackBackWithoutTheMark) {
  installTrack(0, 2, {noteOn(SONG_START, 0, 60, 100), controller(SONG_START + 20, 0, 7, 80), noteOff(SONG_START + 90, 0, 60)});
  // The trailing space matters: the mark takes its place, so "Bass line " comes back as "Bass
  // line!" at the same length.
  nameTrack(0, 2, "Bass line ");
  const std::vector<ChainEvent> before = events(0, 2);
  saveTrackUndo(0, 2);
  EXPECT_EQ(trackUndo().undoValid, 1);
  EXPECT_TRUE(poolOk());

  EventCondition controllersOnly;
  controllersOnly.kindIndex = KIND_CONTROL;
  controllersOnly.kindLow = 0xB0;
  controllersOnly.kindHigh = 0xBF;
  int rebuilt = 0;
  program([&] { rebuilt = filterTrack(controllersOnly, 0, MAX_TICK, 0, 2); });
  ASSERT_EQ(rebuilt, 1);
  const std::vector<ChainEvent> changed = events(0, 2);
  ASSERT_NE(changed, before);

  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 2), before);
  EXPECT_EQ(name(0, 2), "Bass line!");
  EXPECT_TRUE(poolOk());
  program([] { performTrackUndo(); });
  EXPECT_EQ(events(0, 2), changed);
  EXPECT_EQ(name(0, 2), "Bass line ");
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackUndoTest, ACopyNeedsTheTracksChunksAndThreeInReserve) {
  // 319 controllers make 320 slots, and at 32 slots a chunk that is 10 chunks. With the reserve of
  // 3 a copy needs 13 free chunks.
  installTrack(0, 0, controllers(319));
  ASSERT_EQ(+track(0, 0).chunkCount, 10);
  {
    // 12 free chunks are one short of the 13 needed. The inner block ends the hold's lifetime
    // before poolOk() is asked.
    ChunkHold hold(12);
    windowing.expectBox("Not enough memory!\nUNDO won't work!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    saveTrackUndo(0, 0);
    EXPECT_EQ(trackUndo().undoValid, 0);
    // A refused copy takes no chunks from the pool.
    EXPECT_EQ(+engineState().freeChunks, 12);
    // The 13th chunk makes the same call succeed: 10 go to the copy and exactly the reserve of 3
    // is left.
    hold.giveBack(1);
    saveTrackUndo(0, 0);
    EXPECT_EQ(trackUndo().undoValid, 1);
    EXPECT_EQ(+engineState().freeChunks, 3);
    EXPECT_EQ(+trackUndo().undoRecord.chunkCount, 10);
  }
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackUndoTest, ANewCopyGivesTheOldCopysChunksBackFirst) {
  installTrack(0, 0, controllers(127));
  installTrack(0, 1, controllers(127, SONG_START + 500));
  ASSERT_EQ(+track(0, 0).chunkCount, 4);
  ASSERT_EQ(+track(0, 1).chunkCount, 4);
  // 7 free chunks are just enough for one copy of 4 with 3 in reserve.
  ChunkHold hold(7);
  saveTrackUndo(0, 0);
  ASSERT_EQ(+engineState().freeChunks, 3);
  saveTrackUndo(0, 1);  // needs 4 + 3: only there once the first copy's 4 are back
  EXPECT_EQ(trackUndo().undoValid, 1);
  EXPECT_EQ(+trackUndo().undoTrack, 1);
  EXPECT_EQ(+engineState().freeChunks, 3);
  EXPECT_EQ(decodeChain(trackUndo().undoRecord.firstEvent), events(0, 1));
}

TEST_F(TrackUndoTest, SystemExclusiveAcrossAChunkBoundaryIsCopiedSlotForSlot) {
  // The controllers nearly fill the first chunk of 32 slots, so the 41 data bytes of the system
  // exclusive event run over into the next one.
  std::vector<ChainEvent> evs = controllers(30);
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 40; ++i) data.push_back(static_cast<std::uint8_t>(i));
  data.push_back(0xF7);
  evs.push_back(sysex(SONG_START + 40, data));
  evs.push_back(withFiller(text(SONG_START + 41, "lyric"), 1));
  evs.push_back(noteOn(SONG_START + 50, 0, 60, 1));
  installTrack(0, 5, evs);
  saveTrackUndo(0, 5);
  const TrackRecord& copy = trackUndo().undoRecord;
  const std::vector<EventSlot> copied = rawSlots(copy.firstEvent);
  const std::vector<EventSlot> live = rawSlots(track(0, 5).firstEvent);
  ASSERT_EQ(copied.size(), live.size());
  // Raw bytes are compared as well as decoded events, because a difference that decoding ignores
  // would not show in the second check.
  for (std::size_t i = 0; i < copied.size(); ++i)
    EXPECT_EQ(std::memcmp(copied[i].bytes, live[i].bytes, SLOT_SIZE), 0) << "slot " << i;
  EXPECT_EQ(decodeChain(copy.firstEvent), evs);
  EXPECT_EQ(+copy.chunkCount, +track(0, 5).chunkCount);
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackUndoTest, UndoWhilePlayingPlaysTheRestoredTrack) {
  installTrack(0, 0, {noteOn(SONG_START + 400, 0, 60, 100), noteOff(SONG_START + 500, 0, 60)});
  saveTrackUndo(0, 0);
  EventCondition notes;
  notes.kindIndex = KIND_NOTE;
  notes.kindLow = 0x90;
  notes.kindHigh = 0x9F;
  int rebuilt = 0;
  program([&] { rebuilt = filterTrack(notes, 0, MAX_TICK, 0, 0); });
  ASSERT_EQ(rebuilt, 1);
  playFrom(SONG_START);
  // Playback is under way but has not reached the note at SONG_START + 400, so the note heard
  // later must come from the chain that undo put in place.
  advance(200);
  program([] { performTrackUndo(); });
  EXPECT_EQ(+engineState().stopped, 0) << "the engine runs on";
  advance(2000);
  std::vector<Bytes> notesSent;
  // The mask lets through status bytes 0x80 to 0x9F, which are note-offs and note-ons on any
  // channel.
  for (const Bytes& b : bytes(PORT_A))
    if ((b.status & 0xE0) == 0x80) notesSent.push_back(b);
  EXPECT_EQ(notesSent, (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 64}}));
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackUndoTest, UndoOfTheTempoTrackWhilePlayingTakesTheTempoFromTheRestoredTrack) {
  EngineState& s = engineState();
  ASSERT_EQ(renewTempoTrack(), 1);  // 120 from tick 0
  s.tempoTrackOn = 1;
  saveSpecialTrackUndo(UNDO_TEMPO_TRACK);
  ASSERT_EQ(trackUndo().undoValid, 1);
  // Writes into the live chain after the copy was taken. The copy still holds 120, which shows
  // that the two do not share slots.
  setByte0(s.tempoTrack.firstEvent, 60);
  playFrom(SONG_START);
  advance(200);
  EXPECT_EQ(static_cast<int>(sharedLoad(&s.trackTempo)), 60);
  program([] { performTrackUndo(); });
  EXPECT_EQ(+engineState().stopped, 0) << "the engine runs on";
  EXPECT_EQ(static_cast<int>(sharedLoad(&s.trackTempo)), 120) << "located again on the restored chain";
  advance(200);
  EXPECT_EQ(getByte0(s.tempoTrack.firstEvent), 120);
  EXPECT_EQ(getByte0(trackUndo().undoRecord.firstEvent), 60) << "the changed chain is the copy now";
  EXPECT_TRUE(poolOk());
  // The second exchange puts the changed chain back, so the tempo in use returns to 60.
  program([] { performTrackUndo(); });
  EXPECT_EQ(static_cast<int>(sharedLoad(&s.trackTempo)), 60);
  s.tempoTrackOn = 0;
}

TEST_F(TrackUndoTest, NothingWithoutACopyAndARefusalWhileRecording) {
  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100), noteOff(SONG_START + 10, 0, 60)});
  saveTrackUndo(0, 0);
  discardTrackUndo();  // Clear Song's step
  // With the live track emptied, hasData tells whether an undo took place: it stays 0 unless a
  // copy was put back.
  releaseTestTrack(0, 0);
  program([] { performTrackUndo(); });
  EXPECT_EQ(+track(0, 0).hasData, 0) << "undo after the copy was discarded does nothing";
  EXPECT_TRUE(poolOk());

  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100), noteOff(SONG_START + 10, 0, 60)});
  saveTrackUndo(0, 0);
  releaseTestTrack(0, 0);
  sharedStore(&engineState().recording, std::int16_t{1});
  windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  performTrackUndo();
  EXPECT_EQ(+track(0, 0).hasData, 0);
  sharedStore(&engineState().recording, std::int16_t{0});
  // The refusal left the copy intact, so the same undo works once recording is over.
  program([] { performTrackUndo(); });
  EXPECT_EQ(+track(0, 0).hasData, 1);
  EXPECT_TRUE(poolOk());
}

TEST_F(TrackUndoTest, TheUndoCommandDecidesByTheViewShown) {
  EngineState& s = engineState();
  const std::vector<ChainEvent> before = {noteOn(SONG_START, 0, 60, 100), noteOff(SONG_START + 10, 0, 60)};
  installTrack(0, 2, before);
  saveTrackUndo(0, 2);
  releaseTestTrack(0, 2);

  // The copy belongs to track 2, so with track 3 current the mixer has nothing of its own to undo
  // and shows the box instead.
  s.currentTrack = 3;
  windowing.expectBox("Can\u00B4t undo! Make a new recording!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  undoCommand(UndoView::Mixer);
  EXPECT_EQ(+track(0, 2).hasData, 0) << "the mixer undoes only the current track";

  static int editorUndos;
  // The hook is a lambda without captures, so it counts in a static. The assignment resets it when
  // the test is repeated in one process, where the initialiser does not run again.
  editorUndos = 0;
  setTrackUndoHooks({nullptr, nullptr, nullptr, [] { ++editorUndos; }});
  undoCommand(UndoView::Editor);
  EXPECT_EQ(editorUndos, 1);
  EXPECT_EQ(+track(0, 2).hasData, 0) << "the editor's own undo decides";

  s.currentTrack = 2;
  program([] { undoCommand(UndoView::Mixer); });
  EXPECT_EQ(events(0, 2), before);
  // The exchange before this left the emptied track as the copy, so undoing again empties track 2.
  program([] { undoCommand(UndoView::TrackList); });
  EXPECT_EQ(+track(0, 2).hasData, 0);
  EXPECT_TRUE(poolOk());
}

}  // namespace
