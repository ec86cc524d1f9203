// The engine playing through JACK (a server of the test's own, dummy driver, 48 kHz, 256-frame
// period) to a receiving client that notes every event's frame: each note at its ideal time plus
// one constant latency, at every timer interval, and MIDI thru at once.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/output.h"
#include "engine/scheduler.h"
#include "engine/state_defaults.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "model/transport.h"
#include "platform/multimedia/multimedia.h"
#include "tests/platform/jack_receiver.h"
#include "tests/platform/jack_server.h"
#include "tests/support/chain_builder.h"

namespace {

constexpr unsigned RATE = 48000;
constexpr unsigned PERIOD = 256;
constexpr Tick BEAT = 192;
constexpr int ATTEMPTS = 4;

// The receiver (timing:in), and a second client with an output the test can play into (two
// clients, so that the graph runs source, engine, receiver in one cycle).
class Peer {
 public:
  using Event = JackMidiReceiver::Event;
  static constexpr int CAPACITY = 4096;

  bool open(const JackServer& server) {
    receiver_ = std::make_unique<JackMidiReceiver>(server, "timing", std::initializer_list<const char*>{"in"}, CAPACITY);
    source_ = server.openClient("source");
    if (!receiver_->ready() || source_ == nullptr) return false;
    out_ = jack_port_register(source_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(source_, processSource, this);
    return out_ != nullptr && jack_activate(source_) == 0;
  }
  ~Peer() {
    if (source_ != nullptr) jack_client_close(source_);
  }
  std::vector<Event> events() const { return receiver_->events(); }
  void clear() { receiver_->clear(); }
  // Plays a note-on at `offset` frames into the next cycle; its frame once it went out.
  void play(std::uint8_t note, jack_nframes_t offset) {
    playOffset_ = offset;
    playNote_.store(note);
  }
  jack_nframes_t playedFrame() const { return playedFrame_.load(); }
  bool played() const { return playNote_.load() == 0; }
  // The longest gap between two cycle starts seen (a stalled server).
  double longestCycleGapMs() const { return receiver_->longestCycleGapMs(); }
  void resetCycleGaps() { receiver_->resetCycleGaps(); }

 private:
  static int processSource(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Peer*>(arg);
    const jack_nframes_t start = jack_last_frame_time(self->source_);
    void* out = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(out);
    if (const std::uint8_t note = self->playNote_.load()) {
      const std::uint8_t bytes[3] = {0x90, note, 100};
      jack_midi_event_write(out, self->playOffset_, bytes, 3);
      self->playedFrame_.store(start + self->playOffset_);
      self->playNote_.store(0);
    }
    return 0;
  }

  std::unique_ptr<JackMidiReceiver> receiver_;
  jack_client_t* source_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::atomic<std::uint8_t> playNote_{0};
  jack_nframes_t playOffset_ = 0;
  std::atomic<jack_nframes_t> playedFrame_{0};
};

// The device number of `wanted` (a port registered a moment ago shows once the graph has changed).
int findDevice(bool output, const std::string& wanted) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const int count = output ? midiOutputCount() : midiInputCount();
    for (int k = 0; k < count; ++k) {
      char name[256];
      const int result = output ? midiOutputName(k, name, sizeof name) : midiInputName(k, name, sizeof name);
      if (result == MM_OK && wanted == name) return k;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

struct Song {
  const char* name;
  int fixedTempo;                     // hundredths, with the tempo track off
  std::vector<ChainEvent> tempoMap;   // the tempo track, when not empty
  std::vector<Tick> notes;
};

// Ideal milliseconds from the song start to tick t.
double idealMs(const Song& song, Tick t) {
  if (song.tempoMap.empty()) return (t - SONG_START) * 60000.0 * 100.0 / (BEAT * song.fixedTempo);
  double ms = 0;
  Tick at = SONG_START;
  int bpm = song.tempoMap.front().byte0;
  for (const ChainEvent& e : song.tempoMap) {
    const Tick change = static_cast<Tick>(e.time);
    if (change <= at) {
      bpm = e.byte0;
      continue;
    }
    if (change >= t) break;
    ms += (change - at) * 60000.0 / (BEAT * bpm);
    at = change;
    bpm = e.byte0;
  }
  return ms + (t - at) * 60000.0 / (BEAT * bpm);
}

std::vector<Song> songs() {
  Song straight{"97.30 beats per minute, sixteenths then triplets", 9730, {}, {}};
  for (int i = 0; i < 4; ++i) straight.notes.push_back(SONG_START + 96 + i * 48);
  for (int i = 0; i < 6; ++i) straight.notes.push_back(SONG_START + 96 + BEAT + i * 64);
  Song change{"120 then 200 beats per minute", 0, {tempoEvent(0, 120), tempoEvent(SONG_START + 96 + 101, 200)}, {}};
  for (int i = 0; i < 12; ++i) change.notes.push_back(SONG_START + 96 + i * 48);
  return {straight, change};
}

class JackEngineFixture : public ::testing::Test {
 protected:
  virtual int timerInterval() const = 0;
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system));
    server_ = std::make_unique<JackServer>(RATE, PERIOD);
    ASSERT_TRUE(server_->running()) << "jackd with the dummy driver did not start";
    setenv("JACK_DEFAULT_SERVER", server_->name().c_str(), 1);
    ASSERT_TRUE(peer_.open(*server_));
    const int out = findDevice(true, "JACK: timing:in");
    const int in = findDevice(false, "JACK: source:out");
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);
    EngineState& s = engineState();
    std::memset(&s, 0, sizeof s);
    applyProgramDefaults(s);
    songSettings() = SongSettings{};
    s.memBlocksWanted = 2;
    s.deviceA = static_cast<std::int16_t>(out + 1);
    s.deviceB = 0;
    s.deviceIn = static_cast<std::int16_t>(in + 1);
    s.timerInterval = static_cast<std::int16_t>(timerInterval());
    resetOutputState();
    resetScheduler();
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    started_ = true;
    ASSERT_EQ(startUpSongStructure(), 1);
    ASSERT_NE(s.hMidiOutA, 0);
    ASSERT_NE(s.hMidiIn, 0);
  }
  void TearDown() override {
    if (started_) CLEANUP_FUNC_IN_DLL();
    server_.reset();
  }

  // Plays the song from its start; the note-ons as the peer received them.
  std::vector<Peer::Event> play(const Song& song) {
    EngineState& s = engineState();
    std::vector<ChainEvent> events;
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
      events.push_back(noteOn(static_cast<std::uint32_t>(song.notes[i]), 0, 30 + static_cast<int>(i), 100));
      events.push_back(noteOff(static_cast<std::uint32_t>(song.notes[i] + 20), 0, 30 + static_cast<int>(i)));
    }
    installTrack(0, 0, events);
    if (song.tempoMap.empty()) {
      s.tempoTrackOn = 0;
      setSongTempo(song.fixedTempo);
    } else {
      releaseSpecialTrack(s.tempoTrack);
      const BuiltChain map = buildChain(song.tempoMap);
      s.tempoTrack.firstEvent = map.first;
      s.tempoTrack.chunkCount = static_cast<std::int16_t>(map.chunks);
      s.tempoTrackOn = 1;
    }
    locate(SONG_START);
    peer_.clear();
    peer_.resetCycleGaps();
    sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);  // publishes the locate
    const double lengthMs = idealMs(song, song.notes.back()) + 300;
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(lengthMs)));
    // A slowed build (ThreadSanitizer on two cores) plays behind the clock: wait for the last note
    // a while longer rather than stop in the middle of the song.
    auto noteOns = [this] {
      const std::vector<Peer::Event> got = peer_.events();
      return std::count_if(got.begin(), got.end(), [](const Peer::Event& e) { return (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0; });
    };
    for (int i = 0; i < 500 && noteOns() < static_cast<long>(song.notes.size()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pauseForEdit();  // stops, as the program does, and waits for the pass in progress
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<Peer::Event> ons;
    for (const Peer::Event& e : peer_.events())
      if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0) ons.push_back(e);
    return ons;
  }

  Peer peer_;
  const JackServer& server() const { return *server_; }

 private:
  std::unique_ptr<JackServer> server_;
  bool started_ = false;
};

