#include "files/song_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "files/track_block.h"
#include "model/chain_walk.h"
#include "model/engine_pause.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/mixer_snapshots.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "processing/internal_recording.h"
#include "processing/track_undo.h"

std::string filePath;
std::string fileTitle;
std::string songFileName = "UNTITLED.SNG";
std::string songLoadDir;
std::string songSaveDir;
std::string songFilePath;

namespace {

// Offsets of the fixed header.
constexpr int AT_CHUNK_TOTAL = 4;
constexpr int AT_PATTERN = 19;
constexpr int AT_SONG_POSITION = 21;
constexpr int AT_NUMERATOR = 22;
constexpr int AT_DENOMINATOR = 24;
constexpr int AT_EDIT_NOTE_LENGTH = 26;
constexpr int AT_TEMPO = 28;
constexpr int AT_SONG_MODE = 30;
constexpr int AT_THRU_OFF_CHANNEL = 35;
constexpr int AT_CLICK_CHANNEL = 36;
constexpr int AT_CLICK_VELOCITY = 37;
constexpr int AT_CLICK_NOTE = 38;
constexpr int AT_NO_TRANSPOSE_A = 39;
constexpr int AT_FILTER_NOTES = 55;
constexpr int AT_FILTER_CTRL1 = 56;
constexpr int AT_FILTER_PITCH_WHEEL = 57;
constexpr int AT_FILTER_POLY_PRESS = 58;
constexpr int AT_FILTER_CHAN_PRESS = 59;
constexpr int AT_FILTER_PROGRAM = 60;
constexpr int AT_REMAP_ON = 61;
constexpr int AT_REMAP_FROM = 62;
constexpr int AT_REMAP_TO = 63;
constexpr int AT_FILTER_CTRL2 = 64;
constexpr int AT_LEFT_LOCATOR = 65;
constexpr int AT_RIGHT_LOCATOR = 69;
constexpr int AT_CYCLE = 73;
constexpr int AT_FILTER_SYSEX = 74;
constexpr int AT_TEMPO_TRACK_ON = 75;
constexpr int AT_CLICK_PORT = 76;
constexpr int AT_NO_TRANSPOSE_B = 77;
constexpr int AT_GRID_SNAP = 93;
constexpr int AT_ARRANGEMENT = 97;
constexpr int FILE_ENTRY_BYTES = 15;
constexpr int FILE_ENTRIES = 32;

constexpr int PATTERN_NAME_CHARS = 10;
constexpr int ENTRY_NAME_CHARS = 10;
constexpr int FILE_TRACKS_LOW = 16;  // tracks 1-16 stand in items 1 and 4, 17-24 in their section
constexpr int STORED_PATTERNS = 17;  // the take pattern is never stored
constexpr int MIXER_SNAPSHOT_BYTES = sizeof(SongSettings::mixerSnapshots);
constexpr int NOTE_PAD_BYTES = sizeof(SongSettings::notePadText);
constexpr int POSITION_MEMORY_COUNT = 15;
static_assert(sizeof(SongSettings::positionMemory) == 4 * POSITION_MEMORY_COUNT);

constexpr std::uint32_t SONG_POSITION_LIMIT = 31;  // entries 0..31

std::uint16_t get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::uint32_t get32(const std::uint8_t* at) { return loadFar(at); }
void put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) { storeFar(at, v); }

// ---- Writing -------------------------------------------------------------------------------

void write16(std::int32_t v) {
  std::uint8_t b[2];
  put16(b, static_cast<std::uint16_t>(v));
  writeBytes(b, 2);
}
void write32(std::uint32_t v) {
  std::uint8_t b[4];
  put32(b, v);
  writeBytes(b, 4);
}
void writeZeros(std::uint32_t n) {
  static const std::uint8_t zeros[1000] = {};
  while (n > 0) {
    std::uint32_t take = n < sizeof zeros ? n : static_cast<std::uint32_t>(sizeof zeros);
    writeBytes(zeros, take);
    n -= take;
  }
}

