// Playback timing: a dense song played in real time, against a loop that only sleeps to the same
// ideal times on the same clock, in the same run.
//
// The song: 24 tracks of sixteenth notes (a note-on and a note-off each, 192 messages a beat) at
// 140 beats per minute, on the loopback devices. The multimedia timer the program ships drives
// them (its own thread, absolute deadlines on CLOCK_MONOTONIC, the real-time priority it asks
// for): each of its callbacks sets the loopback clock to the time elapsed and runs the engine's
// timer callback. Each message the engine sends is timed at its callback's wake-up and compared with
// the ideal time of its tick; the reference loop sleeps to each of those ideal times and measures
// how late it woke. Reported for timerInterval 1 and 6: lateness min, median, 99th percentile and
// max, the 99th percentile's excess over the reference's, and the engine's CPU time (the timer
// callback's thread time) as a share of one core. timerInterval 6 is the program's default.
//
// Then the same song through JACK (a server of the benchmark's own, dummy driver, 48 kHz,
// 256-frame period) to a receiving client, on the real timer, for timerInterval 1, 6 and 20: the
// error of every received message's frame against its ideal time (after the constant latency,
// taken as the median, is removed), against a reference in the same run that sleeps to the same
// ideal times and sends each message at once. Reported: |error| median, 99th percentile and max,
// the port's constant latency and the messages it counted late.
//
//   build-*/bench/vlm_bench_playback_timing [SECONDS]
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/state_defaults.h"
#include "model/engine_pause.h"
#include "model/engine_state.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "tests/platform/jack_server.h"

#include <jack/midiport.h>

