// Playback timing: a dense song played in real time, against a loop that only sleeps to the same
// ideal times on the same clock, in the same run.
//
// The song: 24 tracks of sixteenth notes (a note-on and a note-off each, 192 messages a beat) at
// 140 beats per minute, on the loopback devices. A thread of this program stands in for the
// multimedia timer: it wakes every timerInterval ms on absolute deadlines (CLOCK_MONOTONIC, real-
// time priority where granted), sets the loopback clock to the time elapsed, and runs the timer
// callback. Each message the engine sends is timed at its callback's wake-up and compared with
// the ideal time of its tick; the reference loop sleeps to each of those ideal times and measures
// how late it woke. Reported for timerInterval 1 and 6: lateness min, median, 99th percentile and
// max, the 99th percentile's excess over the reference's, and the engine's CPU time (the timer
// callback's thread time) as a share of one core.
//
//   build-*/bench/vlm_bench_playback_timing [SECONDS]
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/state_defaults.h"
#include "model/free_chain.h"
#include "model/locate.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"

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
bool askRealTime() {
  sched_param p{};
  p.sched_priority = sched_get_priority_max(SCHED_FIFO) / 2;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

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

  // The timer thread. It starts playback itself at one of its callbacks, so that the engine's
  // clock and the ideal times share their origin.
  std::atomic<bool> located{false}, done{false};
  std::atomic<bool> realTime{false};
  std::vector<std::pair<std::uint32_t, double>> sent;  // message, wake-up time (us)
  sent.reserve(static_cast<std::size_t>(beats) * 200);
  double startMs = 0, cpuUs = 0, playUs = 0;
  const double origin = nowUs();
  std::thread timer([&] {
    realTime = askRealTime();
    double next = origin;
    bool playing = false;
    std::vector<LoopbackMessage> batch;
    while (!done.load()) {
      next += intervalMs * 1000.0;
      sleepUntilUs(next);
      const double woke = nowUs();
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
    }
  });
  locate(SONG_START);  // served by the running timer
  located = true;
  timer.join();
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
  auto idealUs = [&](Tick tick) { return origin + (startMs + (tick - SONG_START) * 4096.0 * 2.0 / step) * 1000.0; };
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

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 15.0;
  arenaBase = static_cast<std::uint8_t*>(GET_POINTER_TO_DLL_DATA());
  std::printf("Playback timing: 24 tracks of sixteenths at 140 beats per minute, %.0f s per run\n", seconds);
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
  return 0;
}
