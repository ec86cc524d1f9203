/*
 * Builds, resets and edits the track records, the arrangement list and the tempo and signature
 * chains. An arrangement entry stores only its end tick and starts where the entry before it ends,
 * so deletes and inserts shift the later ends and then clamp the lead-ins to the new lengths.
 * Chains are made of chunks from a shared free chain, so a chain is given back before its header
 * or record is reset. Start-up creates the tempo and signature chains first and then resets the
 * structure; clearing also releases the tracks and restores song settings.
 */
#include "model/song_structure.h"

#include <algorithm>
#include <cstring>

#include "model/engine_state.h"
#include "model/engine_pause.h"
#include "model/engine_requests.h"
#include "model/event_slot.h"
#include "model/free_chain.h"
#include "model/song_settings.h"
#include "model/time_base.h"

namespace {

constexpr char BLANK_NAME[] = "          ";  // 10 blanks
constexpr char PATTERN_NAME[] = " PATTERN  ";
constexpr char PARALLEL_NAME[] = " PARALLEL ";

void setName(char* name, const char* text) {
  std::memcpy(name, text, 10);
  name[10] = 0;
}

// A one-event chain in a chunk from the back of the free chain; 0 when the pool cannot spare
// one (the last free chunk is never handed out).
FarPtr newOneEventChain(std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time, std::uint8_t kind) {
  if (engineState().freeChunks < 2) return 0;
  const FarPtr chunk = takeChunk();
  writeSlot(chunk, 0, 0, 0, LINK_PREV);
  writeSlot(chunk + LINK_NEXT_OFFSET, 0, 0, 0, LINK_NEXT);
  writeSlot(chunk + FIRST_EVENT_OFFSET, byte0, byte1, time, kind);
  writeSlot(chunk + FIRST_EVENT_OFFSET + SLOT_SIZE, 0, 0, 0, END);
  return chunk + FIRST_EVENT_OFFSET;
}

int installOneEventChain(SpecialTrack& header, std::uint8_t byte0, std::uint8_t byte1, std::uint32_t time,
                         std::uint8_t kind) {
  // The old chain goes back before the new one is requested, so its chunks can serve the new chain
  // even when the pool is nearly used up. On failure the header is therefore already empty.
  releaseSpecialTrack(header);
  const FarPtr first = newOneEventChain(byte0, byte1, time, kind);
  if (first == 0) return 0;
  header.firstEvent = first;
  header.cursor = first;
  header.restartCursor = first;
  header.chunkCount = 1;
  return 1;
}

Tick entryLength(int index) { return entryRecord(index).endTick - entryStart(index); }

// Everything an entry carries from place to place; endTick and position stay with the place.
void moveEntryContents(int from, int to) {
  const ArrangementEntry& src = entryRecord(from);
  ArrangementEntry& dst = entryRecord(to);
  dst.pattern = src.pattern;
  dst.patternNo = src.patternNo;
  dst.stop = src.stop;
  dst.transpose = src.transpose;
  dst.dropMask = src.dropMask;
  dst.preStart = src.preStart;
  std::memcpy(dst.name, src.name, sizeof dst.name);
}

void setEntry(int index, int patternNo, Tick endTick) {
  ArrangementEntry& e = entryRecord(index);
  e.pattern = trackAt(patternNo, 0);
  e.endTick = endTick;
  e.patternNo = static_cast<std::uint8_t>(patternNo);
  e.stop = 0;
  e.transpose = 0;
  e.dropMask = 0;
  e.preStart = 0;
  setName(e.name, BLANK_NAME);
}

}  // namespace

// Entry 0 reads the record at index -1, whose endTick resetArrangement sets to SONG_START; without
// that record the first entry would have no start.
Tick entryStart(int index) { return entryRecord(index - 1).endTick; }

int entryIndex(FarPtr entry) {
  // The subtraction is signed, so that an entry lying before the array's base gives -1 and not a
  // huge unsigned offset.
  const std::int64_t offset = static_cast<std::int64_t>(entry) - static_cast<std::int64_t>(engineState().arrangement);
  return static_cast<int>(offset / static_cast<std::int64_t>(sizeof(ArrangementEntry)));
}

