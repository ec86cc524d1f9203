// The soak run: one process, as the program runs for hours, plays a dense song in a cycle to a
// JACK port, records what a second JACK client floods into its input at the wire's rate (one
// three-byte message every 0.96 ms), and between takes saves the song, imports a Standard MIDI
// File into it and loads it again, for the given number of minutes. It reports the process's
// memory against its start (after the first round, when every buffer has been touched), the
// notes left sounding at the receiver, the drift of the song clock against JACK's frame clock,
// and every message the program showed. Exits 1 when memory grew by 1 MiB or more, a note or
// pedal was left on, the pool lost its invariants or a message other than the flood's appeared.
//
//   vlm_soak_run MINUTES SCRATCH_DIR     (JACK_DEFAULT_SERVER names the server; see scripts/soak.sh)
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/devices.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/transport.h"
#include "platform/multimedia/posted_messages.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/windowing_backend.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "shell/engine_link.h"
#include "tests/support/chain_checker.h"

namespace {

constexpr double TEMPO = 140.0;
constexpr int TICKS_PER_SIXTEENTH = 48;
constexpr int TRACKS = 23;       // the song's; the flood is recorded into track 24
constexpr int RECORD_TRACK = 23;
constexpr int CYCLE_BARS = 4;
constexpr int POOL_BLOCKS = 40;
constexpr auto TAKE_LENGTH = std::chrono::seconds(20);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);
constexpr double WIRE_MESSAGES_PER_SECOND = 31250.0 / 10 / 3;  // 10 bits a byte, 3 bytes a message
constexpr int DRIFT_CHANNEL = 0, DRIFT_KEY = 36;                // track 1's note: every sixteenth

// ---- The dense song, as a Standard MIDI File --------------------------------------------------

void put32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
}
void putVarLen(std::string& out, std::uint32_t v) {
  char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<char>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n--) out.push_back(static_cast<char>(bytes[n] | (n ? 0x80 : 0)));
}

// 23 tracks of sixteenths over four bars at 140 beats per minute, each on its own key; track t on
// channel t mod 16.
std::string denseSong() {
  std::string file = "MThd";
  put32(file, 6);
  file += std::string("\0\1", 2);
  file.push_back(0);
  file.push_back(static_cast<char>(TRACKS + 1));
  file += std::string("\0\xC0", 2);  // 192 ticks a quarter
  std::string conductor;
  conductor += std::string("\0\xFF\x51\x03", 4);
  const auto micros = static_cast<std::uint32_t>(std::lround(60e6 / TEMPO));
  for (int s = 16; s >= 0; s -= 8) conductor.push_back(static_cast<char>(micros >> s));
  conductor += std::string("\0\xFF\x2F\0", 4);
  file += "MTrk";
  put32(file, static_cast<std::uint32_t>(conductor.size()));
  file += conductor;
  for (int t = 0; t < TRACKS; ++t) {
    std::string track;
    const char channel = static_cast<char>(t % 16);
    const char key = static_cast<char>(DRIFT_KEY + t);
    for (int n = 0; n < CYCLE_BARS * 16; ++n) {
      putVarLen(track, n == 0 ? 0 : TICKS_PER_SIXTEENTH / 2);
      track.push_back(static_cast<char>(0x90 | channel));
      track.push_back(key);
      track.push_back(100);
      putVarLen(track, TICKS_PER_SIXTEENTH / 2);
      track.push_back(static_cast<char>(0x80 | channel));
      track.push_back(key);
      track.push_back(64);
    }
    track += std::string("\0\xFF\x2F\0", 4);
    file += "MTrk";
    put32(file, static_cast<std::uint32_t>(track.size()));
    file += track;
  }
  return file;
}

// ---- The JACK side: a receiver that keeps what sounds, and a flood at the wire's rate ---------

