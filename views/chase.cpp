/*
 * Collects, per port and channel, the controller, program and pitch wheel events that rank latest
 * before a position, by walking each track's events backwards. In song mode computeChase scans the
 * entry at the position, the entries before it and then the parallel pattern; otherwise it scans a
 * single pattern. The scans share one table in the engine state and compete there by rank, so the
 * table is cleared before the first scan and the request flag is set after the last.
 */
#include "views/chase.h"

#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/event_slot.h"
#include "model/song_structure.h"
#include "model/time_base.h"

namespace {

// The record of a controller, or -1 for one that is not chased.
int controllerRecord(int controller) {
  switch (controller) {
    case 0: return CHASE_BANK_MSB;
    case 32: return CHASE_BANK_LSB;
    case 7: return CHASE_VOLUME;
    case 91: return CHASE_REVERB;
    case 93: return CHASE_CHORUS;
    case 10: return CHASE_PAN;
    case 11: return CHASE_EXPRESSION;
    default: return -1;
  }
}

void scanPattern(int pattern, Tick scanStart, Tick lowerBound, Tick rankOffset, std::int32_t dropMask) {
  EngineState& s = engineState();
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    const TrackRecord& track = trackRecord(pattern, t);
    if (track.hasData == 0 || track.mute == 1 || (dropMask & s.bit32[t]) != 0) continue;
    // Taking off the delay turns the scan start into the track's own event time: with a delay of
    // 10, a start of 1000 seeks from 990.
    Tick from = scanStart - track.delay;
    // The walk starts before the first event at or after the position: an event exactly there
    // plays anyway.
    FarPtr e = prevEvent(loopedSeek(track.firstEvent, from, track.loopEnd));
    for (; getKind(e) != LINK_PREV; e = prevEvent(e)) {
      const Tick tick = static_cast<Tick>(getTime(e));
      if (tick < lowerBound) break;
      const std::uint8_t status = getKind(e);
      if (status < 0xB0 || status > 0xEF) continue;
      const int kind = status & 0xF0;
      int record;
      std::uint8_t value;
      if (kind == 0xB0) {
        record = controllerRecord(getData1(e));
        if (record < 0) continue;
        value = getData2(e);
      } else if (kind == 0xC0) {
        record = CHASE_PROGRAM;
        value = getData1(e);
      } else if (kind == 0xE0) {
        record = CHASE_PITCH_WHEEL;
        value = getData2(e);
      } else {
        continue;  // channel pressure
      }
      // A track channel of 16 keeps the event's own channel. Another value replaces it, so status
      // 0xB3 on a track set to 5 is stored as 0xB5.
      const int channel = track.channel == 16 ? (status & 0x0F) : (track.channel & 0x0F);
      ChaseRecord& r = s.chase[track.port & 1][channel][record];
      // The offset makes ticks of different entries comparable: tick 50 in an entry starting at
      // 4000 ranks 4050 and beats tick 900 in one starting at 2000, which ranks 2900.
      const std::int32_t rank = tick + rankOffset;
      if (r.position < rank) {
        r.position = rank;
        r.status = static_cast<std::uint8_t>(kind + channel);
        r.value = value;
      }
    }
  }
}

}  // namespace

void computeChase(Tick position, int entry, int pattern) {
  EngineState& s = engineState();
  // Only position is reset, so -1 there is what marks a record as empty; status and value keep
  // their old contents.
  for (auto& port : s.chase)
    for (auto& channel : port)
      for (ChaseRecord& r : channel) r.position = -1;
  if (s.songMode != 0) {
    for (int i = entry; i >= 0; --i) {
      const ArrangementEntry& a = entryRecord(i);
      const Tick start = entryStart(i);
      // Song time becomes pattern time: for an entry starting at 4000, position 5000 gives
      // SONG_START + 1000. Earlier entries are scanned back from their end.
      const Tick scanStart = i == entry ? position - start + SONG_START : a.endTick - start + SONG_START;
      scanPattern(a.patternNo % PATTERN_COUNT, scanStart, SONG_START - a.preStart, start, a.dropMask);
    }
    const ArrangementEntry& parallel = entryRecord(ARRANGEMENT_PARALLEL);
    scanPattern(PARALLEL_PATTERN, position, SONG_START - entryRecord(0).preStart, parallel.endTick,
                parallel.dropMask);
  } else {
    scanPattern(pattern, position, SONG_START, entryStart(entry), entryRecord(entry).dropMask);
  }
  // Set last, so that the request never announces a half-filled table.
  sharedStore(&s.chaseRequest, std::uint8_t{1});
}
