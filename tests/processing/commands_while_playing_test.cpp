// Each track command run while the engine plays the track: the engine runs on, nothing hangs,
// and every note that was sent is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "processing/measures.h"
#include "processing/mixdown.h"
#include "processing/modify_track.h"
#include "processing/note_lengths.h"
#include "processing/push_track.h"
#include "processing/remix.h"
#include "processing/track_check.h"
#include "processing/twelve_tone.h"
#include "tests/processing/processing_fixture.h"

namespace {

// The command is a plain function pointer, so the lambdas in the table cannot capture anything;
// they reach the track and the settings through global accessors. A null message means that the
// command ends without a box.
struct PlayingCase {
  const char* name;
  void (*run)();
  const char* message = nullptr;  // the warning the command ends with
};
// GoogleTest finds this overload by its name and prints the case's name with it instead of the raw
// bytes of the struct.
void PrintTo(const PlayingCase& c, std::ostream* out) { *out << c.name; }

// Commands with options set them just before they run, so no row depends on an earlier one for
// these. All rows work on pattern 0, whose track 0 is being played. The two measure rows cover
// 1068 - 300 = 768 ticks.
const PlayingCase CASES[] = {
    {"modify", [] {
       modifySettings().transposeOn = true;
       modifySettings().transpose = 7;
       modifyTrack(0, MAX_TICK, 0, 0);
     }},
    {"freeze", [] {
       trackRecord(0, 0).transpose = -5;
       trackRecord(0, 0).delay = 30;
       freezeTrackParams(0, 0);
     }},
    {"note lengths", [] {
       lengthSettings() = {LengthOperation::Add, 100, false};
       changeNoteLengths(0, MAX_TICK, 0, 0);
     }},
    {"push", [] {
       pushSettings() = {true, 40};
       pushTrack(0, 0);
     }},
    {"mirror", [] { mirrorPitches(0, 0); }},
    {"reverse", [] { reversePitches(0, 0); }},
    {"check track", [] { repairTrack(0, 0); }},
    {"check note overlap", [] { removeNoteOverlaps(0, 0); }},
    {"insert measures", [] { measuresOnTracks(SONG_START + 300, SONG_START + 1068, false, 0); }},
    {"delete measures", [] { measuresOnTracks(SONG_START + 300, SONG_START + 1068, true, 0); }},
    {"mixdown", [] { mixdownTracks(0); }},
    // 24 pitches for the 22 empty tracks: two stay on the source.
    {"remix by note", [] { remixTrackByNote(0, 0); },
     "Not enough tracks for all\ndifferent pitches to be extracted!"},
    // One channel: its events go to track 3 and the source is left empty.
    {"remix by channel", [] { remixTrackByChannel(0, 0); }, "Source track deleted!"},
};

class WhilePlaying : public ProcessingFixture, public ::testing::WithParamInterface<PlayingCase> {};

TEST_P(WhilePlaying, TheEngineRunsOnAndReleasesEveryNote) {
  std::vector<ChainEvent> notes, other;
  // A note starts every 48 ticks and lasts 70, so it overlaps the next by 22. As 7 and 24 share no
  // factor, the 40 notes go through all 24 pitches from 50 to 73, and a pitch returns only after
  // 24 * 48 = 1152 ticks, long after its last release.
  for (int i = 0; i < 40; ++i) {
    // Overlapping notes of several pitches.
    notes.push_back(noteOn(SONG_START + i * 48, 0, 50 + (i * 7) % 24, 90));
    notes.push_back(noteOff(SONG_START + i * 48 + 70, 0, 50 + (i * 7) % 24));
    other.push_back(noteOn(SONG_START + i * 48 + 5, 1, 70, 80));
    other.push_back(noteOff(SONG_START + i * 48 + 30, 1, 70));
  }
  // The pairs were added note by note, but a release at 70 belongs after the next start at 48. The
  // second track needs no sorting, as its notes end at 30 and the next begins at 53.
  std::stable_sort(notes.begin(), notes.end(), [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
  installTrack(0, 0, notes);
  installTrack(0, 1, other);
  track(0, 0).channel = track(0, 1).channel = 16;
  playFrom(SONG_START);
  advance(300);
  // The box has to be queued before the command runs, because the command opens it and waits for
  // its answer.
  if (GetParam().message) windowing.expectBox(GetParam().message, BoxIcon::Exclamation, BoxButtons::Ok, BoxAnswer::Ok);
  program(GetParam().run);
  EXPECT_EQ(+engineState().stopped, 0) << "the engine runs on";
  advance(7000);  // past the last note, at 120 beats per minute
  // Counts the notes held for each channel and key. In MIDI a note-on with velocity 0 is a release
  // too. A release for a key that is not held is passed over, so extra releases do no harm and no
  // count drops below 0.
  std::map<std::pair<int, int>, int> sounding;
  for (const Bytes& b : bytes(PORT_A)) {
    const int type = b.status & 0xF0;
    if (type == 0x90 && b.data2 != 0) ++sounding[{b.status & 0x0F, b.data1}];
    else if ((type == 0x80 || type == 0x90) && sounding[{b.status & 0x0F, b.data1}] > 0) --sounding[{b.status & 0x0F, b.data1}];
  }
  // Released keys stay in the map with a count of 0, so its size tells how many keys were seen.
  // Without this check a silent engine would pass the loop below.
  EXPECT_GT(sounding.size(), 10u) << "the notes were played";
  for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "channel " << key.first + 1 << " note " << key.second;
  EXPECT_TRUE(poolOk());
}

INSTANTIATE_TEST_SUITE_P(Commands, WhilePlaying, ::testing::ValuesIn(CASES));

}  // namespace
