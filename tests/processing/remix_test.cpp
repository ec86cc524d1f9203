// Remix by note number and by channel: the targets among the empty tracks, their names and
// channels, what the source keeps, the messages, the memory rule and the tracks running out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "processing/remix.h"
#include "tests/processing/processing_fixture.h"

namespace {

constexpr Tick T = SONG_START;
const char* const BY_NOTE = "Remix by note numbers to tracks?";
const char* const BY_CHANNEL = "Remix by midichannels to new tracks?";

using Remix = ProcessingFixture;

// The copy takes 11 bytes whatever the text is, so a name has to be padded with spaces to ten
// characters; the terminating zero is the eleventh byte.
void nameTrack(int t, const char* text) { std::memcpy(trackRecord(0, t).name, text, 11); }

// The pitches first appear in the order 36, 42, 38, but the test expects the tracks in the order
// 36, 38, 42, so handing out tracks by first appearance would fail. Pitch 36 sounds twice, which
// shows that a later note joins the track its pitch already has.
std::vector<ChainEvent> drums() {
  return {noteOn(T, 9, 36, 100), noteOn(T, 9, 42, 80), noteOff(T + 10, 9, 36), noteOff(T + 10, 9, 42),
          noteOn(T + 96, 9, 38, 90), noteOff(T + 106, 9, 38), noteOn(T + 192, 9, 36, 100), noteOff(T + 202, 9, 36)};
}

// The empty tracks are 0, 2 and 4, so a target may lie before the source. A target's ten-character
// name ends in the note name, set to the right: pitch 42 gives "Drums  F#2". The eight events all
// move away, and the emptied source is what brings up the second box.
TEST_F(Remix, ByNoteFillsTheEmptyTracksInPitchOrderAndDeletesTheEmptySource) {
  installTrack(0, 1, drums());
  nameTrack(1, "Drums     ");
  installTrack(0, 3, {controller(T, 0, 7, 1)});  // holds data: never a target
  engineState().currentTrack = 1;
  windowing.expectBox(BY_NOTE, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  windowing.expectBox("Source track deleted!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  program([] { remixByNote(); });
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 9, 36, 100), noteOff(T + 10, 9, 36),
                                                   noteOn(T + 192, 9, 36, 100), noteOff(T + 202, 9, 36)}));
  EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{noteOn(T + 96, 9, 38, 90), noteOff(T + 106, 9, 38)}));
  EXPECT_EQ(events(0, 4), (std::vector<ChainEvent>{noteOn(T, 9, 42, 80), noteOff(T + 10, 9, 42)}));
  EXPECT_EQ(name(0, 0), "Drums   C2");
  EXPECT_EQ(name(0, 2), "Drums   D2");
  EXPECT_EQ(name(0, 4), "Drums  F#2");
  // The unary plus makes a plain promoted value of the field, so a failure prints a small integer
  // as a number and not as a character.
  EXPECT_EQ(+track(0, 1).hasData, 0) << "the source is released";
  EXPECT_EQ(events(0, 3), (std::vector<ChainEvent>{controller(T, 0, 7, 1)}));
  EXPECT_EQ(+engineState().currentTrack, 1);
  EXPECT_EQ(eventCondition(), EventCondition{}) << "the Delete dialog's condition is as before";
  EXPECT_TRUE(poolOk());
}

TEST_F(Remix, ByNoteKeepsControllersOnTheSourceAndReportsMissingTracks) {
  std::vector<ChainEvent> evs = drums();
  // Index 4 lies between the note-offs at T + 10 and the note-on at T + 96, so the events stay in
  // time order.
  evs.insert(evs.begin() + 4, controller(T + 50, 9, 7, 100));
  installTrack(0, 0, evs);
  // Tracks 1 to 21 are filled, which leaves 22 and 23 for three pitches: 36 and 38 get them, and
  // 42 finds none.
  for (int t = 1; t < TRACKS_PER_PATTERN - 2; ++t) installTrack(0, t, {controller(T, 0, 7, 1)});  // two empty tracks
  windowing.expectBox(BY_NOTE, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  windowing.expectBox("Not enough tracks for all\ndifferent pitches to be extracted!", BoxIcon::Exclamation,
                      BoxButtons::Ok, BoxAnswer::Ok);
  program([] { remixByNote(); });
  EXPECT_EQ(events(0, 22)[0], noteOn(T, 9, 36, 100));
  EXPECT_EQ(events(0, 23)[0], noteOn(T + 96, 9, 38, 90));
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 9, 42, 80), noteOff(T + 10, 9, 42),
                                                   controller(T + 50, 9, 7, 100)}))
      << "the pitch without a track and the controller stay";
  EXPECT_TRUE(poolOk());
}

