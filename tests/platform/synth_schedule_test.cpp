// Where the built-in synthesizer plays each message in its audio: buffers asked for on a jittery
// clock, stamped messages at their frame plus the latency, messages sent at once one buffer later,
// those sent behind the stamped ones never before them, late ones counted.
#include "platform/multimedia/synth_schedule.h"

#include "platform/multimedia/midi_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr double RATE = 48000.0;
constexpr std::uint32_t PERIOD = 256;

MidiTime atMs(double ms) { return static_cast<MidiTime>(std::llround(ms * 4294967296.0)); }

// The frames each message was played at, counted from the first buffer's first frame, and whether
// the spans rendered cover every frame exactly once, in order.
class RecordingSink : public SynthSink {
 public:
  void play(const SynthMessage& m) override { played.push_back({m.message, bufferFirst + rendered}); }
  void render(std::uint32_t from, std::uint32_t to) override {
    if (from != rendered || to <= from) spansWhole = false;
    rendered = to;
  }
  void beginBuffer() { rendered = 0; }
  void endBuffer(std::uint32_t frames) {
    if (rendered != frames) spansWhole = false;
    bufferFirst += frames;
  }

  struct Played {
    std::uint32_t message;
    std::uint64_t frame;
  };
  std::vector<Played> played;
  bool spansWhole = true;

 private:
  std::uint64_t bufferFirst = 0;
  std::uint32_t rendered = 0;
};

// Buffers of PERIOD frames asked for at their ideal times plus a lateness, starting at layer time
// `startMs`: up to `lateMs` on every request and 15 ms on every 37th, as a driver's thread wakes
// late on a busy machine; `before(n)` runs before buffer n is asked for.
template <typename Before>
void runBuffers(SynthSchedule& schedule, RecordingSink& sink, int buffers, double startMs, double lateMs,
                Before before) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lateness(0.0, lateMs);
  for (int n = 0; n < buffers; ++n) {
    before(n);
    const double ideal = startMs + n * PERIOD * 1000.0 / RATE;
    const double late = lateMs > 0 ? lateness(random) + (n % 37 == 36 ? 15.0 : 0.0) : 0.0;
    sink.beginBuffer();
    schedule.fill(PERIOD, atMs(ideal + late), sink);
    sink.endBuffer(PERIOD);
  }
}

double frameOfMs(double ms, double startMs) { return (ms - startMs) * RATE / 1000.0; }

TEST(SynthSchedule, StampedMessagesPlayAtTheirFramePlusTheLatencyDespiteADriverThatWakesLate) {
  // Stamps on a grid that is no multiple of the buffer, sent well before their buffers come.
  SynthSchedule schedule(RATE, PERIOD);
  RecordingSink sink;
  const double start = 1000.0;
  std::vector<double> stamps;
  for (int i = 0; i < 40; ++i) stamps.push_back(1100.0 + i * 37.3);
  std::size_t sent = 0;
  runBuffers(schedule, sink, 400, start, 3.0, [&](int n) {
    const double now = start + n * PERIOD * 1000.0 / RATE;
    while (sent < stamps.size() && stamps[sent] < now + 5.0) {
      ASSERT_TRUE(schedule.pushStamped(0x90 + static_cast<std::uint32_t>(sent << 8), nullptr, atMs(stamps[sent])));
      ++sent;
    }
  });
  ASSERT_EQ(sink.played.size(), stamps.size());
  EXPECT_TRUE(sink.spansWhole);
  EXPECT_EQ(schedule.lateCount(), 0u);
  const double latencyMs = schedule.latencyUs() / 1000.0;
  EXPECT_GT(latencyMs, PERIOD * 1000.0 / RATE) << "the latency holds at least one buffer";
  // Against the ideal frame, the errors stay within a few frames of each other, far below the 3 ms
  // (144 frames) the requests wake late and the 256 frames a message played on arrival would be
  // off by; what they have in common is a constant delay.
  double low = 1e9, high = -1e9;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    EXPECT_EQ(sink.played[i].message, 0x90 + static_cast<std::uint32_t>(i << 8)) << "order kept";
    const double error = static_cast<double>(sink.played[i].frame) - frameOfMs(stamps[i] + latencyMs, start);
    low = std::min(low, error);
    high = std::max(high, error);
  }
  std::printf("errors %.1f to %.1f frames\n", low, high);
  EXPECT_LT(high - low, 32.0) << "spread of the errors in frames";
  EXPECT_GT(low, -32.0);
  EXPECT_LT(high, 32.0);
}

