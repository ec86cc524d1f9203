// Inside the layer: how the ALSA sequencer output turns a message into a sequencer event and where
// on its real-time queue a stamped one goes. Pure functions of libasound's event records, so they
// run without a sequencer device.
#pragma once

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>

#include "platform/multimedia/multimedia.h"

// The queue's real time of a layer time: `base` is the layer time at which the queue started (its
// time 0), `latencyUs` the port's constant latency. Times before the queue's start give 0.
snd_seq_real_time_t queueTimeOf(MidiTime due, MidiTime base, std::uint32_t latencyUs);
// Nanoseconds from a to b on the queue (negative when b is earlier).
std::int64_t queueNanosecondsBetween(const snd_seq_real_time_t& a, const snd_seq_real_time_t& b);

// The event for one whole message (a short message, or a system exclusive piece whose bytes stay
// where they are until the event is output), from `port`, to its subscribers; `encoder` is a
// libasound MIDI encoder (reset here). Stamped: scheduled at `at` on `queue`; otherwise direct.
// False when the bytes are no message the sequencer carries.
bool buildSequencerEvent(snd_midi_event_t* encoder, const std::uint8_t* bytes, std::size_t count, int port,
                         bool scheduled, int queue, const snd_seq_real_time_t& at, snd_seq_event_t& event);

// The destination "client:port" at the end of a port's listed name ("Synth:Synth MIDI 1 128:0").
bool parseSequencerAddress(const char* name, int& client, int& port);
