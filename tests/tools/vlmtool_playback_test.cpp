// vlmtool play and render end to end: a Standard MIDI File of known notes played to a JACK
// server of the test's own (dummy driver) and received there with its frame times, and rendered
// through the built-in synthesizer into WAV files.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/multimedia/gm_synth.h"
#include "tests/platform/jack_receiver.h"
#include "tests/platform/jack_server.h"
#include "tests/support/command_output.h"

namespace {

constexpr int DIVISION = 96;            // ticks per quarter note in the file
constexpr double BEAT_MS = 500.0;       // 120 beats per minute
constexpr double TIMER_TOLERANCE_MS = 6 + 2 + 2;  // the timer interval, one 2-ms step, and slack
// Stamped messages are queued a latency ahead of their frames (a period, the 6-ms timer interval,
// a 2-ms step and 2 ms): a cycle that starts later than that after the one before shows a stall
// long enough to have delayed the sender too.
constexpr double STALLED_CYCLE_MS = 128 / 48.0 + 6 + 2 + 2;
constexpr int MAX_ATTEMPTS = 5;

struct Note {
  int beat;  // quarter notes from the song start
  int key;
};

void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putDelta(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) out.push_back(static_cast<std::uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}
void putTrack(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& events) {
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBe(file, static_cast<std::uint32_t>(events.size()), 4);
  file.insert(file.end(), events.begin(), events.end());
}

// Format 1: a conductor track with tempo 120, then one track of eighth notes.
std::string writeMidiFile(const std::vector<Note>& notes) {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  putBe(file, 6, 4);
  putBe(file, 1, 2);
  putBe(file, 2, 2);
  putBe(file, DIVISION, 2);
  std::vector<std::uint8_t> conductor;
  putDelta(conductor, 0);
  conductor.insert(conductor.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us per beat
  putDelta(conductor, 0);
  conductor.insert(conductor.end(), {0xFF, 0x2F, 0x00});
  putTrack(file, conductor);
  std::vector<std::uint8_t> track;
  int now = 0;
  for (const Note& n : notes) {
    putDelta(track, static_cast<std::uint32_t>(n.beat * DIVISION - now));
    track.insert(track.end(), {0x90, static_cast<std::uint8_t>(n.key), 100});
    putDelta(track, DIVISION / 2);
    track.insert(track.end(), {0x80, static_cast<std::uint8_t>(n.key), 64});
    now = n.beat * DIVISION + DIVISION / 2;
  }
  putDelta(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  putTrack(file, track);
  char name[] = "/tmp/vlmplayXXXXXX.mid";
  const int fd = mkstemps(name, 4);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);
  return name;
}

// The receiving end of every test here: vlmrecv:in.
struct Receiver : JackMidiReceiver {
  explicit Receiver(const JackServer& server) : JackMidiReceiver(server, "vlmrecv", {"in"}, 4096) {}
};

// A beat of rest first: the output's JACK client has only just joined the server's cycles.
const std::vector<Note> SONG = {{1, 60}, {2, 62}, {3, 64}, {4, 65}, {5, 67}, {7, 69}, {8, 71}, {10, 72}};

TEST(VlmtoolPlay, PlaysEveryNoteToAJackPortAtItsTime) {
  JackServer server(48000, 128);
  ASSERT_TRUE(server.running()) << "jackd with the dummy driver did not start";
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  const std::string song = writeMidiFile(SONG);
  // The dummy server runs without real-time priority: on a loaded machine a cycle can stall, and a
  // stall longer than the output's latency makes messages late whatever the sender did. Such a
  // run says nothing about the engine's timing and is played again.
  bool judged = false;
  for (int attempt = 0; attempt < MAX_ATTEMPTS && !judged; ++attempt) {
    Receiver receiver(server);
    ASSERT_TRUE(receiver.ready());
    const std::string listing = runAndRead(std::string(VLMTOOL_PATH) + " devices");
    ASSERT_GT(outputIndex(listing, "JACK: vlmrecv:in"), 0) << listing;
    // The port by its name, as JACK names it.
    const std::string command = std::string(VLMTOOL_PATH) + " play " + song + " --device vlmrecv:in --seconds 30";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<Receiver::Event> ons, offs;
    for (const Receiver::Event& e : receiver.events()) {
      if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0) ons.push_back(e);
      else if ((e.bytes[0] & 0xF0) == 0x80 || (e.bytes[0] & 0xF0) == 0x90) offs.push_back(e);
    }
    ASSERT_EQ(ons.size(), SONG.size());
    std::string received;
    for (const Receiver::Event& e : receiver.events())
      received += " " + std::to_string(e.frame()) + ":" + std::to_string(e.bytes[0]) + "," + std::to_string(e.bytes[1]) +
                  "," + std::to_string(e.bytes[2]);
    EXPECT_EQ(offs.size(), SONG.size()) << "every note was released; received (frame:bytes)" << received;
    for (std::size_t i = 0; i < SONG.size(); ++i) {
      EXPECT_EQ(ons[i].bytes[1], SONG[i].key) << i;
      EXPECT_EQ(ons[i].bytes[2], 100) << i;
    }
    if (!TIMING_JUDGED) {
      judged = true;  // every note played, in order
      continue;
    }
    if (receiver.longestCycleGapMs(ons.front().frame(), ons.back().frame()) > STALLED_CYCLE_MS) continue;
    judged = true;
    // Times against the ideal ones; the common offset (the output's latency and where in the
    // first timer interval playback began) is their median. While a JACK output is open the
    // engine keeps time on JACK's frame clock, so a frame is a 48000th of a second however the
    // dummy driver's cycles run against the system clock.
    const double msPerFrame = 1000.0 / 48000.0;
    std::vector<double> late;
    for (std::size_t i = 0; i < SONG.size(); ++i)
      late.push_back((ons[i].frame() - ons[0].frame()) * msPerFrame - (SONG[i].beat - SONG[0].beat) * BEAT_MS);
    std::vector<double> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    const double offset = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < SONG.size(); ++i) EXPECT_NEAR(late[i], offset, TIMER_TOLERANCE_MS) << "note " << i;
  }
  unlink(song.c_str());
  EXPECT_TRUE(judged) << "the JACK server's cycles stalled in every run";
}

