// Process Tempo Track: every tempo event of the song scaled by a percentage, or the tempo events
// between the part locators replaced by a linear ramp. Tempo events are the tempo track's events
// of kind 0xF1, byte 0 the tempo in beats per minute. Integer arithmetic truncates towards zero.
//
// The events are changed in place while the engine may play the tempo track; it reads each
// tempo event when its cursor reaches it, so a change takes effect from the next one played.
// Program thread only.
#pragma once

#include "model/far_pointer.h"

inline constexpr int TEMPO_LOWEST = 25;
inline constexpr int TEMPO_HIGHEST = 250;

// The limits of the percentage: with the highest and lowest tempo of the track (starting from 25
// and 250, so that max >= 0 and min <= 0 always), max = (250 - highest) x 100 / highest within
// 0..999, min = (25 - lowest) x 100 / lowest within -99..0. A tempo below 25 (or 0) makes min 0.
struct TempoPercentLimits {
  int min;
  int max;
};
TempoPercentLimits tempoPercentLimits();

// tempo = tempo + tempo x percent / 100, limited to 25..250, for every tempo event.
void processTempoPercent(int percent);

// For every tempo event with left <= time < right: tempo = start + ((time - left) x 1000) / g,
// g = ((right - left) x 1000) / (end - start). Nothing changes when left >= right; with equal
// start and end tempo every event in the range gets that tempo. Creates no events.
void processTempoRamp(int startTempo, int endTempo, Tick left, Tick right);
