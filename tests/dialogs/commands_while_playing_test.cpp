// Every copy and filter command while a song plays: the engine's timer runs on a thread of its
// own the whole time (as the real timer does) while the program thread copies, merges, extracts,
// deletes, keeps and transforms on the pattern being played. Nothing hangs, the chains stay
// sound, and once the song has played past its last note no note is left sounding.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include "dialogs/delete_events_dialog.h"
#include "processing/copy_functions.h"
#include "processing/part_locators.h"
#include "processing/scratch_tracks.h"
#include "processing/transform_track.h"
#include "tests/processing/processing_fixture.h"

namespace {

constexpr Tick T = SONG_START;
constexpr Tick BAR = 768;

class CommandsWhilePlaying : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    resetPartLocators();
    resetCopySettings();
    partUse = 0;
    transformSettings() = TransformSettings{};
  }
  void TearDown() override {
    stopTimer();
    resetPartLocators();
    resetCopySettings();
    ProcessingFixture::TearDown();
  }
  // The timer on its own thread: a millisecond of the clock every `pause`.
  void startTimer() {
    running_ = true;
    timer_ = std::thread([this] {
      while (running_) {
        advance(1);
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs_.load()));
      }
    });
  }
  void stopTimer() {
    running_ = false;
    if (timer_.joinable()) timer_.join();
  }
  // Notes on (port, channel, key) that were switched on more often than off.
  std::map<std::pair<int, int>, int> soundingNotes() {
    std::map<std::pair<int, int>, int> on;
    for (int port = 0; port < 2; ++port)
      for (const Sent& m : sent(port)) {
        const int kind = m.status & 0xF0;
        const std::pair<int, int> key{port * 16 + (m.status & 0x0F), m.data1};
        if (kind == 0x90 && m.data2 > 0) ++on[key];
        else if ((kind == 0x80 || kind == 0x90) && on[key] > 0) --on[key];
      }
    std::map<std::pair<int, int>, int> left;
    for (const auto& [key, n] : on)
      if (n > 0) left[key] = n;
    return left;
  }

  std::atomic<bool> running_{false};
  std::atomic<int> pauseUs_{40};
  std::thread timer_;
};

// Overlapping notes every eighth with controllers between them, for four bars.
std::vector<ChainEvent> busyTrack(int channel, int firstNote) {
  std::vector<ChainEvent> on, off;
  for (int i = 0; i < 32; ++i) {
    const Tick at = T + i * 96;
    on.push_back(noteOn(at, channel, firstNote + i % 12, 90));
    on.push_back(controller(at + 10, channel, 7, i % 128));
    off.push_back(noteOff(at + 150, channel, firstNote + i % 12));
  }
  std::vector<ChainEvent> all;
  std::merge(on.begin(), on.end(), off.begin(), off.end(), std::back_inserter(all),
             [](const ChainEvent& a, const ChainEvent& b) { return a.time < b.time; });
  return all;
}

TEST_F(CommandsWhilePlaying, NoCommandHangsOrLeavesANoteSounding) {
  installTrack(0, 0, busyTrack(0, 48));
  installTrack(0, 1, busyTrack(1, 60));
  installTrack(0, 2, busyTrack(2, 72));
  installTrack(2, 0, busyTrack(3, 40));
  playFrom(T);
  startTimer();
  const auto playing = [] { return sharedLoad(&engineState().stopped) == 0; };

  partLeft = T + BAR;
  partRight = T + 2 * BAR;
  ASSERT_EQ(copyTrack(0, 1, 0, 5), 1);
  ASSERT_EQ(partCopyInMode(0, 2, 0, 6, PART_MODE_EXTRACT), 1);
  partMode = PART_MODE_COPY;
  ASSERT_EQ(mergePartCopy(0, 0, 0, 1, true), 1);
  ASSERT_EQ(copyPattern(2, 3), 1);
  segmentTarget = T + BAR + 384;
  segmentCopies = 2;
  ASSERT_EQ(copySegment(0, 0, 0, 0), 1);
  eventCondition() = EventCondition{};
  eventCondition().kindIndex = KIND_NOTE;
  EXPECT_EQ(applyEventFilter(DELETE_EVENTS, 0, 1), 1);
  eventCondition().kindIndex = KIND_CONTROL;
  EXPECT_EQ(applyEventFilter(KEEP_EVENTS, 0, 5), 1);
  eventCondition().kindIndex = KIND_NOTE;
  transformSettings().resultChannel = 9;
  transformSettings().processOp1 = OP_ADD;
  transformSettings().processValue1 = 7;
  EXPECT_EQ(applyEventFilter(TRANSFORM_EVENTS, 0, 0), 1);
  EXPECT_TRUE(playing()) << "the commands pause the engine only while they re-link";
  EXPECT_TRUE(scratchTracksEmpty());

  // On to bar 7, beyond every note.
  pauseUs_ = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sharedLoad(&engineState().tickPos) < T + 6 * BAR && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stopTimer();
  ASSERT_GE(sharedLoad(&engineState().tickPos), T + 6 * BAR) << "the song played on";
  EXPECT_EQ(soundingNotes(), (std::map<std::pair<int, int>, int>{}));
  EXPECT_TRUE(poolOk());
}

// A note sounding while the transform changes its pitch: its note-off goes out at the new pitch,
// so the transform must have released the old one itself.
TEST_F(CommandsWhilePlaying, TransformReleasesTheNoteItChangesWhileItSounds) {
  installTrack(0, 0, {noteOn(T, 0, 60, 90), noteOff(T + BAR, 0, 60)});
  playFrom(T);
  advance(300);
  ASSERT_EQ(soundingNotes(), (std::map<std::pair<int, int>, int>{{{0, 60}, 1}}));
  eventCondition() = EventCondition{};
  eventCondition().kindIndex = KIND_NOTE;
  transformSettings().processValue1 = 7;
  EXPECT_EQ(applyEventFilter(TRANSFORM_EVENTS, 0, 0), 1);
  advance(3000);  // past the note's end, one bar at 120 beats per minute
  EXPECT_EQ(events(0, 0), (std::vector<ChainEvent>{noteOn(T, 0, 67, 90), noteOff(T + BAR, 0, 67)}));
  EXPECT_EQ(soundingNotes(), (std::map<std::pair<int, int>, int>{}));
  EXPECT_TRUE(poolOk());
}

}  // namespace