void encodeHeader(std::uint8_t* h) {
  const EngineState& s = engineState();
  const SongSettings& ss = songSettings();
  std::memset(h, 0, SONG_HEADER_BYTES);
  put32(h, SONG_FILE_TAG);
  put16(h + AT_CHUNK_TOTAL, static_cast<std::uint16_t>(songChunkTotal()));
  // The pattern of the entry at the song position, so that a loaded song starts on it.
  put16(h + AT_PATTERN, entryRecord(s.songPosition).patternNo);
  h[AT_SONG_POSITION] = s.songPosition;
  put16(h + AT_NUMERATOR, getData1(s.fixedSignature.firstEvent));
  put16(h + AT_DENOMINATOR, getData2(s.fixedSignature.firstEvent));
  put16(h + AT_EDIT_NOTE_LENGTH, static_cast<std::uint16_t>(ss.editNoteLength));
  put16(h + AT_TEMPO, static_cast<std::uint16_t>(ss.songTempo / 100));
  h[AT_SONG_MODE] = s.songMode;
  h[AT_THRU_OFF_CHANNEL] = s.thruOffChannel;
  h[AT_CLICK_CHANNEL] = s.clickChannel;
  h[AT_CLICK_VELOCITY] = s.clickVelocity;
  h[AT_CLICK_NOTE] = s.clickNote;
  std::memcpy(h + AT_NO_TRANSPOSE_A, s.noTransposeA, 16);
  h[AT_FILTER_NOTES] = s.filterNotes;
  h[AT_FILTER_CTRL1] = s.filterCtrl1;
  h[AT_FILTER_PITCH_WHEEL] = s.filterPitchWheel;
  h[AT_FILTER_POLY_PRESS] = s.filterPolyPress;
  h[AT_FILTER_CHAN_PRESS] = s.filterChanPress;
  h[AT_FILTER_PROGRAM] = s.filterProgram;
  h[AT_REMAP_ON] = s.remapOn;
  h[AT_REMAP_FROM] = s.remapFrom;
  h[AT_REMAP_TO] = s.remapTo;
  h[AT_FILTER_CTRL2] = s.filterCtrl2;
  put32(h + AT_LEFT_LOCATOR, static_cast<std::uint32_t>(s.leftLocator));
  put32(h + AT_RIGHT_LOCATOR, static_cast<std::uint32_t>(s.rightLocator));
  h[AT_CYCLE] = static_cast<std::uint8_t>(s.cycle);
  h[AT_FILTER_SYSEX] = s.filterSysex;
  h[AT_TEMPO_TRACK_ON] = s.tempoTrackOn;
  h[AT_CLICK_PORT] = s.clickPort;
  std::memcpy(h + AT_NO_TRANSPOSE_B, s.noTransposeB, 16);
  h[AT_GRID_SNAP] = ss.gridSnap;
  for (int i = 0; i < FILE_ENTRIES; ++i) {
    const ArrangementEntry& e = entryRecord(i);
    std::uint8_t* at = h + AT_ARRANGEMENT + i * FILE_ENTRY_BYTES;
    put32(at, static_cast<std::uint32_t>(e.endTick));
    at[4] = e.patternNo;
    at[5] = e.stop;
    at[6] = static_cast<std::uint8_t>(e.transpose);
    put16(at + 9, static_cast<std::uint16_t>(e.preStart));
    put32(at + 11, static_cast<std::uint32_t>(e.dropMask));
  }
}

void writeTracks(int pattern, int firstTrack, int endTrack) {
  for (int t = firstTrack; t < endTrack; ++t) {
    std::uint8_t hasData = trackRecord(pattern, t).hasData;
    writeBytes(&hasData, 1);
    if (hasData) writeTrackBlock(pattern, t);
  }
}

void writePatternLow(int pattern) {
  writeBytes(patternRecord(pattern).name, PATTERN_NAME_CHARS);
  writeTracks(pattern, 0, FILE_TRACKS_LOW);
}

void writeSpecialTrack(const SpecialTrack& track) {
  write16(track.chunkCount);
  writeChainSlots(track.firstEvent);
}

