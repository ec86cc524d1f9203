// Insert and Delete Measures on MIDI tracks, the tempo track and the signature track: notes
// crossing the range start, the end of the time line, a signature change inside and after the
// range, a range that is not whole bars, the song-mode offset, the tempo editor, and the
// questions and refusals of the dialog's OK.
#include <gtest/gtest.h>

#include <vector>

#include "model/song_structure.h"
#include "tests/processing/processing_fixture.h"

namespace {

// Drives Insert and Delete Measures through measuresConfirmed, the way the dialog's OK does, and
// through measuresOnSignature for the signature table. A test installs chains, queues the message
// boxes it expects together with their answers, confirms a request and decodes the chains again.
// Which tracks are touched depends on the shared measureSettings() and currentTrack as well as on
// the request, so tests for a single track set both first. BAR is a bar of 4/4; a bar of 3/4 takes
// 576 ticks.
constexpr Tick BAR = 768;
constexpr Tick WHOLE = 0xFF000;
// Bars count from one, so bar(1) is SONG_START. The sum assumes 4/4 throughout, which is why
// positions after a 3/4 bar are written as bar(9) + 576.
constexpr Tick bar(int n) { return SONG_START + (n - 1) * BAR; }
const char* const NO_UNDO = "This operation can't be undone!\nContinue?";

class Measures : public ProcessingFixture {
 protected:
  // Releases the old chain first, so a test can install into the same header repeatedly without
  // losing chunks. The cursor has to move along with firstEvent, or it could still point into the
  // released chain.
  static void installSpecial(SpecialTrack& header, const std::vector<ChainEvent>& evs) {
    releaseSpecialTrack(header);
    const BuiltChain c = buildChain(evs);
    header.firstEvent = c.first;
    header.cursor = c.first;
    header.chunkCount = static_cast<std::int16_t>(c.chunks);
  }
  static std::vector<ChainEvent> tempoEvents() { return decodeChain(engineState().tempoTrack.firstEvent); }
  static std::vector<ChainEvent> signatureEvents() { return decodeChain(engineState().signatureTrack.firstEvent); }

  // Bars 4 to 9 of a track: a note held from bar 4 into bar 6, notes in bars 5, 6 and 8.
  static std::vector<ChainEvent> song() {
    // Note 40 sounds across the start of bar 5, where the tests cut. The text sits exactly on bar
    // 6 and note 64 lies behind the range, so it shows the shift.
    return {noteOn(bar(4), 0, 40, 90), noteOn(bar(5), 0, 60, 90), noteOff(bar(5) + 100, 0, 60),
            controller(bar(5) + 200, 0, 7, 50), text(bar(6), "verse"), noteOff(bar(6) + 10, 0, 40),
            noteOn(bar(8), 0, 64, 90), noteOff(bar(8) + 50, 0, 64)};
  }

  // Expected boxes have to be queued before this call, since they are answered while it runs.
  void confirm(const MeasuresRequest& r) {
    program([&r] { measuresConfirmed(r); });
  }
};

// Tempo, signature, editor and song offset stay at their defaults; tests switch on what they need.
MeasuresRequest request(bool deleting, Tick left, Tick right) {
  MeasuresRequest r;
  r.deleting = deleting;
  r.left = left;
  r.right = right;
  return r;
}

// The span is 2 * 768 = 1536 ticks. Note 40 is held over the insert point, so it gets a new
// note-off at bar(5) - 1 and its old one in bar 6 disappears. Track 3 has no event inside bars 5
// and 6 but still shifts from bar 7 to bar 9.
TEST_F(Measures, InsertingBarsFiveAndSixMovesEverythingFromBarFiveTwoBarsLater) {
  installTrack(0, 0, song());
  installTrack(0, 3, {controller(bar(1), 0, 1, 1), noteOn(bar(7), 0, 30, 90), noteOff(bar(7) + 1, 0, 30)});
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  confirm(request(false, bar(5), bar(7)));
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{
                              noteOn(bar(4), 0, 40, 90), noteOff(bar(5) - 1, 0, 40), noteOn(bar(7), 0, 60, 90),
                              noteOff(bar(7) + 100, 0, 60), controller(bar(7) + 200, 0, 7, 50), text(bar(8), "verse"),
                              noteOn(bar(10), 0, 64, 90), noteOff(bar(10) + 50, 0, 64)}));
  EXPECT_EQ(events(0, 3), (std::vector<ChainEvent>{controller(bar(1), 0, 1, 1), noteOn(bar(9), 0, 30, 90),
                                                   noteOff(bar(9) + 1, 0, 30)}));
  EXPECT_EQ(trackUndo().undoValid, 0) << "all tracks: no undo copy";
  EXPECT_TRUE(poolOk());
}

