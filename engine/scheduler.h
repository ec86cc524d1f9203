// The playback scheduler: the body of the timer callback.
//
// Each pass catches the engine's own millisecond clock up with the system clock in 2-ms steps: a
// step runs once the system clock has reached the engine clock (the step from E to E + 2 at E).
// A step processes every whole tick the song clock has reached (punch, cycle, tempo and
// signature tracks, the arrangement, MIDI clock, the main, parallel and take layers, the
// metronome), parses queued input, runs the output housekeeping every eleventh step and moves
// the song clock by tickStep (1/4096 tick) and the carried fraction of the exact step. While
// stopped, steps still run (input, housekeeping) but no tick is processed.
//
// Everything a tick plays is stamped with the tick's ideal time: the moment within the previous
// step at which the song clock crossed the tick, so the devices can deliver it there.
//
// Runs on the timer thread only, inside the busy rule of TIMEFUNC. Touches the state record,
// song memory and private data; no allocation, no lock, no system call but MIDI output, the
// millisecond clock and posting. Work per tick is bounded by the events due plus one comparison
// per track and layer.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

constexpr std::uint32_t ENGINE_STEP_MS = 2;
constexpr int HOUSEKEEPING_EVERY_STEPS = 11;
constexpr Tick SHORTEST_CYCLE = 191;  // a cycle shorter than this does not jump back
constexpr Tick CLOCK_TICKS = 8;       // one MIDI clock every 8 ticks, 24 per quarter note
constexpr int SUBTICK_BITS = 12;

// One timer pass (TIMEFUNC after its busy check): parse input, send a requested chase, and run
// the steps that the system clock is ahead by.
void runTimerPass();
// One 2-ms step.
void runEngineStep();
// Processes tick tickPos and moves on to the next one.
void processTick();

// The tempo event's clock step, the whole part of beats per minute x 409600 / 15625 (the fixed
// tempo's rule, so that a tempo track and the fixed tempo keep the same time); 120 gives 3145.
constexpr std::uint32_t tickStepForTempo(int beatsPerMinute) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(beatsPerMinute) * 409600 / 15625);
}

// The step counter of the housekeeping (tests start it at a known phase).
void resetScheduler();
