#include "files/midi_tempo_import.h"

#include <algorithm>

#include "model/engine_state.h"
#include "model/chain_edit.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "model/free_chain.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"

namespace {

Tick clampTick(Tick t) { return std::clamp<Tick>(t, 0, static_cast<Tick>(MAX_TICK)); }

// Deletes every event from `position` to the end of the header's chain: END moves to `position`
// and the chunks behind its chunk go back to the free chain. The same chain as removing the
// events one by one, in one pass.
void cutChainAt(FarPtr position, SpecialTrack& header) {
  FarPtr chunk = chunkStart(position) - FIRST_EVENT_OFFSET;
  FarPtr link = chunk + LINK_NEXT_OFFSET;
  FarPtr rest = getLink(link);
  if (rest != 0) {
    int count = 0;
    for (FarPtr c = rest; c != 0; c = getLink(c + LINK_NEXT_OFFSET)) ++count;
    setLink(link, 0);
    releaseChain(rest + FIRST_EVENT_OFFSET, count);
    header.chunkCount = static_cast<std::int16_t>(header.chunkCount - count);
  }
  setLink(position, 0);
  setKind(position, END);
}

// Opens a slot at `position` with insertSlot, counting a chunk it took; false when it refused.
bool openSlot(FarPtr position, std::int16_t& chunkCount) {
  const int took = insertSlot(position);
  if (took < 0) return false;
  if (took == 1) {
    engineState().freeChunks -= 1;
    chunkCount = static_cast<std::int16_t>(chunkCount + 1);
  }
  return true;
}

}  // namespace

int tempoFromMicroseconds(std::uint32_t microseconds) {
  if (microseconds == 0) return 250;
  const std::uint32_t rounded = (60000000u + microseconds / 2) / microseconds;
  return static_cast<int>(std::clamp<std::uint32_t>(rounded, 1, 250));
}

int songTempoFromMicroseconds(std::uint32_t microseconds) {
  if (microseconds == 0) return 25000;
  const std::uint64_t rounded = (std::uint64_t{6000000000} + microseconds / 2) / microseconds;
  return static_cast<int>(std::clamp<std::uint64_t>(rounded, 100, 25000));
}

int signatureNumerator(int stored) { return std::clamp(stored, 1, 32); }

int signatureDenominator(int exponent) { return 1 << std::clamp(exponent, 0, 6); }

bool MidiTempoImport::insertAfter(FarPtr& last, std::int16_t& chunkCount, std::uint8_t byte0,
                                  std::uint8_t byte1, Tick time, std::uint8_t kind) {
  const FarPtr at = nextSlot(last);
  if (!openSlot(at, chunkCount)) return false;
  writeSlot(at, byte0, byte1, clampTick(time), kind);
  last = at;
  return true;
}

bool MidiTempoImport::takeTempo(Tick t, std::uint32_t microseconds, int spareChunks) {
  EngineState& state = engineState();
  SpecialTrack& track = state.tempoTrack;
  const int bpm = tempoFromMicroseconds(microseconds);
  const auto value = static_cast<std::uint8_t>(bpm);
  if (!tempoSeen_ && !keepOld_) {
    // The renewed track takes one chunk back; the insertion behind its only event needs none.
    if (spareChunks + track.chunkCount - 1 < TEMPO_IMPORT_MARGIN) return false;
    if (!renewTempoTrack()) return false;
    tempoSeen_ = true;
    const int hundredths = songTempoFromMicroseconds(microseconds);
    songSettings().songTempo = static_cast<std::int16_t>(hundredths);
    setSongTempo(hundredths);
    setByte0(track.firstEvent, value);
    lastTempo_ = track.firstEvent;
    std::int16_t count = track.chunkCount;
    const bool inserted = insertAfter(lastTempo_, count, value, 0, t + tickOffset_, 0xF1);
    track.chunkCount = count;
    return inserted;
  }
  if (spareChunks - 1 < TEMPO_IMPORT_MARGIN) return false;
  std::int16_t count = track.chunkCount;
  if (!tempoSeen_) {
    // Keep the events before the entry's start; the file's tempo map follows them.
    tempoSeen_ = true;
    FarPtr from = seekTime(track.firstEvent, static_cast<std::uint32_t>(tickOffset_ + SONG_START));
    cutChainAt(from, track);
    count = track.chunkCount;
    if (!openSlot(from, count)) return false;
    writeSlot(from, value, 0, clampTick(t + tickOffset_), 0xF1);
    lastTempo_ = from;
  } else if (!insertAfter(lastTempo_, count, value, 0, t + tickOffset_, 0xF1)) {
    return false;
  }
  track.chunkCount = count;
  state.tempoTrackOn = 1;
  return true;
}

bool MidiTempoImport::takeSignature(Tick t, int numerator, int exponent, int spareChunks,
                                    bool& timeShifted) {
  EngineState& state = engineState();
  SpecialTrack& track = state.signatureTrack;
  const auto num = static_cast<std::uint8_t>(signatureNumerator(numerator));
  const auto den = static_cast<std::uint8_t>(signatureDenominator(exponent));
  if (!signSeen_ && !keepOld_) {
    if (spareChunks + track.chunkCount - 1 < TEMPO_IMPORT_MARGIN) return false;
    if (!renewSignatureChain(track)) return false;
    signSeen_ = true;
    setByte0(track.firstEvent, num);
    setByte1(track.firstEvent, den);
    setByte0(state.fixedSignature.firstEvent, num);
    setByte1(state.fixedSignature.firstEvent, den);
    // The copy in force must not keep pointing at the released chain.
    if (state.signatureTrackOn) state.signatureInForce = track;
    lastSign_ = track.firstEvent;
    signOffset_ = tickOffset_;
    return true;
  }
  if (spareChunks - 1 < TEMPO_IMPORT_MARGIN) return false;
  std::int16_t count = track.chunkCount;
  if (!signSeen_) {
    signSeen_ = true;
    signOffset_ = tickOffset_;
    const Tick start = tickOffset_ + SONG_START;
    FarPtr found = seekTimeAtOrBefore(track.firstEvent, static_cast<std::uint32_t>(start));
    FarPtr from = found;
    if (!isChainEnd(found) && static_cast<Tick>(getTime(found)) < start) {
      // The imported signatures start on the first bar line of the found signature at or after
      // the entry's start.
      const Tick since = start - static_cast<Tick>(getTime(found));
      const Tick bar = signatureOf(found).barLength();
      const Tick barLine = static_cast<Tick>(getTime(found)) + (since + bar - 1) / bar * bar;
      if (barLine != start) {
        timeShifted = true;
        signOffset_ = tickOffset_ + (barLine - start);
      }
      from = nextSlot(found);
    }
    cutChainAt(from, track);
    count = track.chunkCount;
    if (!openSlot(from, count)) return false;
    writeSlot(from, num, den, clampTick(t + signOffset_), 0xF2);
    lastSign_ = from;
  } else if (!insertAfter(lastSign_, count, num, den, t + signOffset_, 0xF2)) {
    return false;
  }
  track.chunkCount = count;
  state.signatureInForce = track;
  state.signatureTrackOn = 1;
  return true;
}
