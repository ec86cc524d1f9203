// The JACK backend against a real JACK server (dummy driver) that each test starts itself.
#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/multimedia/gm_synth.h"
#include "platform/multimedia/multimedia.h"
#include "tests/platform/jack_receiver.h"
#include "tests/platform/jack_server.h"

namespace {

// What our callbacks saw, written from JACK's process thread: each entry is filled before its
// count is raised.
struct Seen {
  static constexpr int CAPACITY = 64;
  std::atomic<int> shorts{0};
  std::uint32_t shortMessage[CAPACITY] = {};
  std::atomic<int> longs{0};
  const MidiHeader* longHeader[CAPACITY] = {};
  std::uint32_t longBytes[CAPACITY] = {};
  std::atomic<int> dones{0};
  std::uintptr_t doneHeader[CAPACITY] = {};
};

void onInput(std::uint32_t, std::uint32_t message, std::uintptr_t instance, std::uintptr_t p1, std::uintptr_t) {
  auto* seen = reinterpret_cast<Seen*>(instance);
  if (message == MIDI_INPUT_DATA) {
    const int n = seen->shorts.load();
    if (n == Seen::CAPACITY) return;
    seen->shortMessage[n] = static_cast<std::uint32_t>(p1);
    seen->shorts.store(n + 1);
  } else if (message == MIDI_INPUT_LONG_DATA) {
    const int n = seen->longs.load();
    if (n == Seen::CAPACITY) return;
    const auto* header = reinterpret_cast<const MidiHeader*>(p1);
    seen->longHeader[n] = header;
    seen->longBytes[n] = header->bytesRecorded;
    seen->longs.store(n + 1);
  }
}

void onOutput(std::uint32_t, std::uint32_t message, std::uintptr_t instance, std::uintptr_t p1, std::uintptr_t) {
  auto* seen = reinterpret_cast<Seen*>(instance);
  if (message != MIDI_OUTPUT_DONE) return;
  const int n = seen->dones.load();
  if (n == Seen::CAPACITY) return;
  seen->doneHeader[n] = p1;
  seen->dones.store(n + 1);
}

// Waits (bounded, not timed: a slow machine only waits longer) until `count` reaches `atLeast`.
bool waitFor(const std::atomic<int>& count, int atLeast) {
  for (int i = 0; i < 20000 && count.load() < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count.load() >= atLeast;
}

// The device number of `wanted`. A port registered a moment ago shows in the server's lists once
// it has switched to the new graph, so this asks again for a while.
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
  return -2;
}

std::vector<std::string> deviceNames(bool output) {
  std::vector<std::string> names;
  const int count = output ? midiOutputCount() : midiInputCount();
  for (int k = 0; k < count; ++k) {
    char name[256];
    if ((output ? midiOutputName(k, name, sizeof name) : midiInputName(k, name, sizeof name)) == MM_OK) {
      names.emplace_back(name);
    }
  }
  return names;
}

// The one port connected to `port` (our port at the other end of a connection the layer made).
// A new connection shows once the server has switched to the new graph, at a cycle's start.
std::string peerOf(jack_client_t* client, const char* port) {
  std::string peer;
  for (int i = 0; i < 20000 && peer.empty(); ++i) {
    if (const char** peers = jack_port_get_all_connections(client, jack_port_by_name(client, port))) {
      if (peers[0] != nullptr) peer = peers[0];
      jack_free(peers);
    }
    if (peer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return peer;
}

class JackMidiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::system)); }
  // A failed test still closes what it opened, before its server stops (a client that outlives its
  // server leaves its files behind).
  void TearDown() override {
    closeAll();
    server_.reset();
  }
  void useServer(const std::string& name) { setenv("JACK_DEFAULT_SERVER", name.c_str(), 1); }
  void stopServer() { server_.reset(); }
  // Starts the test's server and points the layer at it.
  const JackServer& startServer(unsigned sampleRate, unsigned period) {
    server_ = std::make_unique<JackServer>(sampleRate, period);
    useServer(server_->name());
    return *server_;
  }
  MidiHandle openOutput(int device, Seen& seen) {
    MidiHandle h = 0;
    EXPECT_EQ(openMidiOutput(&h, device, onOutput, reinterpret_cast<std::uintptr_t>(&seen)), MM_OK);
    if (h != 0) outputs_.push_back(h);
    return h;
  }
  MidiHandle openInput(int device, Seen& seen) {
    MidiHandle h = 0;
    EXPECT_EQ(openMidiInput(&h, device, onInput, reinterpret_cast<std::uintptr_t>(&seen)), MM_OK);
    if (h != 0) inputs_.push_back(h);
    return h;
  }
  void closeAll() {
    for (MidiHandle h : outputs_) closeMidiOutput(h);
    for (MidiHandle h : inputs_) closeMidiInput(h);
    outputs_.clear();
    inputs_.clear();
  }

 private:
  std::unique_ptr<JackServer> server_;
  std::vector<MidiHandle> outputs_;
  std::vector<MidiHandle> inputs_;
};