// System exclusive and text events belong to no channel, so they stay and the source is renamed
// instead of deleted. Channels are stored from 0 but named from 1: channel 9 ends up in "Band
// 10".
TEST_F(Remix, ByChannelGivesEachChannelWithEventsATrackOfItsOwn) {
  installTrack(0, 0, {noteOn(T, 0, 60, 100), sysex(T, {1, 0xF7}), noteOn(T + 1, 9, 36, 90), programChange(T + 2, 0, 5),
                      noteOff(T + 10, 0, 60), noteOff(T + 11, 9, 36), text(T + 20, "intro")});
  nameTrack(0, "Band      ");
  installTrack(0, 1, {controller(T, 0, 7, 1)});
  windowing.expectBox(BY_CHANNEL, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  windowing.expectBox("Only special events left on source track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  program([] { remixByChannel(); });
  EXPECT_EQ(events(0, 2), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), programChange(T + 2, 0, 5),
                                                   noteOff(T + 10, 0, 60)}));
  EXPECT_EQ(events(0, 3), (std::vector<ChainEvent>{noteOn(T + 1, 9, 36, 90), noteOff(T + 11, 9, 36)}));
  EXPECT_EQ(+track(0, 2).channel, 0);
  EXPECT_EQ(+track(0, 3).channel, 9);
  EXPECT_EQ(name(0, 2), "Band     1");
  EXPECT_EQ(name(0, 3), "Band    10");
  for (int t = 4; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(+track(0, t).hasData, 0) << "channels without events take no track";
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{sysex(T, {1, 0xF7}), text(T + 20, "intro")}));
  EXPECT_EQ(name(0, 0), " Special  ");
  EXPECT_TRUE(poolOk());
}

TEST_F(Remix, ByChannelOntoAFullPatternAndTheRefusals) {
  // Channel 0 is served first and takes track 23; channel 4 then finds no track.
  installTrack(0, 0, {noteOn(T, 0, 60, 100), noteOff(T + 10, 0, 60), noteOn(T + 20, 4, 61, 100), noteOff(T + 30, 4, 61)});
  for (int t = 1; t < TRACKS_PER_PATTERN - 1; ++t) installTrack(0, t, {controller(T, 0, 7, 1)});  // one empty track
  windowing.expectBox(BY_CHANNEL, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
  windowing.expectBox("Out of tracks!\nNot all channels could be remixed!", BoxIcon::Exclamation, BoxButtons::Ok,
                      BoxAnswer::Ok);
  program([] { remixByChannel(); });
  EXPECT_EQ(events(0, 23), (std::vector<ChainEvent>{noteOn(T, 0, 60, 100), noteOff(T + 10, 0, 60)}));
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T + 20, 4, 61, 100), noteOff(T + 30, 4, 61)}))
      << "the channel left without a track stays on the source";
  EXPECT_TRUE(poolOk());

  // Taken after the first remix, as the reference for the three refusals below, none of which may
  // change a byte of the source.
  const auto before = bytesOf(0, 0);
  {
    // The source's two events fit one chunk, so this leaves 3 * 1 + 33 = 36 free chunks, which
    // still counts as too few. The refusal comes after the question has been answered with Ok.
    ChunkHold hold(3 * track(0, 0).chunkCount + 33);
    windowing.expectBox(BY_NOTE, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok);
    windowing.expectBox("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.",
                        BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    remixByNote();
  }
  windowing.expectBox(BY_CHANNEL, BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Cancel);
  remixByChannel();
  engineState().currentTrack = 5;
  // Track 5 was filled by the loop above and has to be emptied first. The message for an empty
  // track then comes without the question before it.
  releaseTestTrack(0, 5);
  windowing.expectBox("No data on this track!", BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  remixByNote();
  EXPECT_EQ(bytesOf(0, 0), before);
  EXPECT_TRUE(poolOk());
}

}  // namespace