void writeSong() {
  const EngineState& s = engineState();
  const SongSettings& ss = songSettings();
  std::uint8_t header[SONG_HEADER_BYTES];
  encodeHeader(header);
  writeBytes(header, sizeof header);

  for (int p = 0; p < PARALLEL_PATTERN; ++p) writePatternLow(p);  // 1
  writeSpecialTrack(s.tempoTrack);                                 // 2
  write16(ss.mouseIncButton);                                      // 3
  write16(ss.mouseDecButton);
  writePatternLow(PARALLEL_PATTERN);                               // 4
  for (std::int32_t v : ss.positionMemory) write32(static_cast<std::uint32_t>(v));  // 5
  writeZeros(64);                                                  // 6
  writeSpecialTrack(s.signatureTrack);                             // 7
  write16(s.signatureTrackOn);                                     // 8
  for (int i = 0; i < FILE_ENTRIES; ++i) {                         // 9
    writeBytes(entryRecord(i).name, ENTRY_NAME_CHARS);
    writeZeros(2);
  }
  write16(ss.songTempo);                                           // 10
  writeZeros(1);                                                   // 11
  writeBytes(ss.notePadText, NOTE_PAD_BYTES);                      // 12
  write16(ss.quantizeStrength);                                    // 13
  write16(ss.swingFactor);
  writeZeros(100);                                                 // 14
  write32(SECTION_LEGACY);                                         // 15
  writeZeros(996);
  write32(SECTION_TRACKS_17_24);                                   // 16
  writeZeros(50);
  for (int p = 0; p < STORED_PATTERNS; ++p) writeTracks(p, FILE_TRACKS_LOW, TRACKS_PER_PATTERN);
  write32(SECTION_MIXER);                                          // 17
  for (const auto& snapshot : ss.mixerSnapshots)
    for (std::int16_t v : snapshot) write16(v);
  writeZeros(50);
  writeZeros(450);
  write32(SECTION_GRID);                                           // 18
  write16(ss.gridSplit);
  write16(ss.hideGroove);
  write16(ss.gridLane);
  write16(ss.gridNoteZoom);
  write16(ss.gridTimeZoom);
  writeZeros(200);
  write32(SECTION_GRID);                                           // 19
}

// ---- Checking a file before anything changes ------------------------------------------------
//
// The whole file is walked once without touching the song: every count must fit the bytes that
// follow and its chunk figure, every slot must be able to stand in a chain, every index must name
// a pattern or an entry, and the chains must fit the pool as it will be once the song is cleared.

struct FileCheck {
  bool damaged = false;
  bool fits = true;
  std::int64_t freeChunks = 0;  // as loading will find them, chain by chain
};

bool readTag(FileCheck& check, std::uint32_t& tag) {
  // A file may end before any section: that is an older file, not a damaged one.
  if (fileBytesLeft() == 0) {
    tag = 0;
    return false;
  }
  std::uint8_t b[4];
  if (!readBytes(b, 4)) check.damaged = true;
  tag = get32(b);
  return !check.damaged;
}

// N and the slots of a chain whose chunk count was stored as `storedChunks`; `releasedAfter`
// chunks go back to the free chain once it is built (the chain it replaces).
void checkChain(FileCheck& check, std::int32_t storedChunks, std::int32_t releasedAfter) {
  if (check.damaged) return;
  std::uint8_t b[4];
  if (!readBytes(b, 4)) {
    check.damaged = true;
    return;
  }
  std::uint32_t n = get32(b);
  if (static_cast<std::int64_t>(n) * SLOT_SIZE > fileBytesLeft() || storedChunks < 1 ||
      static_cast<std::uint32_t>(storedChunks) != chunksForSlots(n)) {
    check.damaged = true;
    return;
  }
  StoredSlotOrder order;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint8_t slot[SLOT_SIZE];
    if (!readBytes(slot, SLOT_SIZE) || !order.accept(slot)) {
      check.damaged = true;
      return;
    }
  }
  if (storedChunks >= check.freeChunks) check.fits = false;
  check.freeChunks += releasedAfter - storedChunks;
}

