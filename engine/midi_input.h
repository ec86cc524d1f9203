// MIDI input: what MIDIINFUNC receives, queued in the two input rings and parsed into the
// recording, the step collector, MIDI thru and, under external sync, the engine's clock.
//
// Short messages and real-time bytes go into the 512-byte ring and are parsed at once when the
// timer callback is outside its pass, otherwise at the timer's next parse point. System exclusive
// data comes back in the input buffers, passes through the 2048-byte ring and is written straight
// into the recording. The engine's own output enters the short ring during internal recording
// (sendEcho, sendSysex) and is recorded like input.
//
// The recording writes six-byte slots forward from recStart through the free chain. It never
// writes into the last free chunk, and never takes the last slot before it, so that the take-over
// can always end the chain with END and cut it off: when only that reserve is left the input sets
// recordSpace = 0 and recordingActive = 0 and keeps what it wrote.
//
// Runs in the input callback (inside MIDIINFUNC's busy rule) and in the timer callback; the two
// never parse at the same time. Nothing here allocates, locks or logs; the only system work is
// short output for thru, the millisecond clock and posting (WM_USER+2, +3, +4).
#pragma once

#include <cstdint>

// A full short ring drops the message and posts "Error 10!" (INPUT_RING_FULL_ERROR, WM_USER+4)
// once; it is posted again only after the parser has emptied the ring, so that a flood gives one
// message, not one per byte.
// The system exclusive ring is drained after this many bytes of a returned buffer.
constexpr int SYSEX_DRAIN_EVERY = 201;
constexpr int STEP_NOTES_MAX = 50;
constexpr std::uint8_t CLOCK_TICKS_PER_MIDI_CLOCK = 8;

// MIDIINFUNC's work after its busy check: short data (MIDI_INPUT_DATA, param1 = status | data1
// << 8 | data2 << 16) and returned buffers (MIDI_INPUT_LONG_DATA, param1 = the MidiHeader's
// host address). `timerIdle`: the timer callback is outside its pass, so the input may be parsed
// here; otherwise it is only queued.
void takeMidiInput(std::uint32_t message, std::uintptr_t param1, bool timerIdle);

// Parses everything queued: system exclusive bytes waiting in their ring, then the short ring.
// The timer callback's parse points call this (it is installed as the output path's parser).
void parseInput();

// Back to the start state: parser, both system exclusive writers, the external clock and the
// overflow report. Program thread, while no callback runs (initialisation, tests).
void resetInputState();