TEST(SynthSchedule, AtOnceGoesABufferLaterBehindStampedNotBeforeTheLastStampedLateOnesAreCounted) {
  SynthSchedule schedule(RATE, PERIOD);
  RecordingSink sink;
  const double start = 0.0;
  const double bufferMs = PERIOD * 1000.0 / RATE;
  runBuffers(schedule, sink, 60, start, 0.0, [&](int n) {
    const double now = start + n * bufferMs;
    if (n == 10) {
      ASSERT_TRUE(schedule.pushAtOnce(1, nullptr, atMs(now - 2.0)));  // sent 2 ms before this buffer
      ASSERT_TRUE(schedule.pushStamped(2, nullptr, atMs(now + 3.0)));
      ASSERT_TRUE(schedule.pushBehindStamped(3, nullptr, atMs(now - 1.0)));  // a stop's release
    }
    if (n == 40) {
      ASSERT_TRUE(schedule.pushStamped(4, nullptr, atMs(now - 100.0)));  // after a stall
    }
  });
  ASSERT_EQ(sink.played.size(), 4u);
  const double latencyMs = schedule.latencyUs() / 1000.0;
  const double tenth = 10 * bufferMs;
  EXPECT_EQ(sink.played[0].message, 1u);
  EXPECT_NEAR(static_cast<double>(sink.played[0].frame), frameOfMs(tenth - 2.0 + bufferMs, start), 1.0);
  EXPECT_EQ(sink.played[1].message, 2u);
  EXPECT_NEAR(static_cast<double>(sink.played[1].frame), frameOfMs(tenth + 3.0 + latencyMs, start), 1.0);
  EXPECT_EQ(sink.played[2].message, 3u);
  EXPECT_EQ(sink.played[2].frame, sink.played[1].frame) << "the release waits for the stamped note";
  EXPECT_EQ(sink.played[3].message, 4u);
  EXPECT_EQ(sink.played[3].frame, 40 * PERIOD) << "a late one goes at the start of the next buffer";
  EXPECT_EQ(schedule.lateCount(), 1u);
  EXPECT_TRUE(sink.spansWhole);
}

TEST(SynthSchedule, ADriverThatStalledIsFollowedAtOnceAndWhatIsLeftCanBeDropped) {
  SynthSchedule schedule(RATE, PERIOD);
  RecordingSink sink;
  sink.beginBuffer();
  schedule.fill(PERIOD, atMs(500.0), sink);
  sink.endBuffer(PERIOD);
  // The next request comes 300 ms late: the clock starts again from it instead of creeping there.
  sink.beginBuffer();
  schedule.fill(PERIOD, atMs(805.333), sink);
  sink.endBuffer(PERIOD);
  EXPECT_EQ(schedule.bufferStart(), atMs(805.333));

  ASSERT_TRUE(schedule.pushStamped(9, nullptr, atMs(5000.0)));
  EXPECT_FALSE(schedule.drained());
  int dropped = 0;
  schedule.dropAll([&](const SynthMessage& m) { dropped += m.message == 9 ? 1 : 100; });
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(schedule.drained());
  // A full queue refuses instead of blocking; its last places take only releases.
  int notes = 0;
  while (schedule.pushAtOnce(0x643C90, nullptr, atMs(900.0)) && notes < 5000) ++notes;
  EXPECT_EQ(notes, static_cast<int>(SynthSchedule::CAPACITY - RELEASE_RESERVE));
  int releases = 0;
  while (schedule.pushAtOnce(0x403C80, nullptr, atMs(900.0)) && releases < 5000) ++releases;
  EXPECT_EQ(releases, static_cast<int>(RELEASE_RESERVE));
}

}  // namespace