class Receiver {
 public:
  Receiver() {
    client_ = jack_client_open("soak-monitor", JackNoStartServer, nullptr);
    if (!client_) return;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
  }
  ~Receiver() {
    if (client_) jack_client_close(client_);
  }
  bool ready() const { return client_ && port_; }
  int rate() const { return static_cast<int>(jack_get_sample_rate(client_)); }
  // Notes and pedals on now.
  std::string soundingList() const {
    std::string list;
    for (int c = 0; c < 16; ++c) {
      for (int k = 0; k < 128; ++k)
        if (notes_[c][k].load() > 0) list += " " + std::to_string(c + 1) + "/" + std::to_string(k);
      if (pedal_[c].load()) list += " pedal " + std::to_string(c + 1);
    }
    return list;
  }
  int sounding() const {
    int n = 0;
    for (const auto& c : notes_) n += std::count_if(c.begin(), c.end(), [](const std::atomic<int>& k) { return k.load() > 0; });
    for (const auto& p : pedal_) n += p.load() ? 1 : 0;
    return n;
  }
  void startTimes() { timeCount_.store(0); }
  // Counted once, the notes left on are not counted again at the next stop.
  void forget() {
    for (auto& c : notes_)
      for (auto& k : c) k.store(0);
    for (auto& p : pedal_) p.store(false);
  }
  std::vector<jack_nframes_t> times() const {
    return {times_.begin(), times_.begin() + std::min<int>(timeCount_.load(), CAPACITY)};
  }
  long messages() const { return messages_.load(); }

 private:
  static constexpr int CAPACITY = 1 << 16;
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Receiver*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    const std::uint32_t n = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < n; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) != 0 || e.size < 3) continue;
      self->messages_.fetch_add(1);
      const int kind = e.buffer[0] & 0xF0, channel = e.buffer[0] & 0x0F, key = e.buffer[1] & 0x7F;
      if (kind == 0x90 && e.buffer[2] != 0) {
        self->notes_[channel][key].fetch_add(1);
        if (channel == DRIFT_CHANNEL && key == DRIFT_KEY) {
          const int at = self->timeCount_.load();
          if (at < CAPACITY) {
            self->times_[at] = start + e.time;
            self->timeCount_.store(at + 1);
          }
        }
      } else if (kind == 0x80 || kind == 0x90) {
        if (self->notes_[channel][key].load() > 0) self->notes_[channel][key].fetch_sub(1);
      } else if (kind == 0xB0 && key == 64) {
        self->pedal_[channel].store(e.buffer[2] >= 64);
      } else if (kind == 0xB0 && (key == 123 || key == 120)) {
        for (auto& k : self->notes_[channel]) k.store(0);
      }
    }
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::array<std::array<std::atomic<int>, 128>, 16> notes_{};
  std::array<std::atomic<bool>, 16> pedal_{};
  std::vector<jack_nframes_t> times_ = std::vector<jack_nframes_t>(CAPACITY);
  std::atomic<int> timeCount_{0};
  std::atomic<long> messages_{0};
};

class Flood {
 public:
  Flood() {
    client_ = jack_client_open("soak-flood", JackNoStartServer, nullptr);
    if (!client_) return;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    framesPerMessage_ = jack_get_sample_rate(client_) / WIRE_MESSAGES_PER_SECOND;
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
  }
  ~Flood() {
    if (client_) jack_client_close(client_);
  }
  bool ready() const { return client_ && port_; }
  void run(bool on) { on_.store(on); }
  long sent() const { return sent_.load(); }

 private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Flood*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    // Stopping waits for the note-off of the pair, as a player lets go of the last key.
    if (!self->on_.load() && self->sent_.load() % 2 == 0) return 0;
    // Note on and off in turn over two octaves of channel 2, so that nothing is left held.
    for (; self->next_ < frames; self->next_ += self->framesPerMessage_) {
      const long k = self->sent_.load();
      const std::uint8_t key = static_cast<std::uint8_t>(48 + (k / 2) % 24);
      const std::uint8_t message[3] = {static_cast<std::uint8_t>(k % 2 ? 0x81 : 0x91), key,
                                       static_cast<std::uint8_t>(k % 2 ? 64 : 90)};
      if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(self->next_), message, 3) != 0) break;
      self->sent_.fetch_add(1);
    }
    self->next_ -= frames;
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  double framesPerMessage_ = 46;
  double next_ = 0;
  std::atomic<bool> on_{false};
  std::atomic<long> sent_{0};
};

// ---- The program's side -----------------------------------------------------------------------