class JackPlaybackTest : public JackEngineFixture, public ::testing::WithParamInterface<int> {
  int timerInterval() const override { return GetParam(); }
};

// At the shortest timer interval, so that thru waits least for a timer pass in progress.
class JackThruTest : public JackEngineFixture {
  int timerInterval() const override { return 1; }
};

TEST_P(JackPlaybackTest, EveryNoteArrivesAtItsIdealTimePlusOneConstantLatency) {
  const int interval = GetParam();
  MidiOutputTiming timing{};
  for (const Song& song : songs()) {
    bool judged = false;
    for (int attempt = 0; attempt < ATTEMPTS && !judged; ++attempt) {
      const std::uint32_t lateBefore = midiOutputTiming(engineState().hMidiOutA, &timing) == MM_OK ? timing.lateMessages : 0;
      const std::vector<Peer::Event> ons = play(song);
      ASSERT_EQ(midiOutputTiming(engineState().hMidiOutA, &timing), MM_OK);
      ASSERT_EQ(ons.size(), song.notes.size()) << song.name << ": nothing is lost";
      for (std::size_t i = 0; i < ons.size(); ++i) ASSERT_EQ(ons[i].bytes[1], 30 + static_cast<int>(i)) << "in order";
      // Frames are exact however late a cycle runs; only a message that missed its frame (a
      // stall of the server or of the timer on a loaded machine, counted by the port) tells
      // nothing of the timing, and such a run is played again.
      if (!TIMING_JUDGED) {
        judged = true;  // every note, in order
        continue;
      }
      if (timing.lateMessages != lateBefore) continue;
      judged = true;
      double lo = 1e9, hi = -1e9;
      for (std::size_t i = 0; i < ons.size(); ++i) {
        const double received = static_cast<std::int32_t>(ons[i].frame() - ons[0].frame()) * 1000.0 / RATE;
        const double error = received - (idealMs(song, song.notes[i]) - idealMs(song, song.notes[0]));
        lo = std::min(lo, error);
        hi = std::max(hi, error);
      }
      std::printf("timerInterval %d, %s: spread of (received - ideal) %.3f ms, latency %.3f ms\n", interval, song.name,
                  hi - lo, timing.latencyUs / 1000.0);
      RecordProperty(std::string("spread_us_") + (song.tempoMap.empty() ? "fixed" : "change"),
                     std::to_string(static_cast<int>((hi - lo) * 1000)));
      EXPECT_LT(hi - lo, 0.1) << song.name;
    }
    EXPECT_TRUE(judged) << song.name << ": the server stalled in every run";
  }
  RecordProperty("latency_us", std::to_string(timing.latencyUs));
  // A period, the timer interval, one 2-ms step and a margin of 2 ms, in whole frames.
  const double expectedMs = PERIOD * 1000.0 / RATE + interval + 2 + 2;
  EXPECT_NEAR(timing.latencyUs / 1000.0, expectedMs, 0.05);
}