// The range is [bar 5, bar 7). Note 40 loses its note-off inside it and ends one tick before the
// cut instead; note 64 moves from bar 8 to bar 6.
TEST_F(Measures, DeletingBarsFiveAndSixRemovesThemAndEndsTheHeldNoteBeforeTheNewBarFive) {
  installTrack(0, 0, song());
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  confirm(request(true, bar(5), bar(7)));
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(bar(4), 0, 40, 90), noteOff(bar(5) - 1, 0, 40),
                                                   noteOn(bar(6), 0, 64, 90), noteOff(bar(6) + 50, 0, 64)}));
  EXPECT_TRUE(poolOk());
}

// Shifting by 200 ticks would push the note-off from WHOLE - 100 to WHOLE + 100. The track is then
// left byte for byte as it was, instead of being moved in part.
TEST_F(Measures, InsertingPastTheLastTickMovesNothing) {
  installTrack(0, 0, {noteOn(bar(2), 0, 60, 90), noteOff(WHOLE - 100, 0, 60)});
  installSpecial(engineState().tempoTrack, {tempoEvent(0, 120), tempoEvent(bar(3), 90)});
  const auto before = bytesOf(0, 0);
  MeasuresRequest r = request(false, bar(2), bar(2) + 200);
  r.tempo = true;
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  windowing.expectBox("To many measures!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  confirm(r);
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(tempoEvents(), (std::vector<ChainEvent>{tempoEvent(0, 120), tempoEvent(bar(3) + 200, 90)}))
      << "the tempo track is still processed";
  EXPECT_TRUE(poolOk());
}

// Calls the signature step directly, so the undo question does not appear and only the time shift
// warning can.
TEST_F(Measures, SignatureEventsMoveByWholeBars) {
  struct Case {
    const char* name;
    bool deleting;
    Tick from, to;
    std::vector<ChainEvent> before, after;
    bool warning;
  };
  // Bars are measured in the signature in force. The second row spans 1152 ticks, one and a half
  // bars of 4/4, and rounds up to two, so bar 9 goes to bar 11. The third has the same 1152 ticks
  // in 3/4, exactly two bars, and needs no warning. In the last row the 6/8 stands 768 + 576 =
  // 1344 ticks after the range start and moves back by that much to bar 8, although the range is
  // 1536 ticks long.
  const Case cases[] = {
      {"delete bars 5 and 6 of 4/4: the 3/4 of bar 9 moves to bar 7", true, bar(5), bar(7),
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4)},
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(7), 3, 4)}, false},
      {"insert one and a half bars of 4/4 counts two", false, bar(5), bar(6) + BAR / 2,
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4)},
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(11), 3, 4)}, true},
      {"insert at a signature change: the change stays, later ones move by its bars", false, bar(9), bar(9) + 2 * 576,
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4), signatureEvent(bar(13), 4, 4)},
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4), signatureEvent(bar(13) + 2 * 576, 4, 4)}, false},
      {"delete across a change: a bar of 4/4 and the bar of 3/4 go, the 6/8 replaces the 3/4", true, bar(8), bar(10),
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4), signatureEvent(bar(9) + 576, 6, 8)},
       {signatureEvent(bar(1), 4, 4), signatureEvent(bar(8), 6, 8)}, false},
  };
  for (const Case& c : cases) {
    installSpecial(engineState().signatureTrack, c.before);
    if (c.warning)
      windowing.expectBox("Time Shift of Signature Events has occured!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
    program([&c] { measuresOnSignature(c.from, c.to, c.deleting); });
    EXPECT_EQ(signatureEvents(), c.after) << c.name;
    EXPECT_TRUE(poolOk()) << c.name;
  }
}