// Every box the program shows is kept with its text; questions take the safe answer.
class KeptMessages : public WindowingBackend {
 public:
  BoxAnswer showMessageBox(std::string_view text, BoxIcon, BoxButtons buttons) override {
    ++count[std::string(text)];
    return safeAnswer(buttons);
  }
  std::optional<std::string> runFileDialog(const FileDialogRequest&) override {
    if (nextPath.empty()) return std::nullopt;
    std::string path = nextPath;
    nextPath.clear();
    return path;
  }
  void showCursor(CursorShape) override {}
  void showWindowTitle(std::string_view) override {}
  std::map<std::string, int> count;
  std::string nextPath;
};

class SoakHooks : public EngineLinkHooks {
 public:
  void stopTransport() override { transportStop(); }
  void stopEngineBookkeeping() override { transportStopEngine(true); }
  void finishPunch() override { finishRecording(); }
};

int deviceIndex(FarPtr table, int count, int recordSize, const std::string& name) {
  for (int entry = 0; entry < count; ++entry)
    if (deviceEntryName(table, count, recordSize, entry) == name) return entry;
  return -1;
}

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void pollFor(std::chrono::milliseconds length, SoakHooks& hooks) {
  const auto until = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(POLL_INTERVAL);
    PostedMessage m;
    while (takePostedMessage(m)) handleEngineMessage(m);
    pollEngine(hooks);
  }
}

// Least-squares slope of received frames against the sixteenth each note stands for: the song
// clock's rate against JACK's, as milliseconds gained or lost per second.
double driftMsPerSecond(const std::vector<jack_nframes_t>& frames, int rate) {
  if (frames.size() < 20) return NAN;
  const double idealSeconds = 60.0 / TEMPO / 4;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const double x = static_cast<double>(i) * idealSeconds;
    const double y = static_cast<double>(static_cast<std::int32_t>(frames[i] - frames[0])) / rate;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return (slope - 1.0) * 1000.0;
}

bool loadFile(KeptMessages&, const std::string& path) {
  filePath = path;
  return loadSong(1) == 1;
}

bool saveFile(KeptMessages& boxes, const std::string& path) {
  boxes.nextPath = path;
  unlink(path.c_str());
  return saveSong() == 1;
}