void checkTracks(FileCheck& check, int count) {
  for (int t = 0; t < count && !check.damaged; ++t) {
    std::uint8_t hasData;
    if (!readBytes(&hasData, 1)) check.damaged = true;
    if (!hasData || check.damaged) continue;
    std::uint8_t head[TRACK_BLOCK_HEAD_BYTES - 4];
    if (!readBytes(head, sizeof head)) check.damaged = true;
    checkChain(check, static_cast<std::int16_t>(get16(head + 10)), 0);
  }
}

void checkSpecialTrack(FileCheck& check, std::int32_t replacedChunks) {
  std::uint8_t b[2];
  if (!readBytes(b, 2)) check.damaged = true;
  checkChain(check, static_cast<std::int16_t>(get16(b)), replacedChunks);
}

// The arrangement as every position calculation relies on it: the entries up to 30 end in strictly
// growing order after the song start and inside the song, the end entry lies beyond the last tick,
// and each lead-in is at most 3072 ticks and shorter than the entry before it.
bool arrangementIsSound(const std::uint8_t* h) {
  std::int64_t previousEnd = SONG_START;
  std::int64_t previousLength = MAX_PRE_START + 1;  // entry 0 may lead in by the whole 3072
  for (int i = 0; i < FILE_ENTRIES; ++i) {
    const std::uint8_t* at = h + AT_ARRANGEMENT + i * FILE_ENTRY_BYTES;
    const std::int64_t endTick = static_cast<std::int32_t>(get32(at));
    const std::int64_t preStart = static_cast<std::int16_t>(get16(at + 9));
    if (at[4] >= PATTERN_COUNT) return false;
    if (i == ARRANGEMENT_END ? endTick != ENTRY_END_LIMIT : endTick <= previousEnd || endTick > MAX_TICK)
      return false;
    if (preStart < 0 || preStart > MAX_PRE_START || preStart >= previousLength) return false;
    previousLength = endTick - previousEnd;
    previousEnd = endTick;
  }
  return true;
}

void checkHeader(FileCheck& check, const std::uint8_t* h) {
  if (get16(h + AT_PATTERN) >= PATTERN_COUNT || h[AT_SONG_POSITION] > SONG_POSITION_LIMIT ||
      !arrangementIsSound(h))
    check.damaged = true;
}

// Walks the file from just behind its tag. `freeAfterClear` is the free chunk count that
// clearSong will leave; the tempo and signature chains it creates hold one chunk each.
FileCheck checkSongFile(std::int64_t freeAfterClear) {
  FileCheck check;
  check.freeChunks = freeAfterClear;
  std::uint8_t header[SONG_HEADER_BYTES];
  if (!readBytes(header + 4, SONG_HEADER_BYTES - 4)) check.damaged = true;
  checkHeader(check, header);

  for (int p = 0; p < PARALLEL_PATTERN && !check.damaged; ++p) {  // 1
    if (!skipBytes(PATTERN_NAME_CHARS)) check.damaged = true;
    checkTracks(check, FILE_TRACKS_LOW);
  }
  if (!check.damaged) checkSpecialTrack(check, 1);                   // 2
  if (!check.damaged && !skipBytes(4 + PATTERN_NAME_CHARS)) check.damaged = true;  // 3, 4
  if (!check.damaged) checkTracks(check, FILE_TRACKS_LOW);
  if (!check.damaged && !skipBytes(60 + 64)) check.damaged = true;  // 5, 6
  if (!check.damaged) checkSpecialTrack(check, 1);                   // 7
  // 8 to 14
  if (!check.damaged && !skipBytes(2 + FILE_ENTRIES * 12 + 2 + 1 + NOTE_PAD_BYTES + 4 + 100))
    check.damaged = true;

  std::uint32_t tag = 0;
  bool stop = false;
  const std::uint32_t sections[] = {SECTION_LEGACY, SECTION_TRACKS_17_24, SECTION_MIXER, SECTION_GRID};
  for (std::uint32_t section : sections) {
    if (check.damaged) break;
    if (!stop && !readTag(check, tag) && check.damaged) break;
    if (tag != section) {
      stop = true;
      continue;
    }
    switch (section) {
      case SECTION_LEGACY:
        if (!skipBytes(996)) check.damaged = true;
        break;
      case SECTION_TRACKS_17_24:
        if (!skipBytes(50)) check.damaged = true;
        for (int p = 0; p < STORED_PATTERNS && !check.damaged; ++p)
          checkTracks(check, TRACKS_PER_PATTERN - FILE_TRACKS_LOW);
        break;
      case SECTION_MIXER:
        if (!skipBytes(MIXER_SNAPSHOT_BYTES + 500)) check.damaged = true;
        break;
      case SECTION_GRID:
        if (!skipBytes(10 + 200)) check.damaged = true;
        break;
    }
  }
  return check;
}

