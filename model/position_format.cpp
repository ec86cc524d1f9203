/*
 * Converts tick positions to fixed-width text, as bars and beats or as time. formatPosition and
 * formatLength both count through the signature changes with countSpan and lay out the result with
 * compose, with origin 1 for positions and 0 for lengths. formatClock goes through
 * clockMilliseconds, which sums time over the tempo changes. Results depend on the engine state
 * and song settings at the moment of the call; nothing is kept between calls.
 */
#include "model/position_format.h"

#include <algorithm>
#include <cstdio>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/song_settings.h"
#include "model/time_base.h"

namespace {

std::string lastChars(const char* text, std::size_t count) {
  std::string s(text);
  return s.size() > count ? s.substr(s.size() - count) : s;
}

// Bars, beats and ticks of the span from..to counted through the signature changes after `base`
// (whose signature governs the first segment). The first segment keeps its beats; later
// segments add whole bars; the last gives the ticks.
struct Count {
  int bars;
  int beats;
  Tick ticks;
};

Count countSpan(FarPtr base, Tick from, Tick to) {
  Signature sig = signatureOf(base);
  Count total{0, 0, 0};
  Tick segmentStart = from;
  bool firstSegment = true;
  if (base != 0 && !isChainEnd(base)) {
    // A change exactly at `to` is still taken, which leaves an empty last segment and so 0 ticks.
    for (FarPtr e = nextEvent(base); !isChainEnd(e) && static_cast<Tick>(getTime(e)) <= to; e = nextEvent(e)) {
      const Tick change = static_cast<Tick>(getTime(e));
      const Tick length = change - segmentStart;
      if (firstSegment) {
        const BarsBeatsTicks split = barsBeatsTicks(length, sig.numerator, sig.denominator);
        total.bars += split.bars;
        total.beats += split.beats;
        firstSegment = false;
      } else {
        total.bars += length / sig.barLength();
      }
      segmentStart = change;
      sig = signatureOf(e);
    }
  }
  const BarsBeatsTicks rest = barsBeatsTicks(to - segmentStart, sig.numerator, sig.denominator);
  total.bars += rest.bars;
  total.beats += rest.beats;
  total.ticks = rest.ticks;
  return total;
}

std::string compose(int bar, int beat, Tick ticksInBeat, int origin) {
  const bool simple = preferences().simpleBarDisplay;
  std::string text = formatBar(bar + origin) + formatThree(beat + origin);
  // The ticks are shown without the origin, so they count from 0 in this form.
  if (simple) return text + "   " + formatThree(ticksInBeat);
  // A note value of 0 (a damaged song) counts the beat in single ticks.
  const Tick note = std::max<Tick>(songSettings().editNoteLength, 1);
  // With a note value of 48 and origin 1, 100 ticks into the beat show as sub-beat 100 / 48 + 1 =
  // 3 and tick 100 % 48 + 1 = 5.
  return text + formatThree(ticksInBeat / note + origin) + formatThree(ticksInBeat % note + origin);
}

}  // namespace

std::string formatTwo(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", value);
  return lastChars(buf, 2);
}

std::string formatThree(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", value);
  return lastChars(buf, 3);
}

std::string formatBar(int value) {
  char buf[16];
  if (value >= 1000) {
    std::snprintf(buf, sizeof buf, "%d%03d", (value / 1000) % 10, value % 1000);
    return buf;
  }
  // -99 is the lowest number that fits three characters.
  if (value >= -99) return " " + formatThree(value);
  std::snprintf(buf, sizeof buf, "%4d", value);
  return lastChars(buf, 4);
}

std::string formatPosition(Tick position) {
  // From the song start on, the signature found there is the base, so that countSpan meets each
  // later change itself; the count still runs from tick 0.
  const FarPtr base = signatureAt(position >= SONG_START ? SONG_START : position);
  const Signature sig = signatureOf(base);
  Count c = countSpan(base, 0, position);
  // The lead-in of 3072 ticks in the signature found at the song start.
  c.bars -= 4 * sig.denominator / sig.numerator;
  c.beats -= 4 * sig.denominator % sig.numerator;
  // A negative beat borrows a bar. At tick 0 in 3/4 the lead-in is 16 beats, leaving -5 bars and
  // -1 beat; this becomes -6 and 2, shown as bar -5, beat 3.
  if (c.beats < 0) {
    c.beats += sig.numerator;
    c.bars -= 1;
  }
  return compose(c.bars, c.beats, c.ticks, 1);
}

std::string formatLength(Tick start, Tick length) {
  // Bars are measured from `start` itself, so under one signature a length of one bar reads as 1
  // bar and 0 beats even if it begins mid-bar.
  const Count c = countSpan(signatureAt(start), start, start + length);
  return compose(c.bars, c.beats, c.ticks, 0);
}

long long clockMilliseconds(Tick position) {
  const EngineState& s = engineState();
  const long long q = position;
  if (!s.tempoTrackOn) {
    const long long f = songSettings().songTempo;
    const long long divisor = std::max<long long>((f * 192 / 8) / 1000, 1);
    // 2304000 is 3072 * 750, which puts zero at the song start. A songTempo of 12000 gives divisor
    // 288, so 192 ticks after it are 192 * 750 / 288 = 500 ms.
    return (q * 750 - 2304000) / divisor;
  }
  const FarPtr first = s.tempoTrack.firstEvent;
  // The lower limit of 1 prevents a division by zero when a tempo is 0.
  auto divisorOf = [](int tempo) { return std::max<long long>(static_cast<long long>(tempo) * 192 / 100, 1); };
  // With no events in the tempo track a single tempo covers the whole span; 1843200 is 3072 * 600.
  if (first == 0 || isChainEnd(first)) {
    const int tempo = tempoAt(position).tempo;
    return (q * 600 - 1843200) / divisorOf(tempo);
  }
  // Events up to the song start set the starting tempo; each later segment adds its own time.
  int tempo = DEFAULT_TEMPO;
  FarPtr e = first;
  for (; !isChainEnd(e) && static_cast<Tick>(getTime(e)) <= SONG_START; e = nextEvent(e)) tempo = getByte0(e);
  long long ms = 0;
  Tick segmentStart = SONG_START;
  // A change exactly at `position` is left out, since no time has passed at its tempo.
  for (; !isChainEnd(e) && static_cast<Tick>(getTime(e)) < position; e = nextEvent(e)) {
    const Tick change = static_cast<Tick>(getTime(e));
    ms += static_cast<long long>(change - segmentStart) * 600 / divisorOf(tempo);
    segmentStart = change;
    tempo = getByte0(e);
  }
  // Before the song start the loop above adds nothing, and this difference makes the result
  // negative.
  ms += static_cast<long long>(position - segmentStart) * 600 / divisorOf(tempo);
  return ms;
}

std::string formatClock(Tick position) {
  const long long ms = clockMilliseconds(position);
  if (ms < 0) return "  0:00";
  const long long minutes = ms / 60000;
  if (minutes >= 1000) return "999:59";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>((ms / 1000) % 60));
  // 61500 ms gives 1 minute and 1 second, shown as "  1:01".
  return formatThree(static_cast<int>(minutes)) + ":" + buf;
}
