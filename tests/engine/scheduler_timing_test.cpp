// The scheduler's timing on the manual clock: every played message carries the ideal time of its
// tick, the services and what is sent while stopped do not, and the song clock keeps time at
// every tempo.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/time_base.h"
#include "tests/engine/playback_fixture.h"

namespace {

using SchedulerTimingTest = PlaybackFixture;

constexpr Tick BEAT = 192;

// Ideal milliseconds from tick `from` to tick `to` at `hundredths` (beats per minute x 100).
double msBetween(Tick from, Tick to, int hundredths) { return (to - from) * 60000.0 * 100.0 / (BEAT * hundredths); }

struct Played {
  int status;
  int data1;
  int data2;
  LoopbackTiming timing;
  double dueMs;  // from the engine time where tick 3072 is due
  double sentMs;
};

std::vector<Played> played(int port, std::uint32_t startMs) {
  std::vector<Played> out;
  for (const LoopbackMessage& m : loopbackSent(port)) {
    if (!m.longData.empty()) continue;
    out.push_back({static_cast<int>(m.shortMessage & 0xFF), static_cast<int>((m.shortMessage >> 8) & 0xFF),
                   static_cast<int>((m.shortMessage >> 16) & 0xFF), m.timing,
                   midiTimeDifferenceMs(m.due, midiTimeOfMs(startMs)), static_cast<double>(m.timeMs - startMs)});
  }
  return out;
}

TEST_F(SchedulerTimingTest, EveryPlayedNoteCarriesTheIdealTimeOfItsTick) {
  // Straight sixteenths, then triplet eighths, at 97.30 beats per minute, and the click with its
  // MIDI clock: all of them at the exact time of their ticks, whatever the 2-ms steps and the
  // 6-ms callbacks make of them.
  constexpr int TEMPO = 9730;
  EngineState& s = engineState();
  setSongTempo(TEMPO);
  std::vector<ChainEvent> events;
  std::vector<Tick> onTicks;
  for (int i = 0; i < 16; ++i) onTicks.push_back(SONG_START + i * 48);
  for (int i = 0; i < 12; ++i) onTicks.push_back(SONG_START + 4 * BEAT + i * 64);
  for (std::size_t i = 0; i < onTicks.size(); ++i) {
    events.push_back(noteOn(static_cast<std::uint32_t>(onTicks[i]), 0, 40 + static_cast<int>(i), 100));
    events.push_back(noteOff(static_cast<std::uint32_t>(onTicks[i] + 30), 0, 40 + static_cast<int>(i)));
  }
  installTrack(0, 0, events);
  s.clockOut = 1;
  playFrom(SONG_START);
  const auto start = static_cast<std::uint32_t>(s.engineClockMs);
  advance(static_cast<std::uint32_t>(msBetween(SONG_START, SONG_START + 8 * BEAT, TEMPO)) + 20);

  std::vector<Played> ons, clocks;
  for (const Played& m : played(PORT_A, start)) {
    if ((m.status & 0xF0) == 0x90 && m.data2 != 0 && m.status != 0x99) ons.push_back(m);
    if (m.status == 0xF8) clocks.push_back(m);
    EXPECT_EQ(m.timing, LoopbackTiming::stamped) << std::hex << m.status;
    // A message leaves in the step after its tick was reached, at most a callback later.
    EXPECT_GE(m.sentMs - m.dueMs, 0.0);
    EXPECT_LT(m.sentMs - m.dueMs, 2.0 + 6.0 + 1e-9);
  }
  ASSERT_EQ(ons.size(), onTicks.size());
  double worst = 0;
  for (std::size_t i = 0; i < ons.size(); ++i) {
    EXPECT_EQ(ons[i].data1, 40 + static_cast<int>(i));
    worst = std::max(worst, std::abs(ons[i].dueMs - msBetween(SONG_START, onTicks[i], TEMPO)));
  }
  EXPECT_LT(worst, 0.001) << "ms off the ideal";
  ASSERT_GE(clocks.size(), 8u * 24u);
  for (std::size_t i = 0; i < clocks.size(); ++i)
    EXPECT_NEAR(clocks[i].dueMs, msBetween(SONG_START, SONG_START + 8 * static_cast<Tick>(i), TEMPO), 0.001) << i;
}

TEST_F(SchedulerTimingTest, ATempoEventChangesTheStepAtTheTimeOfItsTick) {
  EngineState& s = engineState();
  releaseSpecialTrack(s.tempoTrack);
  const BuiltChain tempo = buildChain({tempoEvent(0, 120), tempoEvent(SONG_START + BEAT + 5, 77)});
  s.tempoTrack.firstEvent = tempo.first;
  s.tempoTrack.chunkCount = static_cast<std::int16_t>(tempo.chunks);
  s.tempoTrackOn = 1;
  std::vector<ChainEvent> events;
  for (int i = 0; i < 12; ++i) events.push_back(noteOn(SONG_START + i * 48, 1, 60, 90));
  installTrack(0, 0, events);
  playFrom(SONG_START);
  const auto start = static_cast<std::uint32_t>(s.engineClockMs);
  advance(2100);
  const std::vector<Played> out = played(PORT_A, start);
  ASSERT_EQ(out.size(), 12u);
  const Tick change = SONG_START + BEAT + 5;
  for (int i = 0; i < 12; ++i) {
    const Tick t = SONG_START + i * 48;
    const double ideal = t <= change ? msBetween(SONG_START, t, 12000)
                                     : msBetween(SONG_START, change, 12000) + msBetween(change, t, 7700);
    EXPECT_NEAR(out[i].dueMs, ideal, 0.001) << "note " << i;
  }
}

TEST_F(SchedulerTimingTest, ServicesAndWhatIsSentWhileStoppedAreNotStamped) {
  EngineState& s = engineState();
  installTrack(0, 0, {noteOn(SONG_START, 0, 60, 100), noteOn(SONG_START + 10, 0, 62, 100)});
  playFrom(SONG_START);
  advance(60);
  program([] { transportStopEngine(true); });  // the notes still sounding are switched off
  program([] { requestSingleMessage(0x90, 64, 100, 0); });
  advance(30);
  std::vector<Played> out = played(PORT_A, 0);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[0].timing, LoopbackTiming::stamped);
  EXPECT_EQ(out[1].timing, LoopbackTiming::stamped);
  int offs = 0;
  bool audition = false;
  for (std::size_t i = 2; i < out.size(); ++i) {
    // At once, but behind the song's last notes: an off can never overtake its note.
    EXPECT_EQ(out[i].timing, LoopbackTiming::behindStamped) << i;
    if ((out[i].status & 0xF0) == 0x80) ++offs;
    if (out[i].status == 0x90 && out[i].data1 == 64) audition = true;
  }
  EXPECT_EQ(offs, 2);
  EXPECT_TRUE(audition);
  EXPECT_EQ(+s.stopped, 1);
}