// The free chunk count clearSong will leave: every chain it releases comes back, and the new
// tempo and signature chains take one chunk each. (A track undo copy it discards would add more;
// leaving it out errs on the safe side.)
std::int64_t freeChunksAfterClear() {
  const EngineState& s = engineState();
  const TrackUndo& undo = trackUndo();
  const std::int64_t undoChunks = undo.undoValid ? undo.undoRecord.chunkCount : 0;
  return static_cast<std::int64_t>(s.freeChunks) + songChunkTotal() + s.tempoTrack.chunkCount +
         s.signatureTrack.chunkCount - 2 + undoChunks;
}

// ---- Loading ------------------------------------------------------------------------------------

std::int16_t read16(bool& ok) {
  std::uint8_t b[2];
  if (!readBytes(b, 2)) ok = false;
  return static_cast<std::int16_t>(get16(b));
}

bool readTracks(int pattern, int firstTrack, int endTrack) {
  for (int t = firstTrack; t < endTrack; ++t) {
    std::uint8_t hasData;
    if (!readBytes(&hasData, 1)) return false;
    if (!hasData) continue;
    TrackRecord& track = trackRecord(pattern, t);
    track.hasData = 1;  // a flag: any other non-zero byte means the same
    if (!readTrackBlock(pattern, t)) {
      track.hasData = 0;
      return false;
    }
  }
  return true;
}

bool readPatternLow(int pattern) {
  return readBytes(patternRecord(pattern).name, PATTERN_NAME_CHARS) &&
         readTracks(pattern, 0, FILE_TRACKS_LOW);
}

// The new chain is built before the old one goes back, so a refusal leaves the track whole.
bool readSpecialTrack(SpecialTrack& track) {
  bool ok = true;
  std::int16_t chunks = read16(ok);
  FarPtr first = 0;
  if (!ok || !readChainSlots(chunks, first)) return false;
  releaseChain(track.firstEvent, track.chunkCount);
  track.firstEvent = first;
  track.cursor = first;
  track.restartCursor = first;
  track.chunkCount = chunks;
  return true;
}

