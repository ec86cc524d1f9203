// The time base: ticks, the tempo and signature lookups, the clock step, track loops, and the
// song position pointer sent with MIDI clock.
//
// Positions are absolute ticks, 768 per whole note; tick 3072 is bar 1, beat 1, and ticks 0..3071
// are the lead-in. Everything here runs on the program's thread and reads the chains through the
// walks of chain_walk.h; nothing allocates.
#pragma once

#include <cstdint>

#include "model/far_pointer.h"

constexpr Tick TICKS_PER_WHOLE = 768;
constexpr Tick TICKS_PER_QUARTER = 192;
constexpr Tick SONG_START = 3072;       // bar 1, beat 1
constexpr Tick MAX_POSITION = 0xFF000;  // largest position; also "no loop" in loopEnd
constexpr int DEFAULT_TEMPO = 120;      // beats per minute when no tempo event is in force

// The tempo track at `position`: the cursor the engine plays next (the first tempo event at or
// after the position, or END) and the tempo in force (the event before it; 120 when none).
struct TempoAt {
  FarPtr cursor;
  int tempo;
};
TempoAt tempoAt(Tick position);

// The last event of the signature in force at or before `position` (the first one when the
// position lies before it).
FarPtr signatureAt(Tick position);

// Numerator and denominator of a signature event. A slot that is not a usable signature (a map
// damaged on disk) reads as 4/4, so that no bar or beat length can be 0.
struct Signature {
  int numerator;
  int denominator;
  Tick beatLength() const { return TICKS_PER_WHOLE / denominator; }
  Tick barLength() const { return numerator * TICKS_PER_WHOLE / denominator; }
};
Signature signatureOf(FarPtr signatureEvent);

// length split in the signature num/den: whole bars, beats of the rest, ticks of the beat.
struct BarsBeatsTicks {
  int bars;
  int beats;
  int ticks;
};
BarsBeatsTicks barsBeatsTicks(Tick length, int numerator, int denominator);

// Folds `position` into the track loop ending at `loopEnd` (inclusive; MAX_POSITION = no loop)
// and returns the first event of the chain `first` at or after it. The folded position is
// written back; a negative position becomes 0.
FarPtr loopedSeek(FarPtr first, Tick& position, Tick loopEnd);

// The engine's clock step for the fixed tempo F (beats per minute x 100): F x 262144 / 1000000,
// truncated; 12000 gives 3145.
std::uint32_t tickStepForFixedTempo(int hundredths);
// The exact step is F x 4096 / 15625 (1/4096 ticks per 2-ms step); what the truncation leaves
// out, in 1/15625 of a 1/4096 tick, carried by the engine from step to step.
constexpr std::uint32_t TICK_STEP_FRACTION_ONE = 15625;
std::uint16_t tickStepFractionForFixedTempo(int hundredths);
// Sets the engine's clock step (tickStep and its fraction) for the tempo F; tempos of 0 or less
// stop the clock.
void setClockTempo(int hundredths);
// Sets the engine's tickStep from the fixed tempo; called whenever songTempo changes.
void setSongTempo(int hundredths);

// Song position pointer for MIDI clock output at `position`: requests the message 0xF2 on port A
// and sets clockDelay so that the first clock leaves when the engine reaches the announced
// position. Returns the announced position in sixteenths.
int songPositionOut(Tick position);
