// The ALSA sequencer output's events and queue times, without a sequencer device: what a stamped,
// an immediate and a system exclusive message become, and where on the queue a stamp lands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/multimedia/alsa_schedule.h"

namespace {

// One millisecond is 2^32 units of MidiTime, so the fraction fills the low 32 bits: 0.5 adds
// 0x80000000.
MidiTime msAndFraction(std::uint32_t ms, double fraction) {
  return midiTimeOfMs(ms) + static_cast<MidiTime>(fraction * 4294967296.0);
}

TEST(AlsaSchedule, AStampLandsOnTheQueueAtItsTimeSinceTheStartPlusTheLatency) {
  struct Case {
    MidiTime due;
    MidiTime base;
    std::uint32_t latencyUs;
    unsigned sec;
    unsigned nsec;
  };
  const std::vector<Case> cases = {
      {midiTimeOfMs(1000), midiTimeOfMs(1000), 0, 0, 0},
      {msAndFraction(1002, 0.5), midiTimeOfMs(1000), 0, 0, 2500000},
      {msAndFraction(3500, 0.25), midiTimeOfMs(1000), 9000, 2, 509250000},
      {midiTimeOfMs(999), midiTimeOfMs(1000), 0, 0, 0},                // before the start: at once
      {midiTimeOfMs(5), midiTimeOfMs(0xFFFFFFF0u), 1000, 0, 22000000},  // across the clock's wrap
  };
  // Third case: 3500.25 - 1000 is 2500.25 ms, plus 9 ms latency is 2509.25 ms, so 2 s and
  // 509250000 ns. In the last case the base is 16 ms before the 32-bit millisecond clock wraps and
  // the stamp 5 ms after it, which makes 21 ms plus 1 ms latency.
  for (const Case& c : cases) {
    const snd_seq_real_time_t t = queueTimeOf(c.due, c.base, c.latencyUs);
    EXPECT_EQ(t.tv_sec, c.sec);
    EXPECT_EQ(t.tv_nsec, c.nsec);
  }
  // The difference is signed and borrows across the second.
  EXPECT_EQ(queueNanosecondsBetween({1, 999999999}, {2, 1}), 2);
  EXPECT_EQ(queueNanosecondsBetween({2, 1}, {1, 999999999}), -2);
}

TEST(AlsaSchedule, MessagesBecomeEventsScheduledOnTheQueueOrDirect) {
  snd_midi_event_t* encoder = nullptr;
  ASSERT_EQ(snd_midi_event_new(16, &encoder), 0);
  const snd_seq_real_time_t at{3, 250000000};
  snd_seq_event_t e;

  const std::uint8_t noteOn[] = {0x93, 60, 100};
  // After the message come its length 3, the source port 5, whether to schedule, the queue 7 and
  // the time on it.
  ASSERT_TRUE(buildSequencerEvent(encoder, noteOn, 3, 5, true, 7, at, e));
  EXPECT_EQ(e.type, SND_SEQ_EVENT_NOTEON);
  EXPECT_EQ(e.data.note.channel, 3);
  EXPECT_EQ(e.data.note.note, 60);
  EXPECT_EQ(e.data.note.velocity, 100);
  EXPECT_EQ(e.queue, 7);
  // The stamp counts as real time from the queue's start, neither in ticks nor relative to the
  // moment of sending.
  EXPECT_EQ(e.flags & SND_SEQ_TIME_STAMP_MASK, SND_SEQ_TIME_STAMP_REAL);
  EXPECT_EQ(e.flags & SND_SEQ_TIME_MODE_MASK, SND_SEQ_TIME_MODE_ABS);
  EXPECT_EQ(e.time.time.tv_sec, 3u);
  EXPECT_EQ(e.time.time.tv_nsec, 250000000u);
  EXPECT_EQ(e.source.port, 5);
  // No receiver is named in the event; whoever is subscribed to the source port gets it.
  EXPECT_EQ(e.dest.client, SND_SEQ_ADDRESS_SUBSCRIBERS);

  // Each message whole, whatever came before: no running status carried between them.
  const std::uint8_t controller[] = {0xB3, 7, 90};
  // Not scheduled, so the event bypasses queue 7 although a queue and a time are passed.
  ASSERT_TRUE(buildSequencerEvent(encoder, controller, 3, 5, false, 7, at, e));
  EXPECT_EQ(e.type, SND_SEQ_EVENT_CONTROLLER);
  EXPECT_EQ(e.data.control.param, 7u);
  EXPECT_EQ(e.data.control.value, 90);
  EXPECT_EQ(e.queue, SND_SEQ_QUEUE_DIRECT);

  const std::uint8_t clock[] = {0xF8};
  ASSERT_TRUE(buildSequencerEvent(encoder, clock, 1, 5, true, 7, at, e));
  EXPECT_EQ(e.type, SND_SEQ_EVENT_CLOCK);

  const std::uint8_t sysex[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};
  ASSERT_TRUE(buildSequencerEvent(encoder, sysex, sizeof sysex, 5, true, 7, at, e));
  EXPECT_EQ(e.type, SND_SEQ_EVENT_SYSEX);
  EXPECT_EQ(e.data.ext.len, sizeof sysex);
  // The event points at the caller's bytes and holds no copy, so the buffer must outlive the
  // event's delivery.
  EXPECT_EQ(e.data.ext.ptr, static_cast<const void*>(sysex));
  // A later piece of a long one (no F0 in front) is carried as it is.
  ASSERT_TRUE(buildSequencerEvent(encoder, sysex + 1, 5, 5, true, 7, at, e));
  EXPECT_EQ(e.type, SND_SEQ_EVENT_SYSEX);
  EXPECT_EQ(e.data.ext.len, 5u);

  // A message of length 0 makes no event.
  EXPECT_FALSE(buildSequencerEvent(encoder, noteOn, 0, 5, true, 7, at, e));
  snd_midi_event_free(encoder);
}

// Only the part behind the last blank counts, so colons and numbers within the name do no harm.
TEST(AlsaSchedule, TheDestinationIsTheAddressAtTheEndOfTheListedName) {
  int client = -1, port = -1;
  EXPECT_TRUE(parseSequencerAddress("Synth:Synth MIDI 1 128:0", client, port));
  EXPECT_EQ(client, 128);
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(parseSequencerAddress("A: b:c 20:3", client, port));
  EXPECT_EQ(client, 20);
  EXPECT_EQ(port, 3);
  // Refused are a missing client, port or colon, a client number beyond a byte, and characters
  // left over after the port.
  for (const char* bad : {"Synth", "Synth 128", "Synth 128:", "Synth :0", "Synth 300:0", "Synth 1:2x"})
    EXPECT_FALSE(parseSequencerAddress(bad, client, port)) << bad;
}

}  // namespace
