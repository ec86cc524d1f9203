// sortTrack on a 100,000-event track against std::stable_sort of the same events decoded into an
// array, in the same run. Two orders: every event displaced by a few places (as after a quantize)
// and reverse time order. Prints the best of several runs of each and their ratio.
//
//   build-*/bench/vlm_bench_sort_track
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "model/chain_order.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"

namespace {

constexpr int EVENTS = 100000;
constexpr int RUNS = 15;

struct Track {
  std::vector<EventSlot> slots;                 // raw slots in chain order
  std::vector<std::vector<EventSlot>> events;  // the same, one entry per event
};

// Notes and controllers with one short system exclusive message in every hundred events.
Track makeTrack(const std::vector<std::uint32_t>& times, std::mt19937& rng) {
  Track t;
  for (std::uint32_t time : times) {
    std::vector<EventSlot> e;
    if (rng() % 100 == 0) {
      e.push_back(makeEventSlot(0x41, 0x10, time, 0xF0));
      e.push_back(makeEventSlot(0x42, 0x12, 0x10203, 0x12));
      e.push_back(makeEventSlot(0x40, 0xF7, 0, 0x00));
    } else {
      // Drawn one by one: the order of function arguments is not fixed.
      const auto kind = static_cast<std::uint8_t>(0x90 | (rng() % 16));
      const auto note = static_cast<std::uint8_t>(rng() % 128);
      const auto velocity = static_cast<std::uint8_t>(1 + rng() % 127);
      e.push_back(makeEventSlot(note, velocity, time, kind));
    }
    t.slots.insert(t.slots.end(), e.begin(), e.end());
    t.events.push_back(std::move(e));
  }
  return t;
}

FarPtr writeChain(const std::vector<EventSlot>& slots) {
  FarPtr pos = beginChain();
  const FarPtr first = pos;
  for (const EventSlot& s : slots) putSlot(pos, s);
  if (!terminateChain(pos)) {
    std::fprintf(stderr, "pool too small for the benchmark track\n");
    std::exit(1);
  }
  detachChain();
  return first;
}

// Puts the unsorted slots back into the chain's places.
void refill(FarPtr first, const std::vector<EventSlot>& slots) {
  FarPtr p = first;
  for (const EventSlot& s : slots) {
    std::memcpy(farToHost(p), s.bytes, SLOT_SIZE);
    p = nextSlot(p);
  }
}

template <class Prepare, class Run>
double bestSeconds(Prepare prepare, Run run) {
  double best = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    best = std::min(best, d.count());
  }
  return best;
}

struct Decoded {
  std::uint32_t time;
  const std::vector<EventSlot>* slots;
};

void compare(const char* name, const Track& track) {
  const FarPtr first = writeChain(track.slots);
  const double ours = bestSeconds([&] { refill(first, track.slots); }, [&] { sortTrack(first); });

  std::vector<Decoded> input;
  for (const auto& e : track.events)
    input.push_back({static_cast<std::uint32_t>(e[0].bytes[2] | e[0].bytes[3] << 8 | (e[0].bytes[4] & 0x0F) << 16), &e});
  std::vector<Decoded> work;
  const double reference = bestSeconds([&] { work = input; }, [&] {
    std::stable_sort(work.begin(), work.end(), [](const Decoded& a, const Decoded& b) { return a.time < b.time; });
  });
  std::printf("%-28s sortTrack %8.3f ms   std::stable_sort %8.3f ms   ratio %5.2f\n", name, ours * 1e3,
              reference * 1e3, ours / reference);
  releaseChain(first, [&] {
    int n = 0;
    for (FarPtr c = first - FIRST_EVENT_OFFSET; c != 0; c = getLink(c + LINK_NEXT_OFFSET)) ++n;
    return n;
  }());
}

}  // namespace

int main() {
  EngineState& st = engineState();
  std::memset(&st, 0, sizeof st);
  st.memBlocksWanted = 12;
  if (buildPool() != 0) {
    std::fprintf(stderr, "no pool\n");
    return 1;
  }
  std::mt19937 rng(2024);

  // (a) sorted times 8 ticks apart, each moved by up to three places either way.
  std::vector<std::uint32_t> quantized(EVENTS);
  for (int i = 0; i < EVENTS; ++i)
    quantized[i] = 3072 + 8 * i + static_cast<std::uint32_t>(static_cast<int>(rng() % 7) - 3) * 8;
  // (b) falling times.
  std::vector<std::uint32_t> reversed(EVENTS);
  for (int i = 0; i < EVENTS; ++i) reversed[i] = 3072 + 8 * (EVENTS - i);

  std::printf("%d events, best of %d runs\n", EVENTS, RUNS);
  compare("displaced by a few places", makeTrack(quantized, rng));
  compare("reverse time order", makeTrack(reversed, rng));
  freePool();
  return 0;
}