void applyHeader(const std::uint8_t* h) {
  EngineState& s = engineState();
  SongSettings& ss = songSettings();
  s.currentPattern = static_cast<std::int16_t>(get16(h + AT_PATTERN));
  s.songPosition = h[AT_SONG_POSITION];
  setData1(s.fixedSignature.firstEvent, static_cast<std::uint8_t>(get16(h + AT_NUMERATOR)));
  setData2(s.fixedSignature.firstEvent, static_cast<std::uint8_t>(get16(h + AT_DENOMINATOR)));
  ss.editNoteLength = static_cast<std::int16_t>(get16(h + AT_EDIT_NOTE_LENGTH));
  // Whole beats per minute here; the exact hundredths follow in the variable part.
  ss.songTempo = static_cast<std::int16_t>(get16(h + AT_TEMPO) * 100);
  setSongTempo(ss.songTempo);
  s.songMode = h[AT_SONG_MODE];
  s.thruOffChannel = h[AT_THRU_OFF_CHANNEL];
  s.clickChannel = h[AT_CLICK_CHANNEL];
  s.clickVelocity = h[AT_CLICK_VELOCITY];
  s.clickNote = h[AT_CLICK_NOTE];
  std::memcpy(s.noTransposeA, h + AT_NO_TRANSPOSE_A, 16);
  s.filterNotes = h[AT_FILTER_NOTES];
  s.filterCtrl1 = h[AT_FILTER_CTRL1];
  s.filterPitchWheel = h[AT_FILTER_PITCH_WHEEL];
  s.filterPolyPress = h[AT_FILTER_POLY_PRESS];
  s.filterChanPress = h[AT_FILTER_CHAN_PRESS];
  s.filterProgram = h[AT_FILTER_PROGRAM];
  s.remapOn = h[AT_REMAP_ON];
  s.remapFrom = h[AT_REMAP_FROM];
  s.remapTo = h[AT_REMAP_TO];
  s.filterCtrl2 = h[AT_FILTER_CTRL2];
  s.leftLocator = static_cast<std::int32_t>(get32(h + AT_LEFT_LOCATOR));
  s.rightLocator = static_cast<std::int32_t>(get32(h + AT_RIGHT_LOCATOR));
  s.cycle = h[AT_CYCLE];
  s.filterSysex = h[AT_FILTER_SYSEX];
  // Under external sync the tempo comes from the incoming clock; the stored switch would fight it.
  if (!s.extSync) s.tempoTrackOn = h[AT_TEMPO_TRACK_ON];
  s.clickPort = h[AT_CLICK_PORT];
  std::memcpy(s.noTransposeB, h + AT_NO_TRANSPOSE_B, 16);
  ss.gridSnap = h[AT_GRID_SNAP];
  for (int i = 0; i < FILE_ENTRIES; ++i) {
    ArrangementEntry& e = entryRecord(i);
    const std::uint8_t* at = h + AT_ARRANGEMENT + i * FILE_ENTRY_BYTES;
    e.endTick = static_cast<std::int32_t>(get32(at));
    e.patternNo = at[4];
    e.stop = at[5];
    e.transpose = static_cast<std::int8_t>(at[6]);
    e.preStart = static_cast<std::int16_t>(get16(at + 9));
    e.dropMask = static_cast<std::int32_t>(get32(at + 11));
    e.pattern = trackAt(e.patternNo, 0);
  }
}