void releaseTrack(int pattern, int track) {
  TrackRecord& t = trackRecord(pattern, track);
  // firstEvent keeps its old value after the release. hasData at 0 is what marks the track as
  // empty, so it must be tested before the pointer is followed.
  if (t.hasData && t.firstEvent != 0) releaseChain(t.firstEvent, t.chunkCount);
  t.hasData = 0;
  t.mute = 0;
  t.chunkCount = 0;
  setName(t.name, BLANK_NAME);
}

void resetTrackRecord(int pattern, int track) {
  TrackRecord& t = trackRecord(pattern, track);
  t.loopEnd = MAX_POSITION;
  t.chunkCount = 0;
  t.delay = 0;
  t.velocity = 0;
  t.hasData = 0;
  // Tracks 0-15 take channels 0-15, then the numbering starts over: track 17 gets channel 1.
  t.channel = static_cast<std::uint8_t>(track % 16);
  t.quantize = 0;
  t.mute = 0;
  t.transpose = 0;
  t.compress = 0;
  setName(t.name, BLANK_NAME);
  t.port = 0;
}

void releaseSpecialTrack(SpecialTrack& header) {
  if (header.firstEvent != 0 && header.chunkCount > 0) releaseChain(header.firstEvent, header.chunkCount);
  header.firstEvent = 0;
  header.cursor = 0;
  header.restartCursor = 0;
  header.chunkCount = 0;
}

int renewTempoTrack() {
  return installOneEventChain(engineState().tempoTrack, DEFAULT_TEMPO, 0, 0, 0xF1);
}

int renewSignatureChain(SpecialTrack& header) {
  return installOneEventChain(header, 4, 4, SONG_START, 0xF2);
}

void resetArrangement() {
  EngineState& s = engineState();
  entryRecord(ARRANGEMENT_FIRST).endTick = SONG_START;
  for (int i = 0; i <= ARRANGEMENT_LAST_USER; ++i) {
    // Entry 0 runs from 3072 to 9216 and entry 1 ends at 15360, each 6144 ticks long. The patterns
    // repeat after eight entries, so entry 8 plays pattern 0 again.
    setEntry(i, i % 8, 9216 + i * DEFAULT_ENTRY_LENGTH);
    entryRecord(i).position = static_cast<std::uint8_t>(i);
  }
  setEntry(ARRANGEMENT_END, 0, ENTRY_END_LIMIT);
  entryRecord(ARRANGEMENT_END).position = ARRANGEMENT_END;
  setEntry(ARRANGEMENT_PARALLEL, PARALLEL_PATTERN, ENTRY_END_LIMIT);
  setEntry(ARRANGEMENT_TAKE, TAKE_PATTERN, ENTRY_END_LIMIT);
  s.parallelEntry = entryAt(ARRANGEMENT_PARALLEL);
  s.parallelEntryRestart = entryAt(ARRANGEMENT_PARALLEL);
  s.takeEntry = entryAt(ARRANGEMENT_TAKE);
}

void resetSongStructure() {
  EnginePauseScope pause;
  for (int p = 0; p < PATTERN_COUNT; ++p) {
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
      TrackRecord& track = trackRecord(p, t);
      if (track.hasData) {
        // The takes stay; a track of another pattern that still holds a chain gives it back
        // rather than lose it.
        if (p == TAKE_PATTERN) continue;
        releaseTrack(p, t);
      }
      resetTrackRecord(p, t);
    }
    setName(patternRecord(p).name, p == PARALLEL_PATTERN ? PARALLEL_NAME : PATTERN_NAME);
  }
  resetArrangement();
}