// Closing the terminal (SIGHUP) while notes sound and the pedal is down: play ends at once and
// releases every note and the pedal, as for Ctrl+C.
TEST(VlmtoolPlay, AClosedTerminalLeavesNoNoteSounding) {
  JackServer server(48000, 128);
  ASSERT_TRUE(server.running()) << "jackd with the dummy driver did not start";
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  // A chord held for eight beats under the pedal.
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  putBe(file, 6, 4);
  putBe(file, 0, 2);
  putBe(file, 1, 2);
  putBe(file, DIVISION, 2);
  std::vector<std::uint8_t> track = {0x00, 0xB0, 64, 127};
  for (std::uint8_t key : {60, 64, 67, 72}) track.insert(track.end(), {0x00, 0x90, key, 100});
  putDelta(track, 8 * DIVISION);
  track.insert(track.end(), {0x80, 60, 0});
  for (std::uint8_t key : {64, 67, 72}) track.insert(track.end(), {0x00, 0x80, key, 0});
  track.insert(track.end(), {0x00, 0xB0, 64, 0, 0x00, 0xFF, 0x2F, 0x00});
  putTrack(file, track);
  char name[] = "/tmp/vlmhupXXXXXX.mid";
  const int fd = mkstemps(name, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(fd);

  Receiver receiver(server);
  ASSERT_TRUE(receiver.ready());
  // The part of a name that fits one device only.
  const std::string path = name;
  const char* const args[] = {VLMTOOL_PATH, "play", path.c_str(), "--device", "vlmrecv", "--seconds", "20", nullptr};
  // Its standard output is a terminal: the one that is closed.
  int terminal = -1, side = -1;
  ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, side, STDOUT_FILENO);
  pid_t play = 0;
  ASSERT_EQ(posix_spawn(&play, VLMTOOL_PATH, &actions, nullptr, const_cast<char* const*>(args), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(side);
  // Wait for the chord, then hang up.
  auto held = [&] {
    int on = 0;
    for (const Receiver::Event& e : receiver.events()) on += (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0;
    return on;
  };
  for (int i = 0; i < 500 && held() < 4; ++i) usleep(10000);
  EXPECT_EQ(held(), 4) << "the chord sounds";
  usleep(1200000);  // the position is shown once a second
  ASSERT_EQ(kill(play, SIGHUP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(play, &status, 0), play);
  std::string shown;
  char text[4096];
  for (ssize_t n; (n = read(terminal, text, sizeof text)) > 0;) shown.append(text, static_cast<std::size_t>(n));
  close(terminal);
  EXPECT_NE(shown.find("\rbar:beat:note:tick 1:"), std::string::npos) << "the position, labelled: " << shown;
  EXPECT_NE(shown.find("  time 0:0"), std::string::npos) << shown;
  usleep(200000);  // what was sent last reaches the receiver
  unlink(name);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by its own hand, not killed by the signal";

  std::array<int, 128> sounding{};
  bool pedal = false;
  for (const Receiver::Event& e : receiver.events()) {
    const int kind = e.bytes[0] & 0xF0;
    if (kind == 0x90 && e.bytes[2] != 0) ++sounding[e.bytes[1]];
    else if (kind == 0x80 || kind == 0x90) sounding[e.bytes[1]] = 0;
    else if (kind == 0xB0 && e.bytes[1] == 64) pedal = e.bytes[2] >= 64;
    else if (kind == 0xB0 && (e.bytes[1] == 123 || e.bytes[1] == 120)) sounding.fill(0);
  }
  for (int key = 0; key < 128; ++key) EXPECT_EQ(sounding[key], 0) << "key " << key << " still sounds";
  EXPECT_FALSE(pedal) << "the pedal is still down";
}

// A JACK client with two audio inputs that keeps the loudest sample it was given.
class AudioReceiver {
 public:
  explicit AudioReceiver(const JackServer& server) {
    client_ = server.openClient("vlmaudio");
    if (!client_) return;
    for (int c = 0; c < 2; ++c)
      ports_[c] = jack_port_register(client_, c ? "right" : "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, process, this);
    if (!ports_[0] || !ports_[1] || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  ~AudioReceiver() {
    if (client_) jack_client_close(client_);
  }
  bool ready() const { return client_ != nullptr; }
  // Connects every audio output of the client `source` to the inputs; false while it has none.
  bool listenTo(const std::string& source) {
    const char** found = jack_get_ports(client_, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (!found) return false;
    int connected = 0;
    for (int n = 0; found[n]; ++n) {
      const int result = jack_connect(client_, found[n], jack_port_name(ports_[n % 2]));
      connected += result == 0 || result == EEXIST;
    }
    jack_free(found);
    return connected > 0;
  }
  float peak() const { return peak_.load(); }

 private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<AudioReceiver*>(arg);
    float p = self->peak_.load();
    for (jack_port_t* port : self->ports_) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i) p = std::max(p, std::fabs(samples[i]));
    }
    self->peak_.store(p);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {};
  std::atomic<float> peak_{0};
};

// play's default output is the built-in synthesizer, also when a JACK MIDI port is listed before
// it, and "--device synth" names it: the synthesizer's audio reaches JACK, the MIDI port gets
// nothing.
TEST(VlmtoolPlay, TheSynthIsTheDefaultAndCanBeNamed) {
  if (!gmSoundFontPresent()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  JackServer server(48000, 256);
  ASSERT_TRUE(server.running()) << "jackd with the dummy driver did not start";
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  std::vector<Note> notes;
  for (int beat = 1; beat <= 4; ++beat) notes.push_back({beat, 60 + beat});
  const std::string song = writeMidiFile(notes);
  for (const char* choice : {"", " --device synth"}) {
    SCOPED_TRACE(choice);
    Receiver midi(server);
    AudioReceiver audio(server);
    ASSERT_TRUE(midi.ready() && audio.ready());
    ASSERT_GT(outputIndex(runAndRead(std::string(VLMTOOL_PATH) + " devices"), "JACK: vlmrecv:in"), 0);
    const std::string command = std::string(VLMTOOL_PATH) + " play " + song + choice + " --seconds 30";
    std::FILE* play = popen(command.c_str(), "r");
    ASSERT_NE(play, nullptr);
    bool connected = false;
    for (int i = 0; i < 300 && !connected; ++i) {
      connected = audio.listenTo("Velmora GM Synth");
      if (!connected) usleep(10000);
    }
    EXPECT_EQ(pclose(play), 0);
    EXPECT_TRUE(connected) << "the synthesizer's audio client appeared";
    EXPECT_GT(audio.peak(), 0.01f) << "the notes were heard (silence is 0)";
    EXPECT_TRUE(midi.events().empty()) << "nothing went to the JACK MIDI port";
  }
  unlink(song.c_str());
}

std::vector<std::int16_t> readWav(const std::string& path, std::vector<char>* raw) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (raw) *raw = bytes;
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 36, 4) != "data")
    return samples;
  samples.resize((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// Peak level of the stereo frames between two times.
int peak(const std::vector<std::int16_t>& samples, double fromMs, double toMs) {
  const std::size_t from = static_cast<std::size_t>(fromMs * 44.1) * 2;
  const std::size_t to = std::min(samples.size(), static_cast<std::size_t>(toMs * 44.1) * 2);
  int p = 0;
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
  return p;
}

TEST(VlmtoolRender, RendersTheSameFileEveryTimeWithNotesWhereTheSongHasThem) {
  if (!gmSoundFontPresent()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  // A rest of two beats, two notes, a rest of two beats, one note.
  const std::string song = writeMidiFile({{2, 60}, {3, 64}, {6, 67}});
  const std::string first = song + ".1.wav", second = song + ".2.wav";
  for (const std::string& out : {first, second}) {
    const std::string command = std::string(VLMTOOL_PATH) + " render " + song + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::vector<char> a, b;
  const std::vector<std::int16_t> samples = readWav(first, &a);
  readWav(second, &b);
  unlink(song.c_str());
  unlink(first.c_str());
  unlink(second.c_str());
  ASSERT_FALSE(samples.empty()) << "a 16-bit PCM WAV file";
  EXPECT_EQ(a, b) << "byte-identical renders";
  EXPECT_EQ(std::string(a.data() + 8, 4), "WAVE");
  EXPECT_EQ(static_cast<std::uint8_t>(a[22]), 2) << "stereo";
  EXPECT_EQ(static_cast<std::uint8_t>(a[24]) | static_cast<std::uint8_t>(a[25]) << 8, 44100);

  const int silence = 8;  // the synthesizer's floor between notes
  EXPECT_LE(peak(samples, 0, 2 * BEAT_MS - 10), silence) << "the two beats of rest";
  EXPECT_GT(peak(samples, 2 * BEAT_MS, 2 * BEAT_MS + 200), 500) << "the first note";
  EXPECT_GT(peak(samples, 3 * BEAT_MS, 3 * BEAT_MS + 200), 500) << "the second note";
  EXPECT_LE(peak(samples, 5 * BEAT_MS + 100, 6 * BEAT_MS - 10), silence) << "the rest before the last note";
  EXPECT_GT(peak(samples, 6 * BEAT_MS, 6 * BEAT_MS + 200), 500) << "the last note";
  const double lengthMs = samples.size() / 2 / 44.1;
  EXPECT_GT(lengthMs, 6.5 * BEAT_MS) << "the render goes on to the song's end";
  EXPECT_LT(lengthMs, 6.5 * BEAT_MS + 2000) << "and stops after a short tail";
}

}  // namespace