// Items 1 to 14 and the sections; false when the file stopped fitting what the check found.
bool readVariablePart() {
  EngineState& s = engineState();
  SongSettings& ss = songSettings();
  bool ok = true;
  for (int p = 0; p < PARALLEL_PATTERN; ++p)
    if (!readPatternLow(p)) return false;                           // 1
  if (!readSpecialTrack(s.tempoTrack)) return false;                // 2
  ss.mouseIncButton = read16(ok);                                   // 3
  ss.mouseDecButton = read16(ok);
  if (!ok || !readPatternLow(PARALLEL_PATTERN)) return false;       // 4
  std::uint8_t memory[sizeof ss.positionMemory];                    // 5
  if (!readBytes(memory, sizeof memory)) return false;
  for (int i = 0; i < POSITION_MEMORY_COUNT; ++i)
    ss.positionMemory[i] = static_cast<std::int32_t>(get32(memory + 4 * i));
  if (!skipBytes(64)) return false;                                 // 6
  if (!readSpecialTrack(s.signatureTrack)) return false;            // 7
  s.signatureTrackOn = read16(ok);                                  // 8
  if (!ok) return false;
  if (s.signatureTrackOn) s.signatureInForce = s.signatureTrack;
  for (int i = 0; i < FILE_ENTRIES; ++i)                            // 9
    if (!readBytes(entryRecord(i).name, ENTRY_NAME_CHARS) || !skipBytes(2)) return false;
  ss.songTempo = read16(ok);                                        // 10
  if (!ok) return false;
  setSongTempo(ss.songTempo);
  if (!skipBytes(1) || !readBytes(ss.notePadText, NOTE_PAD_BYTES)) return false;  // 11, 12
  ss.notePadText[NOTE_PAD_BYTES - 1] = '\0';  // the text always ends inside its 200 bytes
  ss.quantizeStrength = read16(ok);                                 // 13
  ss.swingFactor = read16(ok);
  if (!ok || !skipBytes(100)) return false;                         // 14

  std::uint32_t tag = 0;
  bool stop = false;
  const std::uint32_t sections[] = {SECTION_LEGACY, SECTION_TRACKS_17_24, SECTION_MIXER, SECTION_GRID};
  for (std::uint32_t section : sections) {
    if (!stop) {
      std::uint8_t b[4];
      // The end of the file before a tag reads as no tag: an older file.
      if (fileBytesLeft() == 0) std::memset(b, 0, 4);
      else if (!readBytes(b, 4)) return false;
      tag = get32(b);
    }
    // A section standing where an earlier, missing one would begin is still read.
    if (tag != section) {
      stop = true;
      continue;
    }
    switch (section) {
      case SECTION_LEGACY:
        if (!skipBytes(996)) return false;
        break;
      case SECTION_TRACKS_17_24:
        if (!skipBytes(50)) return false;
        for (int p = 0; p < STORED_PATTERNS; ++p)
          if (!readTracks(p, FILE_TRACKS_LOW, TRACKS_PER_PATTERN)) return false;
        break;
      case SECTION_MIXER:
        for (auto& snapshot : ss.mixerSnapshots)
          for (std::int16_t& v : snapshot) v = read16(ok);
        if (!ok || !skipBytes(500)) return false;
        break;
      case SECTION_GRID:
        ss.gridSplit = read16(ok);
        ss.hideGroove = read16(ok);
        ss.gridLane = read16(ok);
        ss.gridNoteZoom = read16(ok);
        ss.gridTimeZoom = read16(ok);
        if (!ok || !skipBytes(200)) return false;
        if (ss.gridNoteZoom == 0) ss.gridNoteZoom = 8;
        if (ss.gridTimeZoom == 0) ss.gridTimeZoom = 8;
        break;
    }
  }
  return true;
}

// filePath as a whole path: a relative one is taken from the current directory.
std::string wholeFilePath() {
  if (!filePath.empty() && filePath[0] == '/') return filePath;
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return filePath;
  std::string whole = cwd;
  std::free(cwd);
  return whole + "/" + filePath;
}

}  // namespace

void setFilePath(std::string_view path) { filePath = path; }
void setSongFileName(std::string_view name) { songFileName = name; }

std::int32_t songChunkTotal() {
  std::int32_t total = 0;
  for (int p = 0; p < STORED_PATTERNS; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
      const TrackRecord& track = trackRecord(p, t);
      if (track.hasData) total += track.chunkCount;
    }
  return total;
}

namespace {
void (*clearSongViewReset)() = nullptr;
void (*clearSongSoloOff)() = nullptr;
}  // namespace

void setClearSongViewReset(void (*reset)()) { clearSongViewReset = reset; }
void setClearSongSoloOff(void (*soloOff)()) { clearSongSoloOff = soloOff; }