namespace {

constexpr int TRACKS = 24;
constexpr int TEMPO = 14000;  // 140.00 beats per minute
constexpr Tick SIXTEENTH = 48;
constexpr Tick NOTE_LENGTH = 40;

double nowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
double threadCpuUs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
void sleepUntilUs(double us) {
  timespec t;
  t.tv_sec = static_cast<time_t>(us / 1e6);
  t.tv_nsec = static_cast<long>((us - t.tv_sec * 1e6) * 1e3);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}
// The reference asks for the priority the program's timer thread asks for
// (platform/multimedia/periodic_timer.cpp).
constexpr int TIMER_PRIORITY = 5;
bool askRealTime() {
  sched_param p{};
  p.sched_priority = TIMER_PRIORITY;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

double msPerTick() { return 60000.0 * 100.0 / (TEMPO * 192.0); }

int noteOf(int track) { return 36 + track; }
int channelOf(int track) { return track % 16; }
Tick offsetOf(int track) { return (track % 3) * 4; }

// Writes track t of pattern 0: sixteenths from 3072 for `beats` beats.
bool buildTrack(int t, int beats) {
  FarPtr at = beginChain();
  for (int i = 0; i < beats * 4; ++i) {
    const Tick on = SONG_START + i * SIXTEENTH + offsetOf(t);
    for (const auto& [time, kind, velocity] :
         {std::tuple{on, 0x90, 100}, std::tuple{on + NOTE_LENGTH, 0x80, 64}}) {
      const EventSlot slot =
          makeEventSlot(static_cast<std::uint8_t>(noteOf(t)), static_cast<std::uint8_t>(velocity),
                        static_cast<std::uint32_t>(time), static_cast<std::uint8_t>(kind | channelOf(t)));
      if (!putSlot(at, slot)) return false;
    }
  }
  if (!terminateChain(at)) return false;
  const FarPtr lastChunk = engineState().writeChunk;
  const FarPtr first = engineState().recStart;
  detachChain();
  TrackRecord& track = trackRecord(0, t);
  countChain(lastChunk, 0, t);
  track.firstEvent = track.playEvent = first;
  track.hasData = 1;
  track.channel = 16;  // events keep their channels
  return true;
}

struct Figures {
  double min, median, p99, max;
};
Figures figuresOf(std::vector<double> lateMs) {
  std::sort(lateMs.begin(), lateMs.end());
  auto at = [&](double q) { return lateMs[static_cast<std::size_t>(q * (lateMs.size() - 1))]; };
  return {lateMs.front(), at(0.5), at(0.99), lateMs.back()};
}

struct RunResult {
  Figures engine;
  Figures reference;
  double cpuShare;
  std::size_t messages;
  bool realTime;
};

RunResult run(int intervalMs, double seconds) {
  EngineState& s = engineState();
  std::memset(&s, 0, sizeof s);
  applyProgramDefaults(s);
  s.memBlocksWanted = 10;
  s.deviceA = 1;
  s.timerInterval = static_cast<std::int16_t>(intervalMs);
  setMultimediaBackend(MultimediaBackend::loopback);
  if (INIT_FUNC_IN_DLL() != 0 || !startUpSongStructure()) {
    std::fputs("the engine did not start\n", stderr);
    std::exit(1);
  }
  setSongTempo(TEMPO);
  const int beats = static_cast<int>(seconds * TEMPO / 100 / 60) + 2;
  for (int t = 0; t < TRACKS; ++t)
    if (!buildTrack(t, beats)) {
      std::fputs("the pool is too small for the song\n", stderr);
      std::exit(1);
    }
  const std::uint32_t step = s.tickStep;

  // The shipped timer's passes. The first one after locate starts playback, so that the engine's
  // clock and the ideal times share their origin.
  std::atomic<bool> located{false}, done{false};
  std::atomic<bool> realTime{false};
  std::vector<std::pair<std::uint32_t, double>> sent;  // message, wake-up time (us)
  sent.reserve(static_cast<std::size_t>(beats) * 200);
  double startMs = 0, cpuUs = 0, playUs = 0;
  bool playing = false, first = true;
  std::vector<LoopbackMessage> batch;
  const double origin = nowUs();
  std::function<void()> pass = [&] {
    if (done.load()) return;
    const double woke = nowUs();
    if (first) {
      int policy = 0;
      sched_param priority{};
      realTime = pthread_getschedparam(pthread_self(), &policy, &priority) == 0 && policy == SCHED_FIFO;
      first = false;
    }
    setLoopbackClock(static_cast<std::uint32_t>((woke - origin) / 1000.0));
    if (!playing && located.load()) {
      startMs = s.engineClockMs;
      playUs = woke;
      sharedStore(&s.stopped, std::int16_t{0});
      playing = true;
    }
    const double cpu0 = threadCpuUs();
    tickLoopbackTimers();
    if (playing) cpuUs += threadCpuUs() - cpu0;
    batch = loopbackSent(0);
    clearLoopbackSent();
    for (const LoopbackMessage& m : batch) sent.emplace_back(m.shortMessage, woke);
    if (playing && woke - playUs >= seconds * 1e6) done = true;
  };
  const TimerId timer = startThreadTimer(
      static_cast<std::uint32_t>(intervalMs),
      [](std::uint32_t, std::uint32_t, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
        (*reinterpret_cast<std::function<void()>*>(user))();
      },
      reinterpret_cast<std::uintptr_t>(&pass));
  if (timer == 0) {
    std::fputs("the timer did not start\n", stderr);
    std::exit(1);
  }
  locate(SONG_START);  // served by the running timer
  located = true;
  while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  killPeriodicTimer(timer);
  const double wallUs = nowUs() - playUs;
  CLEANUP_FUNC_IN_DLL();

  // Each message against the ideal time of its tick: the events of one track and kind leave in
  // order, so they are matched first to first.
  std::map<std::uint32_t, std::deque<Tick>> due;  // (status, note) -> ticks
  for (int t = 0; t < TRACKS; ++t)
    for (int i = 0; i < beats * 4; ++i) {
      const Tick on = SONG_START + i * SIXTEENTH + offsetOf(t);
      due[(0x90 | channelOf(t)) | noteOf(t) << 8].push_back(on);
      due[(0x80 | channelOf(t)) | noteOf(t) << 8].push_back(on + NOTE_LENGTH);
    }
  (void)step;
  auto idealUs = [&](Tick tick) { return origin + (startMs + (tick - SONG_START) * msPerTick()) * 1000.0; };
  std::vector<double> engineLate, idealTimes;
  for (const auto& [message, woke] : sent) {
    auto& queue = due[message & 0xFFFF];
    if (queue.empty()) continue;
    const double ideal = idealUs(queue.front());
    queue.pop_front();
    engineLate.push_back((woke - ideal) / 1000.0);
    idealTimes.push_back(ideal);
  }

  // The reference: the same thread set-up sleeping to each distinct ideal time.
  std::sort(idealTimes.begin(), idealTimes.end());
  idealTimes.erase(std::unique(idealTimes.begin(), idealTimes.end()), idealTimes.end());
  std::vector<double> referenceLate;
  std::thread reference([&] {
    askRealTime();
    const double shift = nowUs() + 100000.0 - idealTimes.front();
    for (double ideal : idealTimes) {
      sleepUntilUs(ideal + shift);
      referenceLate.push_back((nowUs() - ideal - shift) / 1000.0);
    }
  });
  reference.join();
  return {figuresOf(engineLate), figuresOf(referenceLate), cpuUs / wallUs, engineLate.size(), realTime.load()};
}

// --- Through JACK -------------------------------------------------------------------------

constexpr unsigned JACK_RATE = 48000;
constexpr unsigned JACK_PERIOD = 256;

// A client that notes the frame of every event arriving at its input.
class FrameReceiver {
 public:
  struct Event {
    jack_nframes_t frame;
    std::uint32_t message;
  };
  explicit FrameReceiver(std::size_t capacity) : events_(capacity) {}
  bool open(const JackServer& server) {
    client_ = server.openClient("bench");
    if (client_ == nullptr) return false;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, process, this);
    return in_ != nullptr && jack_activate(client_) == 0;
  }
  ~FrameReceiver() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  void clear() { count_.store(0); }
  std::vector<Event> events() const {
    return std::vector<Event>(events_.begin(), events_.begin() + static_cast<long>(std::min(count_.load(), events_.size())));
  }

 private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<FrameReceiver*>(arg);
    void* buffer = jack_port_get_buffer(self->in_, frames);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    const std::uint32_t n = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < n; ++i) {
      jack_midi_event_t e;
      const std::size_t at = self->count_.load();
      if (jack_midi_event_get(&e, buffer, i) != 0 || at >= self->events_.size() || e.size < 2) continue;
      self->events_[at] = {start + e.time, static_cast<std::uint32_t>(e.buffer[0] | e.buffer[1] << 8)};
      self->count_.store(at + 1);
    }
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  std::vector<Event> events_;
  std::atomic<std::size_t> count_{0};
};