TEST_F(JackMidiTest, WithoutAServerJackListsNothingAndSaysNothing) {
  useServer("vlmtest-absent-" + std::to_string(getpid()));
  testing::internal::CaptureStderr();
  const std::vector<std::string> outputs = deviceNames(true);
  const std::vector<std::string> inputs = deviceNames(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const std::vector<std::string>* names : {&outputs, &inputs}) {
    for (const std::string& name : *names) EXPECT_NE(name.rfind("JACK: ", 0), 0u) << name;
  }
}

// A client standing for a MIDI device: one input port, one output port; its output stays silent.
struct ProbeClient {
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  jack_port_t* out = nullptr;

  static int process(jack_nframes_t frames, void* self) {
    jack_midi_clear_buffer(jack_port_get_buffer(static_cast<ProbeClient*>(self)->out, frames));
    return 0;
  }
  bool open(const JackServer& server) {
    client = server.openClient("probe");
    if (client == nullptr) return false;
    in = jack_port_register(client, "from_velmora", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out = jack_port_register(client, "to_velmora", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, this);
    return in != nullptr && out != nullptr && jack_activate(client) == 0;
  }
  ~ProbeClient() {
    if (client != nullptr) jack_client_close(client);
  }
};

TEST_F(JackMidiTest, ShortAndLongMessagesGoThroughJackAndBack) {
  const JackServer& server = startServer(48000, 64);
  ASSERT_TRUE(server.running());
  ProbeClient probe;
  ASSERT_TRUE(probe.open(server));

  const int output = findDevice(true, "JACK: probe:from_velmora");
  const int input = findDevice(false, "JACK: probe:to_velmora");
  ASSERT_GE(output, 0);
  ASSERT_GE(input, 0);
  Seen seen;
  const MidiHandle out = openOutput(output, seen);
  const MidiHandle in = openInput(input, seen);
  ASSERT_NE(out, 0);
  ASSERT_NE(in, 0);

  // Our own ports are no devices; they are what the layer connected the probe's ports to.
  for (const std::string& name : deviceNames(true)) EXPECT_EQ(name.rfind("JACK: Velmora", 0), std::string::npos);
  for (const std::string& name : deviceNames(false)) EXPECT_EQ(name.rfind("JACK: Velmora", 0), std::string::npos);
  const std::string ourOut = peerOf(probe.client, "probe:from_velmora");
  const std::string ourIn = peerOf(probe.client, "probe:to_velmora");
  ASSERT_EQ(ourOut.rfind("Velmora:", 0), 0u) << ourOut;
  ASSERT_EQ(ourIn.rfind("Velmora:", 0), 0u) << ourIn;
  ASSERT_EQ(jack_connect(probe.client, ourOut.c_str(), ourIn.c_str()), 0);
  jack_port_t* ourOutPort = jack_port_by_name(probe.client, ourOut.c_str());
  for (int i = 0; i < 20000 && !jack_port_connected_to(ourOutPort, ourIn.c_str()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(jack_port_connected_to(ourOutPort, ourIn.c_str()));

  // Sixteen 2048-byte input buffers, as the engine queues them.
  std::vector<MidiHeader> inHeaders(16);
  std::vector<std::vector<std::uint8_t>> inBuffers(16, std::vector<std::uint8_t>(2048));
  for (int i = 0; i < 16; ++i) {
    inHeaders[i] = MidiHeader{inBuffers[i].data(), 2048, 0, static_cast<std::uintptr_t>(i), 0, 0};
    ASSERT_EQ(prepareInputHeader(in, &inHeaders[i]), MM_OK);
    ASSERT_EQ(addInputBuffer(in, &inHeaders[i]), MM_OK);
  }
  ASSERT_EQ(startMidiInput(in), MM_OK);

  ASSERT_EQ(sendShortMessage(out, 0x643C90), MM_OK);
  ASSERT_TRUE(waitFor(seen.shorts, 1));
  EXPECT_EQ(seen.shortMessage[0], 0x643C90u);

  // 2500 bytes of system exclusive leave as 1000 + 1000 + 500 through one 1024-byte header, each
  // piece after the done signal of the one before.
  std::vector<std::uint8_t> message(2500);
  message.front() = 0xF0;
  for (std::size_t i = 1; i + 1 < message.size(); ++i) message[i] = static_cast<std::uint8_t>((i * 7) % 128);
  message.back() = 0xF7;
  std::vector<std::uint8_t> outBuffer(1024);
  MidiHeader outHeader{outBuffer.data(), 1024, 0, 0, 0, 0};
  ASSERT_EQ(prepareOutputHeader(out, &outHeader), MM_OK);
  int pieces = 0;
  for (std::size_t at = 0; at < message.size(); at += 1000, ++pieces) {
    const std::size_t n = std::min<std::size_t>(1000, message.size() - at);
    std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(at), n, outBuffer.begin());
    outHeader.bufferLength = static_cast<std::uint32_t>(n);
    ASSERT_EQ(sendLongMessage(out, &outHeader), MM_OK);
    ASSERT_TRUE(waitFor(seen.dones, pieces + 1)) << "piece " << pieces;
    EXPECT_EQ(seen.doneHeader[pieces], reinterpret_cast<std::uintptr_t>(&outHeader));
  }
  EXPECT_EQ(pieces, 3);

  ASSERT_TRUE(waitFor(seen.longs, 2));
  EXPECT_EQ(seen.longHeader[0], &inHeaders[0]);
  EXPECT_EQ(seen.longHeader[1], &inHeaders[1]);
  ASSERT_EQ(seen.longBytes[0], 2048u);
  ASSERT_EQ(seen.longBytes[1], 452u);
  std::vector<std::uint8_t> received(inBuffers[0].begin(), inBuffers[0].end());
  received.insert(received.end(), inBuffers[1].begin(), inBuffers[1].begin() + 452);
  EXPECT_EQ(received, message);
  EXPECT_EQ(seen.shorts.load(), 1);

  EXPECT_EQ(unprepareOutputHeader(out, &outHeader), MM_OK);
  closeAll();
  EXPECT_EQ(seen.longs.load(), 16);  // closing handed back the 14 still queued, empty
}

TEST_F(JackMidiTest, HeldListsComeFromAClientOpenedAheadThatGivesWayToTheSession) {
  const JackServer& server = startServer(48000, 64);
  ASSERT_TRUE(server.running());
  ProbeClient probe;
  ASSERT_TRUE(probe.open(server));
  prepareDeviceLists();  // as the program's start does, beside Qt's start-up
  holdDeviceLists();
  const int output = findDevice(true, "JACK: probe:from_velmora");
  EXPECT_GE(findDevice(false, "JACK: probe:to_velmora"), 0);
  ASSERT_GE(output, 0);
  Seen seen;
  ASSERT_NE(openOutput(output, seen), 0);
  // The session's client has the program's name, not a second one beside the listing client.
  const std::string ours = peerOf(probe.client, "probe:from_velmora");
  EXPECT_EQ(ours.rfind("Velmora:", 0), 0u) << ours;
  releaseDeviceLists();
  dropPreparedDeviceLists();  // nothing left to drop: the hold took it
  closeAll();
}

TEST_F(JackMidiTest, WhenTheServerGoesSendsAreDroppedAndLongOnesStillSignalDone) {
  const JackServer& server = startServer(48000, 64);
  ASSERT_TRUE(server.running());
  const std::string serverName = server.name();
  auto probe = std::make_unique<ProbeClient>();
  ASSERT_TRUE(probe->open(server));
  const int output = findDevice(true, "JACK: probe:from_velmora");
  ASSERT_GE(output, 0);
  Seen seen;
  const MidiHandle out = openOutput(output, seen);
  ASSERT_NE(out, 0);
  std::vector<std::uint8_t> buffer(1024, 0x11);
  buffer[0] = 0xF0;
  MidiHeader header{buffer.data(), 1024, 0, 0, 0, 0};
  ASSERT_EQ(prepareOutputHeader(out, &header), MM_OK);

  // (libjack cannot close a second client of a process once its server is gone.)
  probe.reset();
  stopServer();
  int result = MM_OK;
  for (int i = 0; i < 20000 && result == MM_OK; ++i) {
    result = sendShortMessage(out, 0x403C90);
    if (result == MM_OK) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(result, MM_DEVICE_GONE);
  const int donesBefore = seen.dones.load();
  header.bufferLength = 500;
  EXPECT_EQ(sendLongMessage(out, &header), MM_DEVICE_GONE);
  EXPECT_EQ(seen.dones.load(), donesBefore + 1) << "a sender waiting for done goes on";
  EXPECT_EQ(midiHeaderFlags(header), MIDI_HEADER_PREPARED | MIDI_HEADER_DONE);
  EXPECT_EQ(unprepareOutputHeader(out, &header), MM_OK);
  closeAll();
  MidiHandle again = 9;
  EXPECT_EQ(openMidiOutput(&again, output, onOutput, 0), MM_OPEN_FAILED);
  EXPECT_EQ(again, 0);
  for (const std::string& device : deviceNames(true)) EXPECT_NE(device.rfind("JACK: ", 0), 0u) << device;
  // A client that outlived its server leaves its semaphore file behind: ours goes.
  std::remove(("/dev/shm/jack_sem.0_" + serverName + "_Velmora").c_str());
}

TEST_F(JackMidiTest, OutputArrivesOnePeriodAfterItWasSentWithoutJitter) {
  constexpr unsigned RATE = 48000;
  constexpr unsigned PERIOD = 256;  // 5.33 ms
  const JackServer& server = startServer(RATE, PERIOD);
  ASSERT_TRUE(server.running());
  JackMidiReceiver recorder(server, "timing", {"in"}, 1024);
  ASSERT_TRUE(recorder.ready());
  const int output = findDevice(true, "JACK: timing:in");
  ASSERT_GE(output, 0);
  Seen seen;
  const MidiHandle out = openOutput(output, seen);
  ASSERT_NE(out, 0);
  // Open returns once the connection is in the server's graph: a first note comes through.
  ASSERT_EQ(sendShortMessage(out, 0x407F90), MM_OK);
  ASSERT_TRUE(recorder.waitFor(1));
  recorder.clear();

  // Rounds of 120 notes, 1.37 ms apart: their send times fall all over the period. A send's known
  // time is the JACK frame time just before it. Samples an overloaded machine disturbed are left
  // out (see below); rounds go on until 120 undisturbed ones are in.
  constexpr int NOTES = 120;
  constexpr int MAX_ROUNDS = 8;
  const double msPerFrame = 1000.0 / RATE;
  const double periodMs = PERIOD * msPerFrame;
  std::vector<double> latency;       // ms from the send to the frame the message was placed at
  std::vector<double> atCycleStart;  // ms from the send to the start of the cycle that carried it
  int leftOut = 0;
  int rounds = 0;
  while (latency.size() < NOTES && rounds < (TIMING_JUDGED ? MAX_ROUNDS : 1)) {
    ++rounds;
    recorder.clear();
    jack_nframes_t sentAt[NOTES];
    jack_time_t sentAtUs[NOTES];
    bool steady[NOTES];
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < NOTES; ++i) {
      next.tv_nsec += 1370000;
      if (next.tv_nsec >= 1000000000) {
        next.tv_nsec -= 1000000000;
        ++next.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      const jack_time_t before = jack_get_time();
      sentAt[i] = jack_frame_time(recorder.client());
      ASSERT_EQ(sendShortMessage(out, 0x400090u | static_cast<std::uint32_t>(i) << 8), MM_OK);
      steady[i] = jack_get_time() - before < 100;
      sentAtUs[i] = before;
    }
    ASSERT_TRUE(recorder.waitFor(NOTES)) << recorder.count() << " arrived";

    const std::vector<JackMidiReceiver::Event> arrived = recorder.events();
    for (int n = 0; n < NOTES; ++n) {
      const int i = arrived[n].bytes[1];
      ASSERT_EQ(i, n) << "order kept";
      // Left out: a send the scheduler interrupted (no known time); a send across which the
      // server corrected its frame clock against the wall clock (its stamp disagrees with the one
      // before); a message whose cycle started more than a period after the send (a message sent
      // during one cycle rides in the next, so the server itself had fallen behind).
      const bool paced = i == 0 || std::abs(static_cast<std::int32_t>(sentAt[i] - sentAt[i - 1]) * msPerFrame -
                                            static_cast<double>(sentAtUs[i] - sentAtUs[i - 1]) / 1000.0) < 0.1;
      const double toCycle = static_cast<std::int32_t>(arrived[n].cycleStart - sentAt[i]) * msPerFrame;
      if (!steady[i] || !paced || toCycle > periodMs) {
        ++leftOut;
        continue;
      }
      const jack_nframes_t arrival = arrived[n].frame();
      latency.push_back(static_cast<std::int32_t>(arrival - sentAt[i]) * msPerFrame);
      atCycleStart.push_back(toCycle);
    }
  }
  closeAll();
  if (!TIMING_JUDGED) return;  // every note arrived, in order
  ASSERT_GE(latency.size(), static_cast<std::size_t>(NOTES)) << leftOut << " of " << rounds * NOTES << " disturbed";
  const auto [minLatency, maxLatency] = std::minmax_element(latency.begin(), latency.end());
  const auto [minAtStart, maxAtStart] = std::minmax_element(atCycleStart.begin(), atCycleStart.end());
  double mean = 0;
  for (double l : latency) mean += l;
  mean /= static_cast<double>(latency.size());
  const double spread = *maxLatency - *minLatency;
  const double spreadAtStart = *maxAtStart - *minAtStart;
  RecordProperty("latency_mean_ms", std::to_string(mean));
  RecordProperty("latency_min_ms", std::to_string(*minLatency));
  RecordProperty("latency_max_ms", std::to_string(*maxLatency));
  RecordProperty("spread_ms", std::to_string(spread));
  RecordProperty("frame0_spread_ms", std::to_string(spreadAtStart));
  std::printf("JACK output, period %.3f ms, %zu samples (%d disturbed ones left out): latency mean %.3f ms,"
              " min %.3f, max %.3f, spread %.3f ms; placed at frame 0 the spread would be %.3f ms\n",
              periodMs, latency.size(), leftOut, mean, *minLatency, *maxLatency, spread, spreadAtStart);

  EXPECT_LT(spread, 0.5);
  EXPECT_NEAR(mean, periodMs, 1.0);
  // The sends covered the period: frame-0 placement would have spread them over most of it.
  EXPECT_GT(spreadAtStart, periodMs * 0.6);
}

// A client recording one audio port of another client, for the first seconds after it starts.
struct AudioRecorder {
  static constexpr std::size_t CAPACITY = 48000 * 6;
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  std::vector<float> samples = std::vector<float>(CAPACITY);
  std::atomic<std::size_t> recorded{0};
  std::atomic<jack_nframes_t> firstFrame{0};  // the frame time of samples[0]
  // When each recorded cycle's callback ran, on JACK's clock (µs).
  std::vector<jack_time_t> cycleStarts = std::vector<jack_time_t>(CAPACITY / 64);
  std::size_t cycles = 0;

  static int process(jack_nframes_t frames, void* self) {
    auto* r = static_cast<AudioRecorder*>(self);
    const auto* buffer = static_cast<const float*>(jack_port_get_buffer(r->in, frames));
    const std::size_t n = r->recorded.load(std::memory_order_relaxed);
    if (n == 0) r->firstFrame.store(jack_last_frame_time(r->client), std::memory_order_relaxed);
    if (n < CAPACITY && r->cycles < r->cycleStarts.size()) r->cycleStarts[r->cycles++] = jack_get_time();
    const std::size_t take = std::min<std::size_t>(frames, CAPACITY - n);
    std::copy(buffer, buffer + take, r->samples.begin() + static_cast<std::ptrdiff_t>(n));
    r->recorded.store(n + take, std::memory_order_release);
    return 0;
  }
  ~AudioRecorder() {
    if (client != nullptr) jack_client_close(client);
  }
};

// The first sample at or after `from` louder than `threshold`, -1 when none up to `to`.
long firstLoud(const std::vector<float>& samples, long from, long to, float threshold) {
  for (long i = std::max(from, 0L); i < to && i < static_cast<long>(samples.size()); ++i)
    if (std::fabs(samples[static_cast<std::size_t>(i)]) > threshold) return i;
  return -1;
}

TEST_F(JackMidiTest, TheBuiltInSynthPlaysStampedNotesAtTheirTimeInItsAudio) {
  // The synthesizer renders into JACK; a recorder takes its left channel. Side sticks on the drum
  // channel, stamped ahead on a grid no multiple of the period: sent at once, they would all sound
  // together; played at their times, each onset keeps its note's distance from the first.
  const JackServer& server = startServer(48000, 256);
  ASSERT_TRUE(server.running());
  setGmSynthAudioDrivers({"jack"});
  const int device = findDevice(true, GM_SYNTH_DEVICE_NAME);
  ASSERT_GE(device, 0) << "the GM SoundFont is installed with the project's packages";
  Seen seen;
  const MidiHandle synth = openOutput(device, seen);
  ASSERT_NE(synth, 0u);
  awaitOutputsReady();  // its SoundFont has loaded

  AudioRecorder recorder;
  recorder.client = server.openClient("recorder");
  ASSERT_NE(recorder.client, nullptr);
  recorder.in = jack_port_register(recorder.client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  ASSERT_NE(recorder.in, nullptr);
  jack_set_process_callback(recorder.client, &AudioRecorder::process, &recorder);
  ASSERT_EQ(jack_activate(recorder.client), 0);
  std::string left;
  for (int i = 0; i < 5000 && left.empty(); ++i) {
    if (const char** ports = jack_get_ports(recorder.client, "^Velmora GM Synth:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
      if (ports[0] != nullptr) left = ports[0];
      jack_free(ports);
    }
    if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(left.empty()) << "the synthesizer's JACK ports";
  ASSERT_EQ(jack_connect(recorder.client, left.c_str(), jack_port_name(recorder.in)), 0);
  ASSERT_FALSE(peerOf(recorder.client, jack_port_name(recorder.in)).empty());

  constexpr int NOTES = 8;
  const MidiTime start = systemTime() + midiTimeOfMs(400);
  std::vector<double> idealMs;
  for (int i = 0; i < NOTES; ++i) {
    const double at = i * 391.37;
    idealMs.push_back(at);
    const auto stamp = start + static_cast<MidiTime>(at * 4294967296.0);
    EXPECT_EQ(sendShortMessageAt(synth, 0x7F2599, stamp), MM_OK);
    EXPECT_EQ(sendShortMessageAt(synth, 0x002589, stamp + midiTimeOfMs(30)), MM_OK);
  }
  const std::size_t needed = 48000 * 5;
  for (int i = 0; i < 20000 && recorder.recorded.load(std::memory_order_acquire) < needed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(recorder.recorded.load(std::memory_order_acquire), needed);
  jack_deactivate(recorder.client);

  // Each onset's time on JACK's own clock of its frames, against its ideal time.
  const jack_nframes_t first = recorder.firstFrame.load();
  const float threshold = 0.02f;
  long onset = firstLoud(recorder.samples, 0, static_cast<long>(needed), threshold);
  ASSERT_GE(onset, 0) << "the first note sounds";
  const double firstUs = static_cast<double>(jack_frames_to_time(recorder.client, first + static_cast<jack_nframes_t>(onset)));
  double low = 0, high = 0;
  for (int i = 1; i < NOTES; ++i) {
    const jack_time_t expectedUs = static_cast<jack_time_t>(firstUs + (idealMs[i] - idealMs[0]) * 1000.0);
    const long expected = static_cast<long>(jack_time_to_frames(recorder.client, expectedUs) - first);
    onset = firstLoud(recorder.samples, expected - 4800, expected + 4800, threshold);
    ASSERT_GE(onset, 0) << "note " << i << " sounds within 100 ms of its time";
    const double us = static_cast<double>(jack_frames_to_time(recorder.client, first + static_cast<jack_nframes_t>(onset)));
    const double errorMs = (us - firstUs) / 1000.0 - (idealMs[i] - idealMs[0]);
    low = std::min(low, errorMs);
    high = std::max(high, errorMs);
  }
  std::printf("built-in synth through JACK: onsets %.3f to %.3f ms from their times\n", low, high);
  RecordProperty("onset_spread_us", std::to_string(static_cast<int>((high - low) * 1000)));
  // The dummy driver keeps no audio clock: on a loaded machine its cycles run late, and then its
  // frames stand for no steady time to judge the synthesizer against.
  double worstCycleMs = 0;
  for (std::size_t k = 1; k < recorder.cycles; ++k)
    worstCycleMs = std::max(worstCycleMs, std::fabs((recorder.cycleStarts[k] - recorder.cycleStarts[k - 1]) / 1000.0 -
                                                    256 * 1000.0 / 48000));
  if (worstCycleMs > 2.0) {
    std::printf("the server's cycles ran up to %.1f ms off their period: the spread is not judged\n", worstCycleMs);
  } else {
    // FluidSynth applies a message at its next block of 64 frames (1.3 ms here).
    EXPECT_LT(high - low, 2.5) << "spread of the onsets against their times, ms";
  }
  MidiOutputTiming timing{};
  ASSERT_EQ(midiOutputTiming(synth, &timing), MM_OK);
  EXPECT_GT(timing.latencyUs, 0u);
  EXPECT_EQ(timing.lateMessages, 0u) << "every note was queued before its buffer";
}

}  // namespace
