// The engine plays on its real timer thread (every millisecond, no devices) while the program
// edits the song the way the main window does: locating, re-quantizing tracks (which takes each
// out of playback and puts it back), changing the thru settings and reading the free count.
// The ThreadSanitizer build runs this with the race detector watching both threads; every build
// checks that the song survives whole and the engine went on playing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/state_defaults.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/transport.h"
#include "platform/multimedia/multimedia.h"
#include "processing/quantize.h"
#include "processing/track_undo.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/scripted_windowing.h"

namespace {

constexpr int TRACKS = 4;
constexpr int QUANTIZE_ROUND[] = {16, 0, 12, 32, 0, 48, 8, 0};

// Notes every 20 ticks for 60 bars, a little off the grid so that quantize moves them.
std::vector<ChainEvent> denseTrack(int note) {
  std::vector<ChainEvent> events;
  for (std::uint32_t t = SONG_START + 7; t < SONG_START + 60 * 768; t += 20) {
    events.push_back(noteOn(t, 0, note, 100));
    events.push_back(noteOff(t + 9, 0, note));
  }
  return events;
}

class EditWhilePlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
    std::memset(&engineState(), 0, sizeof(EngineState));
    applyProgramDefaults(engineState());
    EngineState& s = engineState();
    s.memBlocksWanted = 4;
    s.deviceA = s.deviceB = s.deviceIn = 0;  // "No device": what plays goes nowhere
    s.timerInterval = 1;
    songSettings() = SongSettings{};
    preferences() = Preferences{};
    setTransportHooks({});
    setQuantizeHooks({});
    trackUndo() = TrackUndo{};
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    ASSERT_EQ(startUpSongStructure(), 1);
  }
  void TearDown() override {
    sharedStore(&engineState().stopped, std::int16_t{1});
    CLEANUP_FUNC_IN_DLL();
  }
  ScriptedWindowing windowing;
};

TEST_F(EditWhilePlaying, TheSongSurvivesWholeAndKeepsPlaying) {
  EngineState& s = engineState();
  std::vector<std::vector<ChainEvent>> played;
  for (int t = 0; t < TRACKS; ++t) {
    played.push_back(denseTrack(60 + t));
    installTrack(0, t, played.back());
  }
  locate(SONG_START);
  sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);

  // At least 400 ms and twelve rounds of edits (a slow build takes longer for them), at most 8 s.
  const auto start = std::chrono::steady_clock::now();
  const auto longEnough = [&] { return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(400); };
  const auto tooLong = [&] { return std::chrono::steady_clock::now() - start >= std::chrono::seconds(8); };
  int round = 0;
  const std::int32_t freeBefore = freeChunksNow();
  while ((round < 12 || !longEnough()) && !tooLong()) {
    const int track = round % TRACKS;
    const int value = QUANTIZE_ROUND[round % std::size(QUANTIZE_ROUND)];
    setTrackQuantize(0, track, value);
    // The main window's scroll through the tracks hands the thru settings to the input callback.
    sharedStore(&s.thruChannel, static_cast<std::uint8_t>(track));
    sharedStore(&s.thruTranspose, static_cast<std::int8_t>(round % 5));
    sharedStore(&s.thruVelocity, static_cast<std::int8_t>(-(round % 7)));
    sharedStore(&s.thruCompress, static_cast<std::uint8_t>(round % 3));
    if (round % 3 == 0) locate(SONG_START + static_cast<Tick>((round * 997) % (40 * 768)));
    EXPECT_GT(freeChunksNow(), 0);
    ++round;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(round, 12) << "the edits did not get their turns";

  // Still playing: the clock moves on after the last edit.
  const Tick at = sharedLoad(&s.tickPos);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(sharedLoad(&s.stopped), 0);
  EXPECT_GT(sharedLoad(&s.tickPos), at) << "the engine stopped playing";

  const int paused = pauseForEdit();
  EXPECT_EQ(paused, 1);
  for (int t = 0; t < TRACKS; ++t) {
    setTrackQuantize(0, t, 0);
    EXPECT_EQ(decodeChain(trackRecord(0, t).firstEvent), played[t]) << "track " << t << " back at its played timing";
  }
  EXPECT_TRUE(poolIsConsistent(trackUndo().undoValid && trackUndo().undoRecord.hasData
                                   ? std::vector<FarPtr>{trackUndo().undoRecord.firstEvent}
                                   : std::vector<FarPtr>{}));
  EXPECT_EQ(freeChunksNow(), freeBefore - (trackUndo().undoValid ? trackUndo().undoRecord.chunkCount : 0));
  resumeAfterEdit(paused);
}

}  // namespace
