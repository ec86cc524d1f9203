#include "processing/tempo_processing.h"

#include <algorithm>
#include <cstdint>

#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/event_slot.h"

namespace {

constexpr std::uint8_t TEMPO_KIND = 0xF1;

// Calls visit(event) for every tempo event of the tempo track, in order.
template <typename Visit>
void forEachTempoEvent(Visit visit) {
  const FarPtr first = engineState().tempoTrack.firstEvent;
  if (first == 0) return;
  for (FarPtr e = first; !isChainEnd(e); e = nextEvent(e))
    if (getKind(e) == TEMPO_KIND) visit(e);
}

}  // namespace

TempoPercentLimits tempoPercentLimits() {
  int highest = TEMPO_LOWEST;
  int lowest = TEMPO_HIGHEST;
  forEachTempoEvent([&](FarPtr e) {
    const int tempo = getByte0(e);
    highest = std::max(highest, tempo);
    lowest = std::min(lowest, tempo);
  });
  const int max = std::clamp((TEMPO_HIGHEST - highest) * 100 / highest, 0, 999);
  // A tempo of 0 (a damaged or imported file) would divide by zero; like any tempo below 25 it
  // only lets the scaling raise tempos.
  const int min = lowest < 1 ? 0 : std::clamp((TEMPO_LOWEST - lowest) * 100 / lowest, -99, 0);
  return {min, max};
}

void processTempoPercent(int percent) {
  forEachTempoEvent([percent](FarPtr e) {
    const int tempo = getByte0(e);
    setByte0(e, static_cast<std::uint8_t>(std::clamp(tempo + tempo * percent / 100, TEMPO_LOWEST, TEMPO_HIGHEST)));
  });
}

void processTempoRamp(int startTempo, int endTempo, Tick left, Tick right) {
  if (left >= right) return;
  const std::int32_t delta = endTempo - startTempo;
  const std::int32_t g = delta == 0 ? 0 : static_cast<std::int32_t>((right - left) * 1000) / delta;
  forEachTempoEvent([&](FarPtr e) {
    const Tick time = static_cast<Tick>(getTime(e));
    if (time < left || time >= right) return;
    const int tempo = g == 0 ? startTempo : startTempo + static_cast<std::int32_t>((time - left) * 1000) / g;
    setByte0(e, static_cast<std::uint8_t>(std::clamp(tempo, TEMPO_LOWEST, TEMPO_HIGHEST)));
  });
}
