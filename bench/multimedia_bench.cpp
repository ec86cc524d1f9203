// The multimedia layer's two speed figures, each against a reference taken in the same run:
//   - the periodic timer: how far its 1000th callback falls behind the 1000th deadline, against a
//     loop that sleeps 1 ms at a time (what relative sleeps drift to);
//   - the built-in synthesizer rendering off line: seconds of audio per second of work, against
//     real time (the audio clock itself), for a dense General MIDI passage.
//
//   build-*/bench/vlm_bench_multimedia
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/multimedia/gm_synth.h"
#include "platform/multimedia/multimedia.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TICKS = 1000;

struct TimerRun {
  std::atomic<int> count{0};
  Clock::time_point start;
  Clock::time_point last;
};

void onTick(std::uint32_t, std::uint32_t, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
  auto* run = reinterpret_cast<TimerRun*>(user);
  if (run->count.load() < TICKS) {
    run->last = Clock::now();
    run->count.fetch_add(1);
  }
}

// Milliseconds the 1000th callback of a 1-ms periodic timer comes after its deadline.
double timerDrift() {
  TimerRun run;
  run.start = Clock::now();
  const TimerId id = startPeriodicTimer(1, onTick, reinterpret_cast<std::uintptr_t>(&run));
  if (id == 0) return -1;
  while (run.count.load() < TICKS) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  killPeriodicTimer(id);
  return std::chrono::duration<double, std::milli>(run.last - run.start).count() - TICKS;
}

// The same for a loop of relative 1-ms sleeps.
double sleepLoopDrift() {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < TICKS; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() - TICKS;
}

// Seconds of audio rendered per second of work: 16 channels, a chord change every 100 ms.
double renderSpeed(GmSynth& synth) {
  constexpr std::uint32_t RATE = 48000;
  constexpr std::uint32_t SECONDS = 20;
  std::vector<SynthEvent> events;
  for (std::uint32_t step = 0; step < SECONDS * 10; ++step) {
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
      auto noteAt = [channel](std::uint32_t s) { return 36 + (s * 7 + channel * 5) % 48; };
      const std::uint32_t frame = step * RATE / 10;
      if (step > 0) events.push_back({frame, 0x80 | channel | noteAt(step - 1) << 8, nullptr, 0});
      events.push_back({frame, 0x90 | channel | noteAt(step) << 8 | 100u << 16, nullptr, 0});
    }
  }
  std::sort(events.begin(), events.end(), [](const SynthEvent& a, const SynthEvent& b) { return a.frame < b.frame; });
  std::vector<std::int16_t> audio(2 * static_cast<std::size_t>(RATE) * SECONDS);
  const Clock::time_point start = Clock::now();
  renderGmSynth(synth, events.data(), events.size(), audio.data(), RATE * SECONDS);
  const double work = std::chrono::duration<double>(Clock::now() - start).count();
  return SECONDS / work;
}

}  // namespace

int main() {
  setMultimediaBackend(MultimediaBackend::system);
  const double timer = timerDrift();
  const double sleeps = sleepLoopDrift();
  std::printf("periodic timer, %d ticks of 1 ms: %.3f ms behind; relative sleeps: %.3f ms behind (ratio %.3f)\n",
              TICKS, timer, sleeps, sleeps > 0 ? timer / sleeps : 0.0);

  GmSynth synth(48000);
  if (!synth.loaded()) {
    std::printf("no SoundFont at %s: render speed not measured\n", gmSoundFontPath().c_str());
    return 0;
  }
  std::printf("off-line rendering, 16 voices changing every 100 ms: %.1f times real time\n", renderSpeed(synth));
  return 0;
}