void clearSongModel() {
  EngineState& s = engineState();
  pauseForEdit();  // the song's cursors are all invalid afterwards: the engine stays stopped
  renewTempoTrack();
  s.tempoTrackOn = 0;
  renewSignatureChain(s.signatureTrack);
  s.signatureTrackOn = 0;
  if (s.fixedSignature.firstEvent == 0) renewSignatureChain(s.fixedSignature);
  // This copies the header, not the chain. Both headers now address the same event, so writing 4/4
  // through signatureInForce resets the fixed signature too.
  s.signatureInForce = s.fixedSignature;
  setData1(s.signatureInForce.firstEvent, 4);
  setData2(s.signatureInForce.firstEvent, 4);
  s.songMode = 0;
  for (int p = 0; p < PARALLEL_PATTERN + 1; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (trackRecord(p, t).hasData) releaseTrack(p, t);
  clearSongSettings();
  resetSongStructure();
  // Must follow clearSongSettings, so that the clock gets the restored default of 12000 and not
  // the tempo of the cleared song.
  setSongTempo(songSettings().songTempo);
  s.currentTrack = 0;
}

int startUpSongStructure() {
  EngineState& s = engineState();
  if (!renewTempoTrack() || !renewSignatureChain(s.signatureTrack) || !renewSignatureChain(s.fixedSignature))
    return 0;
  s.signatureInForce = s.fixedSignature;
  resetSongStructure();
  std::fill(std::begin(s.playEnableMain), std::end(s.playEnableMain), std::uint8_t{1});
  std::fill(std::begin(s.playEnableParallel), std::end(s.playEnableParallel), std::uint8_t{1});
  std::fill(std::begin(s.playEnableTake), std::end(s.playEnableTake), std::uint8_t{1});
  return 1;
}

void clampPreStarts() {
  for (int i = 0; i <= ARRANGEMENT_END; ++i) {
    ArrangementEntry& e = entryRecord(i);
    Tick limit = MAX_PRE_START;
    // A lead-in must stay shorter than the entry before it: after an entry of 1000 ticks the limit
    // is 999. Entry 0 has no such neighbour and is held to MAX_PRE_START alone.
    if (i > 0) limit = std::min(limit, entryLength(i - 1) - 1);
    limit = std::max<Tick>(limit, 0);
    if (e.preStart > limit) e.preStart = static_cast<std::int16_t>(limit);
  }
}

int deleteEntry(int index) {
  if (index < 0 || index > ARRANGEMENT_END) return 0;
  EnginePauseScope pause;
  if (index <= ARRANGEMENT_LAST_USER) {
    // Taken before the loop, which overwrites the end tick it is computed from.
    const Tick removed = entryLength(index);
    // Goes upward, so entry i + 1 still has its old contents and end when it is read. With ends
    // 9216, 15360 and 21504, deleting entry 0 removes 6144 ticks and leaves entries 0 and 1 ending
    // at 9216 and 15360.
    for (int i = index; i <= ARRANGEMENT_LAST_USER; ++i) {
      moveEntryContents(i + 1, i);
      entryRecord(i).endTick = entryRecord(i + 1).endTick - removed;
    }
    // Entry 30 now holds the end entry's contents and its endless length: cut to eight bars, but
    // never past the cap, where the cut alone could end it beyond the end entry.
    ArrangementEntry& last = entryRecord(ARRANGEMENT_LAST_USER);
    const Tick lastStart = entryStart(ARRANGEMENT_LAST_USER);
    // The cap is never below lastStart + 1, which leaves entry 30 room for one tick even if it
    // starts at or after ENTRY_INSERT_LIMIT.
    const Tick cap = std::max(ENTRY_INSERT_LIMIT, lastStart + 1);
    last.endTick = std::min({last.endTick, lastStart + DEFAULT_ENTRY_LENGTH, cap});
  }
  setName(entryRecord(ARRANGEMENT_END).name, BLANK_NAME);
  clampPreStarts();
  return 1;
}

int insertEntry(int index) {
  if (index < 0 || index > ARRANGEMENT_LAST_USER) return 0;
  EnginePauseScope pause;
  Tick length = entryLength(index);
  if (index < ARRANGEMENT_LAST_USER) {
    // Entry 29's end plus the length becomes entry 30's end.
    length = std::min(length, ENTRY_INSERT_LIMIT - entryRecord(ARRANGEMENT_LAST_USER - 1).endTick);
    if (length < 1) return 0;
  }
  // Saves entry 30 before the loop overwrites it; what the end entry held is dropped, but its end
  // tick stays. For index 30 this move is the whole insert, as the loop then does nothing.
  moveEntryContents(ARRANGEMENT_LAST_USER, ARRANGEMENT_END);
  // Goes downward so that each entry is read before it is overwritten. Entry index itself is not
  // changed, which makes index + 1 its duplicate.
  for (int i = ARRANGEMENT_LAST_USER; i > index; --i) {
    moveEntryContents(i - 1, i);
    entryRecord(i).endTick = entryRecord(i - 1).endTick + length;
  }
  clampPreStarts();
  return 1;
}