void checkPool(std::map<std::string, int>& failed, const char* when) {
  if (const auto sound = poolIsConsistent(); !sound) ++failed[std::string("pool ") + when + ": " + sound.message()];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vlm_soak_run MINUTES SCRATCH_DIR\n", stderr);
    return 2;
  }
  const double minutes = std::atof(argv[1]);
  const std::string dir = argv[2];
  Receiver receiver;
  Flood flood;
  if (!receiver.ready() || !flood.ready()) {
    std::fputs("soak: no JACK server (start one and set JACK_DEFAULT_SERVER)\n", stderr);
    return 1;
  }
  KeptMessages boxes;
  setWindowingBackend(&boxes);

  // The device lists first, then the engine with the two JACK ports chosen by name.
  if (startEngine([] { engineState().memBlocksWanted = 1; }) != 0) return 1;
  const EngineState& lists = engineState();
  const int out = deviceIndex(lists.outNames, lists.outNameCount, OUT_NAME_RECORD, "JACK: soak-monitor:in");
  const int in = deviceIndex(lists.inNames, lists.inNameCount, IN_NAME_RECORD, "JACK: soak-flood:out");
  stopEngine();
  if (out < 0 || in < 0) {
    std::fputs("soak: the JACK ports are not listed\n", stderr);
    return 1;
  }
  if (startEngine([out, in] {
        EngineState& s = engineState();
        s.memBlocksWanted = POOL_BLOCKS;
        s.deviceA = static_cast<std::int16_t>(out);
        s.deviceB = 0;
        s.deviceIn = static_cast<std::int16_t>(in);
      }) != 0)
    return 1;
  EngineState& s = engineState();
  setTransportHooks({nullptr, &takeOverRecording, nullptr});
  std::map<std::string, int> failed;
  checkPool(failed, "at the start");

  const std::string midi = dir + "/dense.mid", base = dir + "/dense.sng", work = dir + "/work.sng";
  {
    std::ofstream(midi, std::ios::binary) << denseSong();
  }
  filePath = midi;
  if (!importMidiFile(1, 0, 1) || !saveFile(boxes, base)) {
    std::fputs("soak: the dense song was not made\n", stderr);
    return 1;
  }

  SoakHooks hooks;
  const auto begin = std::chrono::steady_clock::now();
  const auto end = begin + std::chrono::milliseconds(static_cast<long>(minutes * 60000));
  long startKiB = 0;
  int rounds = 0;
  double worstDrift = 0;
  std::vector<double> drifts;
  while (rounds == 0 || std::chrono::steady_clock::now() < end) {
    // A take: the cycle of four bars played, the flood recorded into the take pattern.
    checkPool(failed, "before loading the dense song");
    if (!loadFile(boxes, base)) ++failed["loading the dense song"];
    checkPool(failed, "after loading the dense song");
    s.songMode = 0;
    s.currentPattern = 0;
    s.currentTrack = RECORD_TRACK;
    s.leftLocator = 3072;
    s.rightLocator = 3072 + CYCLE_BARS * 768;
    s.cycle = 1;
    receiver.startTimes();
    flood.run(true);
    if (startRecording(askRecordMode()) != 1) ++failed["starting the recording"];
    pollFor(std::chrono::duration_cast<std::chrono::milliseconds>(TAKE_LENGTH), hooks);
    flood.run(false);
    transportStop();  // the Stop button: the take-over, and every note released
    // A stalled server takes the releases only once it runs again: the engine keeps asking.
    for (int i = 0; i < 500 && sharedLoad(&s.reqAllNotesOff, std::memory_order_acquire) != 0; ++i)
      pollFor(POLL_INTERVAL, hooks);
    pollFor(std::chrono::milliseconds(300), hooks);
    if (receiver.sounding() != 0) {
      ++failed["notes or pedals left on after a stop:" + receiver.soundingList()];
      receiver.forget();
    }
    checkPool(failed, "after the take-over");
    const double drift = driftMsPerSecond(receiver.times(), receiver.rate());
    drifts.push_back(drift);
    worstDrift = std::max(worstDrift, std::fabs(drift));

    // Between takes: save, import into another pattern, save again and load what was saved.
    if (!saveFile(boxes, work)) ++failed["saving the take"];
    checkPool(failed, "after saving");
    s.currentPattern = 2;
    filePath = midi;
    if (!importMidiFile(1, 0, 1)) ++failed["importing"];
    checkPool(failed, "after importing");
    if (!saveFile(boxes, work) || !loadFile(boxes, work)) ++failed["saving and loading again"];
    checkPool(failed, "after loading");
    ++rounds;
    if (rounds == 1) startKiB = residentKiB();
    if (rounds % 10 == 0) {
      std::printf("round %d: %ld KiB resident, drift %.4f ms/s, %d sounding\n", rounds, residentKiB(), drift,
                  receiver.sounding());
      std::fflush(stdout);
    }
  }
  transportStop();
  pollFor(std::chrono::milliseconds(500), hooks);
  const long endKiB = residentKiB();
  const int sounding = receiver.sounding();
  setTransportHooks({});
  stopEngine();
  setWindowingBackend(nullptr);

  std::sort(drifts.begin(), drifts.end());
  const double medianDrift = drifts.empty() ? NAN : drifts[drifts.size() / 2];
  int otherMessages = 0;
  std::printf("soak: %.1f minutes, %d rounds of a %lld-second take with save, import and load\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 60, rounds,
              static_cast<long long>(TAKE_LENGTH.count()));
  std::printf("memory: %ld KiB resident after the first round, %ld KiB at the end (%+ld KiB)\n", startKiB, endKiB,
              endKiB - startKiB);
  std::printf("flood: %ld messages sent; receiver got %ld messages of the song\n", flood.sent(), receiver.messages());
  std::printf("notes or pedals left on at the receiver: %d%s\n", sounding, receiver.soundingList().c_str());
  std::printf("song clock against JACK's frame clock: median %.4f ms/s, worst take %.4f ms/s\n", medianDrift,
              worstDrift);
  int unsound = 0;
  for (const auto& [what, n] : failed) {
    unsound += n;
    std::printf("failed %d times: %s\n", n, what.c_str());
  }
  for (const auto& [text, n] : boxes.count) {
    const bool flood10 = text == "Error 10!";
    if (!flood10) otherMessages += n;
    std::printf("message %s\"%s\" shown %d times\n", flood10 ? "(the flood's) " : "", text.c_str(), n);
  }
  const bool ok = endKiB - startKiB < 1024 && sounding == 0 && unsound == 0 && otherMessages == 0;
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
