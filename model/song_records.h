// Records of the song structure, byte for byte as both deliverables and the song file share them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/far_pointer.h"

#pragma pack(push, 1)

struct TrackRecord {
  FarPtr firstEvent;        // first slot of the chain (first chunk + 6)
  FarPtr playEvent;         // playback cursor
  std::int32_t loopEnd;     // last tick of the loop, inclusive; 0xFF000 = no loop
  std::int16_t chunkCount;  // chunks owned by the track
  std::int8_t delay;
  std::int8_t velocity;
  std::uint8_t hasData;
  std::uint8_t channel;  // 0-15, 16 = OFF (events keep their own channels)
  std::uint8_t quantize;
  std::uint8_t mute;
  std::int8_t transpose;
  std::uint8_t compress;
  char name[11];
  std::uint8_t port;  // 0 = A, 1 = B
};

constexpr int TRACKS_PER_PATTERN = 24;
constexpr int PATTERN_COUNT = 18;
constexpr int PARALLEL_PATTERN = 16;
constexpr int TAKE_PATTERN = 17;

struct PatternRecord {
  TrackRecord tracks[TRACKS_PER_PATTERN];
  char name[12];  // 10 characters, NUL, spare
};

struct ArrangementEntry {
  FarPtr pattern;  // trackTable + patternNo * 828
  std::int32_t endTick;
  std::uint8_t patternNo;
  std::uint8_t stop;
  std::int8_t transpose;
  std::uint8_t position;
  std::int32_t dropMask;
  std::int16_t preStart;
  char name[11];
  std::uint8_t spare;
};

constexpr int ARRANGEMENT_FIRST = -1;  // song start
constexpr int ARRANGEMENT_LAST_USER = 30;
constexpr int ARRANGEMENT_END = 31;
constexpr int ARRANGEMENT_PARALLEL = 32;
constexpr int ARRANGEMENT_TAKE = 33;
constexpr int ARRANGEMENT_ALLOCATED = 35;  // entries -1 .. 33

// Header of the tempo track and the three signature chains inside the engine state record.
struct SpecialTrack {
  FarPtr firstEvent;
  FarPtr cursor;
  std::int16_t chunkCount;
  FarPtr restartCursor;           // cursor at the left locator (cycle)
  std::int16_t restartTempo;      // tempo track only
  std::int16_t restartBeatLength; // signature in force only, from here on
  std::int16_t restartTickInBeat;
  std::int16_t restartBeatsPerBar;
  std::int16_t restartBeatIndex;
};

#pragma pack(pop)

static_assert(sizeof(TrackRecord) == 34);
static_assert(offsetof(TrackRecord, firstEvent) == 0);
static_assert(offsetof(TrackRecord, playEvent) == 4);
static_assert(offsetof(TrackRecord, loopEnd) == 8);
static_assert(offsetof(TrackRecord, chunkCount) == 12);
static_assert(offsetof(TrackRecord, delay) == 14);
static_assert(offsetof(TrackRecord, velocity) == 15);
static_assert(offsetof(TrackRecord, hasData) == 16);
static_assert(offsetof(TrackRecord, channel) == 17);
static_assert(offsetof(TrackRecord, quantize) == 18);
static_assert(offsetof(TrackRecord, mute) == 19);
static_assert(offsetof(TrackRecord, transpose) == 20);
static_assert(offsetof(TrackRecord, compress) == 21);
static_assert(offsetof(TrackRecord, name) == 22);
static_assert(offsetof(TrackRecord, port) == 33);

static_assert(sizeof(PatternRecord) == 828);
static_assert(offsetof(PatternRecord, name) == 816);
static_assert(sizeof(PatternRecord) * PATTERN_COUNT == 14904);

static_assert(sizeof(ArrangementEntry) == 30);
static_assert(offsetof(ArrangementEntry, pattern) == 0);
static_assert(offsetof(ArrangementEntry, endTick) == 4);
static_assert(offsetof(ArrangementEntry, patternNo) == 8);
static_assert(offsetof(ArrangementEntry, stop) == 9);
static_assert(offsetof(ArrangementEntry, transpose) == 10);
static_assert(offsetof(ArrangementEntry, position) == 11);
static_assert(offsetof(ArrangementEntry, dropMask) == 12);
static_assert(offsetof(ArrangementEntry, preStart) == 16);
static_assert(offsetof(ArrangementEntry, name) == 18);
static_assert(sizeof(ArrangementEntry) * ARRANGEMENT_ALLOCATED == 1050);

static_assert(sizeof(SpecialTrack) == 24);
static_assert(offsetof(SpecialTrack, cursor) == 4);
static_assert(offsetof(SpecialTrack, chunkCount) == 8);
static_assert(offsetof(SpecialTrack, restartCursor) == 10);
static_assert(offsetof(SpecialTrack, restartTempo) == 14);
static_assert(offsetof(SpecialTrack, restartBeatLength) == 16);
static_assert(offsetof(SpecialTrack, restartTickInBeat) == 18);
static_assert(offsetof(SpecialTrack, restartBeatsPerBar) == 20);
static_assert(offsetof(SpecialTrack, restartBeatIndex) == 22);

// Far pointer to pattern p's track t, computed from the table pointer the state record holds.
FarPtr trackAt(int pattern, int track);
// Far pointer to arrangement entry index (-1 .. 33).
FarPtr entryAt(int index);
// Host views of the same records.
inline TrackRecord& trackRecord(int pattern, int track) {
  return *reinterpret_cast<TrackRecord*>(farToHost(trackAt(pattern, track)));
}
inline PatternRecord& patternRecord(int pattern) {
  return *reinterpret_cast<PatternRecord*>(farToHost(trackAt(pattern, 0)));
}
inline ArrangementEntry& entryRecord(int index) {
  return *reinterpret_cast<ArrangementEntry*>(farToHost(entryAt(index)));
}
