/*
 * Answers which tempo and signature hold at a tick, splits lengths into bars and beats, and turns
 * a tempo into the engine's clock step. The lookups walk the event chains and fall back to 120 or
 * 4/4 where no usable event exists. The song position output builds on the tempo lookup to
 * announce a point slightly ahead of the current one.
 */
#include "model/time_base.h"

#include <algorithm>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/engine_requests.h"
#include "model/song_settings.h"

namespace {

bool isEvent(FarPtr slot) {
  const std::uint8_t kind = getKind(slot);
  return kind >= 0x80 && kind <= 0xF3;
}

}  // namespace

TempoAt tempoAt(Tick position) {
  const FarPtr first = engineState().tempoTrack.firstEvent;
  if (first == 0) return {0, DEFAULT_TEMPO};
  // Clamped before the cast, because a negative position would turn into a very large unsigned
  // time.
  const FarPtr cursor = seekTime(first, static_cast<std::uint32_t>(std::max<Tick>(position, 0)));
  // An event exactly at the position is still to be played, so the tempo reported is that of the
  // event before it.
  const FarPtr before = prevEvent(cursor);
  // Tempo events use all eight bits of byte 0.
  const int tempo = getKind(before) == LINK_PREV ? DEFAULT_TEMPO : getByte0(before);
  return {cursor, tempo};
}

FarPtr signatureAt(Tick position) {
  const FarPtr first = engineState().signatureInForce.firstEvent;
  // The result may be 0 or a slot that is no event; signatureOf reads both as 4/4.
  if (first == 0 || !isEvent(first)) return first;
  FarPtr found = first;
  for (FarPtr next = nextEvent(first); !isChainEnd(next) && static_cast<Tick>(getTime(next)) <= position;
       next = nextEvent(next))
    found = next;
  return found;
}

Signature signatureOf(FarPtr slot) {
  if (slot == 0 || getKind(slot) != 0xF2) return {4, 4};
  const int numerator = getData1(slot);
  const int denominator = getData2(slot);
  if (numerator < 1 || denominator < 1) return {4, 4};
  return {numerator, denominator};
}

BarsBeatsTicks barsBeatsTicks(Tick length, int numerator, int denominator) {
  Signature sig{numerator, denominator};
  // A denominator above 768 would make the beat length 0 and the divisions below fail.
  if (numerator < 1 || denominator < 1 || denominator > TICKS_PER_WHOLE) sig = {4, 4};
  const Tick bar = sig.barLength();
  const Tick beat = sig.beatLength();
  // In 4/4, 1000 ticks give 1 bar of 768, 1 beat of 192 and 40 ticks.
  return {length / bar, (length % bar) / beat, length % beat};
}

// The end tick belongs to the loop, hence the length loopEnd - 3071. With loopEnd 9215 the loop
// has 6144 ticks, and position 10000 folds to 6928 % 6144 + 3072 = 3856.
FarPtr loopedSeek(FarPtr first, Tick& position, Tick loopEnd) {
  if (position < 0) position = 0;
  // A loop end before the track start would make the loop length 0 or negative; such a loop
  // (possible only in a damaged file) plays as no loop.
  if (loopEnd != MAX_POSITION && loopEnd >= SONG_START && position >= SONG_START)
    position = (position - SONG_START) % (loopEnd - (SONG_START - 1)) + SONG_START;
  return seekTime(first, static_cast<std::uint32_t>(position));
}

std::uint32_t tickStepForFixedTempo(int hundredths) {
  if (hundredths <= 0) return 0;
  // Needs 64 bits: 12000 x 262144 is already more than a 32-bit int can hold.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(hundredths) * 262144 / 1000000);
}

std::uint16_t tickStepFractionForFixedTempo(int hundredths) {
  if (hundredths <= 0) return 0;
  // For 12000 the product 49152000 leaves 11375, the 0.728 missing from the step 3145.
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(hundredths) * 4096 % TICK_STEP_FRACTION_ONE);
}

void setClockTempo(int hundredths) {
  EngineState& s = engineState();
  sharedStore(&s.tickStepFraction, tickStepFractionForFixedTempo(hundredths));
  sharedStore(&s.tickStep, tickStepForFixedTempo(hundredths));
}

void setSongTempo(int hundredths) { setClockTempo(hundredths); }

int songPositionOut(Tick position) {
  EngineState& s = engineState();
  const int tempo = s.tempoTrackOn ? tempoAt(position).tempo : songSettings().songTempo / 100;
  int announced = 0;
  Tick delay = SONG_START - position;
  if (position > SONG_START) {
    const Tick sixteenths = (position - SONG_START) / 48;
    const Tick rest = (position - SONG_START) % 48;
    // At tempo 120 and tick 3172, 2 whole sixteenths with 4 ticks over are announced as 2 + 2 + 4
    // = 8. The delay is 96 - 4 + 192 = 284, and 3172 + 284 = 3456 is exactly sixteenth 8.
    announced = sixteenths + tempo / 50 + 4;
    delay = (tempo / 50) * 48 - rest + 192;
  }
  // The message carries 14 bits; later positions are announced as the last one it can carry.
  announced = std::min(announced, 0x3FFF);
  s.clockDelay = delay;  // not at its natural alignment: written whole by the program, while stopped
  requestSingleMessage(0xF2, static_cast<std::uint8_t>(announced % 128),
                       static_cast<std::uint8_t>(announced / 128), 0);
  return announced;
}