int jackDevice(const char* wanted) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const int count = midiOutputCount();
    for (int k = 0; k < count; ++k) {
      char name[256];
      if (midiOutputName(k, name, sizeof name) == MM_OK && std::strcmp(name, wanted) == 0) return k;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// (status, note) -> the ticks of that message, in order.
std::map<std::uint32_t, std::deque<Tick>> dueTicks(int beats) {
  std::map<std::uint32_t, std::deque<Tick>> due;
  for (int t = 0; t < TRACKS; ++t)
    for (int i = 0; i < beats * 4; ++i) {
      const Tick on = SONG_START + i * SIXTEENTH + offsetOf(t);
      due[(0x90 | channelOf(t)) | noteOf(t) << 8].push_back(on);
      due[(0x80 | channelOf(t)) | noteOf(t) << 8].push_back(on + NOTE_LENGTH);
    }
  return due;
}

// |error| of each received message against its ideal time, the median error (the constant
// latency) taken off; only messages due before limitMs count (the stop switches off what sounds).
Figures errorFigures(const std::vector<FrameReceiver::Event>& got, int beats, double limitMs, std::size_t* matched) {
  auto due = dueTicks(beats);
  std::vector<double> error;
  for (const FrameReceiver::Event& e : got) {
    auto& queue = due[e.message & 0xFFFF];
    if (queue.empty()) continue;
    const double idealMs = (queue.front() - SONG_START) * msPerTick();
    queue.pop_front();
    if (idealMs > limitMs) continue;
    error.push_back(static_cast<std::int32_t>(e.frame - got.front().frame) * 1000.0 / JACK_RATE - idealMs);
  }
  *matched = error.size();
  if (error.empty()) return {0, 0, 0, 0};
  std::vector<double> sorted = error;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  for (double& v : error) v = std::abs(v - median);
  return figuresOf(error);
}

struct JackResult {
  Figures stamped;
  Figures reference;
  std::size_t messages;
  MidiOutputTiming timing;
};

JackResult runJack(const JackServer& server, FrameReceiver& receiver, int intervalMs, double seconds) {
  EngineState& s = engineState();
  std::memset(&s, 0, sizeof s);
  applyProgramDefaults(s);
  s.memBlocksWanted = 10;
  setMultimediaBackend(MultimediaBackend::system);
  const int device = jackDevice("JACK: bench:in");
  if (device < 0) {
    std::fputs("the receiving client is not listed\n", stderr);
    std::exit(1);
  }
  s.deviceA = static_cast<std::int16_t>(device + 1);
  s.timerInterval = static_cast<std::int16_t>(intervalMs);
  if (INIT_FUNC_IN_DLL() != 0 || !startUpSongStructure() || s.hMidiOutA == 0) {
    std::fputs("the engine did not start on JACK\n", stderr);
    std::exit(1);
  }
  (void)server;
  setSongTempo(TEMPO);
  const int beats = static_cast<int>(seconds * TEMPO / 100 / 60) + 2;
  for (int t = 0; t < TRACKS; ++t)
    if (!buildTrack(t, beats)) {
      std::fputs("the pool is too small for the song\n", stderr);
      std::exit(1);
    }
  locate(SONG_START);
  receiver.clear();
  sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  pauseForEdit();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  JackResult result{};
  midiOutputTiming(s.hMidiOutA, &result.timing);
  std::vector<FrameReceiver::Event> got = receiver.events();
  result.stamped = errorFigures(got, beats, seconds * 1000.0 - 50.0, &result.messages);
  CLEANUP_FUNC_IN_DLL();

  // The reference: each message sent at once at its ideal time, by a thread that sleeps to it.
  MidiHandle out = 0;
  openMidiOutput(&out, device, [](std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}, 0);
  std::vector<std::pair<double, std::uint32_t>> plan;  // ideal ms, message
  for (const auto& [message, ticks] : dueTicks(beats))
    for (Tick t : ticks) {
      const double ms = (t - SONG_START) * msPerTick();
      if (ms < seconds * 1000.0) plan.emplace_back(ms, message | 100u << 16);
    }
  std::sort(plan.begin(), plan.end());
  receiver.clear();
  std::thread reference([&] {
    askRealTime();
    const double start = nowUs() + 50000.0;
    for (const auto& [ms, message] : plan) {
      sleepUntilUs(start + ms * 1000.0);
      sendShortMessage(out, message);
    }
  });
  reference.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::size_t matched = 0;
  result.reference = errorFigures(receiver.events(), beats, seconds * 1000.0 - 50.0, &matched);
  closeMidiOutput(out);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 15.0;
  arenaBase = static_cast<std::uint8_t*>(GET_POINTER_TO_DLL_DATA());
  std::printf("Playback timing: 24 tracks of sixteenths at 140 beats per minute, %.0f s per run, on the\n"
              "program's own timer thread; timerInterval 6 is the program's default\n",
              seconds);
  std::printf("lateness in ms (min / median / p99 / max); p99 excess = engine p99 - reference p99\n");
  for (int interval : {1, 6}) {
    const RunResult r = run(interval, seconds);
    std::printf("timerInterval %d ms%s: %zu messages\n", interval, r.realTime ? "" : " (no real-time priority)",
                r.messages);
    std::printf("  engine    %7.3f %7.3f %7.3f %7.3f\n", r.engine.min, r.engine.median, r.engine.p99, r.engine.max);
    std::printf("  reference %7.3f %7.3f %7.3f %7.3f\n", r.reference.min, r.reference.median, r.reference.p99,
                r.reference.max);
    std::printf("  p99 excess %.3f ms; engine CPU %.3f%% of one core\n", r.engine.p99 - r.reference.p99,
                100.0 * r.cpuShare);
  }

  JackServer server(JACK_RATE, JACK_PERIOD);
  if (!server.running()) {
    std::puts("JACK: jackd with the dummy driver did not start; no JACK figures");
    return 0;
  }
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  FrameReceiver receiver(1 << 20);
  if (!receiver.open(server)) {
    std::puts("JACK: the receiving client did not open; no JACK figures");
    return 0;
  }
  std::printf("Through JACK (dummy driver, %u Hz, %u-frame period): |received - ideal| in ms, the constant\n"
              "latency taken off (median / p99 / max); reference: sent at once at the ideal times\n",
              JACK_RATE, JACK_PERIOD);
  for (int interval : {1, 6, 20}) {
    const JackResult r = runJack(server, receiver, interval, seconds);
    std::printf("timerInterval %d ms: %zu messages, latency %.3f ms, %u late\n", interval, r.messages,
                r.timing.latencyUs / 1000.0, r.timing.lateMessages);
    std::printf("  stamped   %7.3f %7.3f %7.3f\n", r.stamped.median, r.stamped.p99, r.stamped.max);
    std::printf("  reference %7.3f %7.3f %7.3f\n", r.reference.median, r.reference.p99, r.reference.max);
  }
  return 0;
}