TEST(SchedulerClockTest, TheExactStepIsTheWholePartAndACarriedFraction) {
  struct Row {
    int hundredths;
    std::uint32_t step;
    std::uint16_t fraction;
  };
  // F x 4096 / 15625: 6000 -> 1572 + 13500/15625, 12000 -> 3145 + 11375/15625.
  for (const Row& r : {Row{100, 26, 3350}, Row{6000, 1572, 13500}, Row{12000, 3145, 11375}, Row{9730, 2550, 10330},
                       Row{32500, 8519, 10625}, Row{0, 0, 0}}) {
    EXPECT_EQ(tickStepForFixedTempo(r.hundredths), r.step) << r.hundredths;
    EXPECT_EQ(tickStepFractionForFixedTempo(r.hundredths), r.fraction) << r.hundredths;
    EXPECT_EQ(static_cast<std::uint64_t>(r.step) * 15625 + r.fraction, static_cast<std::uint64_t>(r.hundredths) * 4096);
  }
}

TEST_F(SchedulerTimingTest, TheSongClockDoesNotDriftInTenMinutesAtAnyTempo) {
  // Ten minutes of engine time at each tempo: the position stays on the ideal one (the clock's
  // rounding, 0.55 ms a second at 60 beats per minute when it was dropped, is carried).
  EngineState& s = engineState();
  constexpr std::uint32_t TEN_MINUTES = 600000;
  for (int tempo : {100, 4000, 6000, 9730, 12000, 12345, 20000, 32500}) {
    program([] { transportStopEngine(true); });
    setSongTempo(tempo);
    playFrom(SONG_START);
    const auto start = static_cast<std::uint32_t>(s.engineClockMs);
    advance(TEN_MINUTES);
    const double elapsed = static_cast<double>(static_cast<std::uint32_t>(s.engineClockMs) - start);
    const double ideal = SONG_START + elapsed * BEAT * tempo / 6000000.0;
    const double position = s.subTickPos / 4096.0;
    EXPECT_NEAR(position, ideal, 0.01) << tempo << " (ticks)";
    EXPECT_LT(std::abs(sharedLoad(&s.tickTarget) - ideal), 1.0) << tempo;
  }
}

}  // namespace