TEST_F(JackThruTest, ThruReachesTheOutputWithinOnePeriod) {
  // While stopped; the input note lands at frames across the period.
  int judged = 0;
  for (jack_nframes_t offset : {64u, 100u, 128u, 160u, 192u, 220u}) {
    peer_.clear();
    peer_.resetCycleGaps();
    const std::uint8_t note = static_cast<std::uint8_t>(50 + offset % 40);
    peer_.play(note, offset);
    for (int i = 0; i < 2000 && !peer_.played(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<Peer::Event> got;
    for (int i = 0; i < 2000 && got.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (const Peer::Event& e : peer_.events())
        if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[1] == note) got.push_back(e);
    }
    ASSERT_EQ(got.size(), 1u) << "the thru note arrived";
    if (peer_.longestCycleGapMs() > 2.0 * PERIOD * 1000.0 / RATE + 2.0) continue;
    ++judged;
    const auto latency = static_cast<std::int32_t>(got[0].frame() - peer_.playedFrame());
    EXPECT_GT(latency, 0);
    EXPECT_LE(latency, static_cast<std::int32_t>(PERIOD)) << "input at offset " << offset;
  }
  EXPECT_GE(judged, 3) << "the server stalled too often";
}

// The program's default interval.
class JackStallTest : public JackEngineFixture {
  int timerInterval() const override { return 6; }
};

// A server that stalls while a dense song plays (the output's queue fills, and at the Stop even
// its room for releases is gone): once it runs again, every note that reached the receiver ends,
// and the pedal goes up.
TEST_F(JackStallTest, EveryNoteEndsAfterAStopWhileTheServerStalled) {
  EngineState& s = engineState();
  // Sixteen tracks of thirty-seconds at 200 beats per minute, each on a channel and key of its
  // own: about 850 messages a second, more than the queue holds in a stall of a second and a half.
  for (int t = 0; t < 16; ++t) {
    std::vector<ChainEvent> events = {controller(SONG_START, t, 64, 127)};
    for (int i = 0; i < 80; ++i) {
      events.push_back(noteOn(SONG_START + i * 24, t, 40 + t, 100));
      events.push_back(noteOff(SONG_START + i * 24 + 12, t, 40 + t));
    }
    installTrack(0, t, events);
  }
  s.tempoTrackOn = 0;
  setSongTempo(20000);
  locate(SONG_START);
  peer_.clear();
  sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server().stall(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  transportStopEngine(false);  // the Stop button's stop, its notes-off refused for now
  server().stall(false);
  for (int i = 0; i < 500 && sharedLoad(&s.reqAllNotesOff, std::memory_order_acquire) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(+sharedLoad(&s.reqAllNotesOff), 0) << "the Stop's notes-off went out once the server ran";
  // What was stamped while the server stood still is due that much later on its frame clock: the
  // releases queued behind it arrive within a few seconds.
  bool on[16][128] = {};
  bool pedal[16] = {};
  int notesOn = 0;
  auto sounding = [&] {
    std::memset(on, 0, sizeof on);
    std::memset(pedal, 0, sizeof pedal);
    notesOn = 0;
    for (const Peer::Event& e : peer_.events()) {
      const int kind = e.bytes[0] & 0xF0, channel = e.bytes[0] & 0x0F;
      if (kind == 0x90 && e.bytes[2] != 0) {
        on[channel][e.bytes[1]] = true;
        ++notesOn;
      } else if (kind == 0x80 || kind == 0x90) {
        on[channel][e.bytes[1]] = false;
      } else if (kind == 0xB0 && e.bytes[1] == 64) {
        pedal[channel] = e.bytes[2] >= 64;
      }
    }
    int left = 0;
    for (int channel = 0; channel < 16; ++channel) {
      left += pedal[channel] ? 1 : 0;
      for (int key = 0; key < 128; ++key) left += on[channel][key] ? 1 : 0;
    }
    return left;
  };
  for (int i = 0; i < 400 && sounding() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(notesOn, 100) << "the song played before the stall";
  for (int channel = 0; channel < 16; ++channel) {
    for (int key = 0; key < 128; ++key) EXPECT_FALSE(on[channel][key]) << "channel " << channel + 1 << " key " << key;
    EXPECT_FALSE(pedal[channel]) << "pedal of channel " << channel + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(TimerIntervals, JackPlaybackTest, ::testing::Values(1, 6, 20),
                         [](const auto& info) { return "Ms" + std::to_string(info.param); });

}  // namespace
