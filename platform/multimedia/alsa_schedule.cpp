/*
 * Converts layer times to queue times, turns raw MIDI bytes into sequencer events and reads a
 * destination address from a port name. The queue time computed first is handed to the event
 * builder, which uses it only when the event is scheduled. The only state carried between calls is
 * in the caller's encoder, which is reset before it encodes.
 */
#include "platform/multimedia/alsa_schedule.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint8_t SYSEX_START = 0xF0;
}

snd_seq_real_time_t queueTimeOf(MidiTime due, MidiTime base, std::uint32_t latencyUs) {
  const auto since = static_cast<std::int64_t>(due - base);  // 32.32 ms
  // ns = since x 10^6 / 2^32, to the nearest.
  const __int128 scaled = static_cast<__int128>(since) * 1000000;
  // Adding half of 2^32 before the shift rounds to nearest. A difference of 1.5 ms gives 1500000
  // ns, and a latency of 6000 us raises it to 7500000. In 64 bits the product would overflow after
  // about 2.1 seconds.
  __int128 ns = (scaled + (static_cast<__int128>(1) << 31)) >> 32;
  ns += static_cast<__int128>(latencyUs) * 1000;
  snd_seq_real_time_t t{0, 0};
  if (ns <= 0) return t;
  t.tv_sec = static_cast<unsigned int>(ns / 1000000000);
  t.tv_nsec = static_cast<unsigned int>(ns % 1000000000);
  return t;
}

// Widening to signed before subtracting lets either part go negative: from 1 s 900000000 ns to 2 s
// 100000000 ns is 1000000000 - 800000000 = 200000000.
std::int64_t queueNanosecondsBetween(const snd_seq_real_time_t& a, const snd_seq_real_time_t& b) {
  return (static_cast<std::int64_t>(b.tv_sec) - static_cast<std::int64_t>(a.tv_sec)) * 1000000000 +
         (static_cast<std::int64_t>(b.tv_nsec) - static_cast<std::int64_t>(a.tv_nsec));
}

bool buildSequencerEvent(snd_midi_event_t* encoder, const std::uint8_t* bytes, std::size_t count, int port,
                         bool scheduled, int queue, const snd_seq_real_time_t& at, snd_seq_event_t& event) {
  if (count == 0) return false;
  snd_seq_ev_clear(&event);
  if (bytes[0] == SYSEX_START || (bytes[0] & 0x80) == 0) {
    // A piece of system exclusive (the first, or a continuation after a 1000-byte cut): carried
    // as it is.
    snd_seq_ev_set_sysex(&event, static_cast<unsigned int>(count), const_cast<std::uint8_t*>(bytes));
  } else {
    snd_midi_event_reset_encode(encoder);
    snd_seq_event_t encoded;
    snd_seq_ev_clear(&encoded);
    // The encoder stops at the first complete event, so a count mismatch rejects bytes holding
    // more than one message.
    if (snd_midi_event_encode(encoder, bytes, static_cast<long>(count), &encoded) != static_cast<long>(count) ||
        encoded.type == SND_SEQ_EVENT_NONE)
      return false;
    event = encoded;
  }
  // Source and destination are set after the branches, since copying the encoded event overwrites
  // the whole record.
  snd_seq_ev_set_source(&event, port);
  snd_seq_ev_set_subs(&event);
  if (scheduled) {
    snd_seq_real_time_t time = at;
    snd_seq_ev_schedule_real(&event, queue, 0, &time);
  } else {
    snd_seq_ev_set_direct(&event);
  }
  return true;
}

bool parseSequencerAddress(const char* name, int& client, int& port) {
  const char* space = std::strrchr(name, ' ');
  const char* address = space != nullptr ? space + 1 : name;
  char* end = nullptr;
  const long c = std::strtol(address, &end, 10);
  if (end == address || *end != ':') return false;
  const char* portText = end + 1;
  const long p = std::strtol(portText, &end, 10);
  // Both outputs stay untouched unless the whole address parses and each number fits 0..255.
  if (end == portText || *end != '\0' || c < 0 || c > 255 || p < 0 || p > 255) return false;
  client = static_cast<int>(c);
  port = static_cast<int>(p);
  return true;
}