// The insert is 1152 ticks long. The note and the tempo event move by just that, from bar 5 to the
// middle of bar 6, while the signature moves by two full bars, 1536 ticks, from bar 9 to bar 11.
// The question comes before the warning.
TEST_F(Measures, NotesMoveByTheSpanWhileSignaturesMoveByBarsInOneRun) {
  installTrack(0, 0, {noteOn(bar(5), 0, 60, 90), noteOff(bar(5) + 10, 0, 60)});
  installSpecial(engineState().signatureTrack, {signatureEvent(bar(1), 4, 4), signatureEvent(bar(9), 3, 4)});
  installSpecial(engineState().tempoTrack, {tempoEvent(0, 120), tempoEvent(bar(5), 100)});
  MeasuresRequest r = request(false, bar(5), bar(6) + BAR / 2);
  r.tempo = r.signature = true;
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  windowing.expectBox("Time Shift of Signature Events has occured!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  confirm(r);
  EXPECT_EQ(events(0, 0)[0].time, static_cast<std::uint32_t>(bar(6) + BAR / 2));
  EXPECT_EQ(tempoEvents()[1].time, static_cast<std::uint32_t>(bar(6) + BAR / 2));
  EXPECT_EQ(signatureEvents()[1].time, static_cast<std::uint32_t>(bar(11)));
}

// The offset is 15360 - 3072 = 12288 and applies to the tempo track alone; the notes use the
// pattern's own range. Both ends are tested to the tick: 15359 stays, 15360 and 18431 go, and
// 18432 moves back by 3072 to 15360.
TEST_F(Measures, SongModeMovesTheTempoRangeToTheEntry) {
  // Entry 3 starts at 15360: the pattern's [3072, 6144) is the song's [15360, 18432).
  installTrack(0, 0, {noteOn(bar(1), 0, 60, 90), noteOff(bar(1) + 10, 0, 60), noteOn(bar(5), 0, 62, 90),
                      noteOff(bar(5) + 10, 0, 62)});
  installSpecial(engineState().tempoTrack, {tempoEvent(0, 120), tempoEvent(15359, 100), tempoEvent(15360, 90),
                                            tempoEvent(18431, 80), tempoEvent(18432, 70)});
  MeasuresRequest r = request(true, bar(1), bar(5));
  r.tempo = true;
  r.songOffset = 15360 - SONG_START;
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  confirm(r);
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(bar(1), 0, 62, 90), noteOff(bar(1) + 10, 0, 62)}));
  EXPECT_EQ(tempoEvents(), (std::vector<ChainEvent>{tempoEvent(0, 120), tempoEvent(15359, 100), tempoEvent(15360, 70)}));
  EXPECT_TRUE(poolOk());
}

// An empty current track would otherwise bring the "No data on this track!" refusal. With the
// tempo editor as the source that is skipped, and the note track stays untouched.
TEST_F(Measures, TheTempoEditorInsertsIntoTheTempoTrackWhateverTheCurrentTrack) {
  measureSettings().allTracks = false;
  engineState().currentTrack = 5;  // empty
  installTrack(0, 0, {noteOn(bar(3), 0, 60, 90), noteOff(bar(3) + 10, 0, 60)});
  const auto before = bytesOf(0, 0);
  installSpecial(engineState().tempoTrack, {tempoEvent(0, 120), tempoEvent(bar(3), 100)});
  MeasuresRequest r = request(false, bar(2), bar(3));
  r.editor = MeasuresEditor::Tempo;
  r.tempo = true;
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  confirm(r);
  EXPECT_EQ(tempoEvents(), (std::vector<ChainEvent>{tempoEvent(0, 120), tempoEvent(bar(4), 100)}));
  EXPECT_EQ(bytesOf(0, 0), before);
}

// No box is queued, because a change to one track can be taken back. The undo must restore the
// track's bytes exactly, not just equal events.
TEST_F(Measures, CurrentTrackOnlyKeepsAnUndoCopyAndAsksNothing) {
  measureSettings().allTracks = false;
  engineState().currentTrack = 0;
  installTrack(0, 0, song());
  installTrack(0, 1, song());
  const auto before = bytesOf(0, 0);
  confirm(request(true, bar(5), bar(7)));
  EXPECT_NE(bytesOf(0, 0), before);
  EXPECT_EQ(events(0, 1), song());
  program([] { performTrackUndo(); });
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_TRUE(poolOk());
}

// The locator order is checked after the question has been answered with Yes, while the empty
// track is refused without asking. The tempo event in bar 6 must survive all three refusals.
TEST_F(Measures, RefusalsChangeNothing) {
  installTrack(0, 0, song());
  installSpecial(engineState().tempoTrack, {tempoEvent(0, 120), tempoEvent(bar(6), 100)});
  const auto before = bytesOf(0, 0);
  MeasuresRequest r = request(true, bar(5), bar(7));
  r.tempo = true;
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  confirm(r);
  windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  windowing.expectBox("Left locator can't be\nbigger than Right locator!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  confirm(request(true, bar(7), bar(5)));
  measureSettings().allTracks = false;
  engineState().currentTrack = 4;
  windowing.expectBox("No data on this track!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
  confirm(r);
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(tempoEvents().size(), 2u);

  // The question returns although only the current track is selected, as this request includes the
  // tempo track too. Running short of memory stops the note track alone: the tempo event at bar 6
  // lies in the deleted range and goes.
  engineState().currentTrack = 0;
  {
    // Lives only in this block, so the held chunks are back before poolOk looks at the pool.
    ChunkHold hold(+track(0, 0).chunkCount + 2);
    windowing.expectBox(NO_UNDO, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
    windowing.expectBox("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.",
                        BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    confirm(r);
  }
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_EQ(tempoEvents(), (std::vector<ChainEvent>{tempoEvent(0, 120)})) << "the tempo track is still processed";
  EXPECT_TRUE(poolOk());
}

}  // namespace