void clearSong() {
  EngineState& s = engineState();
  // Every cursor of the song is invalid afterwards: the engine stays stopped until the caller
  // moves the song position.
  pauseForEdit();
  // 1, 2: the "Tempo T" and "Sign T" buttons show the switches.
  renewTempoTrack();
  s.tempoTrackOn = 0;
  renewSignatureChain(s.signatureTrack);
  s.signatureTrackOn = 0;
  s.signatureInForce = s.fixedSignature;
  setData1(s.signatureInForce.firstEvent, 4);
  setData2(s.signatureInForce.firstEvent, 4);
  // 3, 4: the song-mode indicator and the "Cycle" and "Punch" buttons show these; the parallel
  // pattern's indicator shows entry 32's drop mask, which the reset below clears.
  s.songMode = 0;
  s.cycle = 0;
  s.punch = 0;
  // 5: every track plays again.
  if (clearSongSoloOff != nullptr) clearSongSoloOff();
  // 6: internal recording off, MIDI thru, "&Reset On Stop" and the click back as they were.
  setInternalRecording(false);
  // 7: the take pattern keeps its takes.
  for (int p = 0; p < STORED_PATTERNS; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (trackRecord(p, t).hasData) releaseTrack(p, t);
  // 8, 9: the note pad is emptied with the settings.
  discardTrackUndo();
  songFilePath.clear();
  resetSongStructure();
  clearSongSettings();
  setSongTempo(songSettings().songTempo);
  // 10
  resetMixer();
  // 11
  s.currentTrack = 0;
  if (clearSongViewReset != nullptr) clearSongViewReset();
}

int loadSong(int named) {
  if (!named) {
    setFileDialogExtension(0, "SNG");
    filePath.clear();
    if (!chooseOpenFile(songLoadDir, filePath, fileTitle)) return 0;
    rememberDir(songLoadDir, filePath);
    setWindowTitle(fileTitle);
    songFileName = fileTitle;
    addRecentFile(filePath);
  }
  int handle = fileOpen(filePath.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (handle == FILE_ERROR) return 0;

  startReading(handle);
  std::uint8_t tag[4];
  if (!readBytes(tag, 4) || get32(tag) != SONG_FILE_TAG) {
    fileClose(handle);
    messageBox(MSG_NO_SONG_FILE, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }

  int paused = pauseForEdit();
  std::int64_t freeAfterClear = freeChunksAfterClear();
  FileCheck check = checkSongFile(freeAfterClear);
  std::uint8_t total[2] = {};
  bool rewound = fileSeek(handle, AT_CHUNK_TOTAL, FILE_BEGIN) == AT_CHUNK_TOTAL;
  startReading(handle);
  if (check.damaged || !rewound || !readBytes(total, 2)) {
    fileClose(handle);
    resumeAfterEdit(paused);
    messageBox(MSG_FILE_DAMAGED, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }
  std::int16_t storedTotal = static_cast<std::int16_t>(get16(total));
  // The stored total is the one figure the user's pool is judged by, after clearing; a file whose
  // total passes but whose chains still do not fit is refused before anything changes.
  if (!check.fits && freeAfterClear >= storedTotal + 2) {
    fileClose(handle);
    resumeAfterEdit(paused);
    messageBox(MSG_FILE_TOO_BIG, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }

  // From here on the song is replaced; the engine stays stopped until the caller moves the song
  // position to the start.
  clearSong();
  if (engineState().freeChunks < storedTotal + 2) {
    fileClose(handle);
    messageBox(MSG_FILE_TOO_BIG, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }

  setWaitCursor();
  std::uint8_t header[SONG_HEADER_BYTES];
  bool ok = readBytes(header + 6, SONG_HEADER_BYTES - 6);
  if (ok) {
    applyHeader(header);
    ok = readVariablePart();
  }
  fileClose(handle);
  if (!ok) {
    // Only a file changed on disk since it was checked gets here; leave no half song behind.
    clearSong();
    setArrowCursor();
    messageBox(MSG_FILE_DAMAGED, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }
  songFilePath = wholeFilePath();
  // The song-mode indicator shows songMode, which the header set.
  setArrowCursor();
  return 1;
}

int saveSong() {
  setFileDialogExtension(0, "SNG");
  filePath = songFileName;
  if (!chooseSaveFile(songSaveDir, filePath, fileTitle)) return 0;
  rememberDir(songSaveDir, filePath);
  songFileName = fileTitle;
  int handle = fileCreate(filePath.c_str());
  if (handle == FILE_ERROR) {
    messageBox(MSG_CANNOT_CREATE, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  setWaitCursor();
  setWindowTitle(fileTitle);
  addRecentFile(filePath);
  startWriting(handle);
  writeSong();
  int written = flushFile();
  setArrowCursor();
  if (!written) {
    messageBox(MSG_WRITE_FAILED, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  songFilePath = wholeFilePath();
  return 1;
}

bool writeSongFile(const std::string& path) {
  const int handle = fileCreate(path.c_str());
  if (handle == FILE_ERROR) return false;
  startWriting(handle);
  writeSong();
  return flushFile() == 1;
}
