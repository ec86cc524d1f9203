#include "files/midi_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "model/chain_walk.h"
#include "model/event_slot.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"

std::string midiSaveDir;

namespace {

constexpr const char* MSG_NO_DATA = "No data in this pattern!";
constexpr std::uint32_t LONGEST_TEMPO_MICROSECONDS = 0xFFFFFF;  // what three bytes can hold

void writeByte(std::uint8_t b) { writeBytes(&b, 1); }

void writeNumber(std::uint32_t value, int bytes) {
  std::uint8_t b[4];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
  writeBytes(b, static_cast<std::uint32_t>(bytes));
}

std::uint32_t writtenTime(FarPtr event) {
  const auto t = static_cast<Tick>(getTime(event)) - SONG_START;
  return static_cast<std::uint32_t>(std::clamp<Tick>(t, 0, MAX_POSITION));
}

// The first event of a chain at or after `slot` (END or a spent link when there is none).
FarPtr firstEventFrom(FarPtr slot) {
  return isEventKind(getKind(slot)) || isChainEnd(slot) ? slot : nextEvent(slot);
}

bool isEvent(FarPtr slot) { return isEventKind(getKind(slot)); }

// The data bytes of a system exclusive or text event: bytes 0 and 1 of the event slot, then the
// six bytes of each continuation slot that follows it.
class EventData {
 public:
  explicit EventData(FarPtr head) : slot_(head) {}
  bool next(std::uint8_t& byte) {
    if (index_ == limit_) {
      const FarPtr following = nextSlot(slot_);
      if (following == slot_ || !isContinuationKind(getKind(following))) return false;
      slot_ = following;
      index_ = 0;
      limit_ = SLOT_SIZE;
    }
    byte = farToHost(slot_)[index_++];
    return true;
  }

 private:
  FarPtr slot_;
  int index_ = 0;
  int limit_ = 2;
};

// Bytes of a system exclusive event up to and including its closing F7 (all of them when it has
// none), or characters of a text event up to its terminating zero.
std::uint32_t systemExclusiveLength(FarPtr head) {
  EventData data(head);
  std::uint32_t n = 0;
  for (std::uint8_t b; data.next(b);) {
    ++n;
    if (b == 0xF7) break;
  }
  return n;
}

std::uint32_t textLength(FarPtr head) {
  EventData data(head);
  std::uint32_t n = 0;
  for (std::uint8_t b; data.next(b) && b != 0;) ++n;
  return n;
}

void writeEventData(FarPtr head, std::uint32_t n) {
  EventData data(head);
  for (std::uint8_t b; n > 0 && data.next(b); --n) writeByte(b);
}

class ChunkWriter {
 public:
  explicit ChunkWriter() = default;

  void tempoEvent(FarPtr event) {
    const FarPtr after = nextEvent(event);
    if (isEvent(after) && getTime(after) <= static_cast<std::uint32_t>(SONG_START)) return;
    tempo(writtenTime(event), getByte0(event));
  }
  void tempo(std::uint32_t time, int bpm) {
    tempoMicroseconds(time, 60000000u / static_cast<std::uint32_t>(std::max(bpm, 1)));
  }
  // The song tempo while the tempo track is off, at time 0, with its hundredths.
  void songTempo(int hundredths) {
    const auto h = static_cast<std::uint32_t>(std::clamp(hundredths, 100, 25000));
    tempoMicroseconds(0, static_cast<std::uint32_t>((std::uint64_t{6000000000} + h / 2) / h));
  }
  void tempoMicroseconds(std::uint32_t time, std::uint32_t microseconds) {
    writeMeta(delta(time), 0x51, 3);
    writeNumber(std::min(microseconds, LONGEST_TEMPO_MICROSECONDS), 3);
  }
  void signatureEvent(FarPtr event) {
    writeMeta(delta(writtenTime(event)), 0x58, 4);
    int exponent = 0;
    for (int d = getData2(event); d > 1; d >>= 1) ++exponent;
    const std::uint8_t bytes[4] = {getData1(event), static_cast<std::uint8_t>(exponent), 24, 8};
    writeBytes(bytes, 4);
  }
  void trackHead(const TrackRecord& track) {
    if (track.channel != 16) {
      writeMeta(0, 0x20, 1);
      writeByte(track.channel);
    }
    writeMeta(0, 0x03, 10);
    writeBytes(track.name, 10);
  }
  // Channel events go out on the track's channel when it is set, as playback sends them.
  void trackEvent(FarPtr event, const TrackRecord& track) {
    const std::uint8_t kind = getKind(event);
    const std::uint32_t time = writtenTime(event);
    if (kind <= 0xEF) {
      writeVarLen(delta(time));
      writeByte(track.channel < 16 ? static_cast<std::uint8_t>((kind & 0xF0) | track.channel) : kind);
      writeByte(getData1(event));
      if (kind < 0xC0 || kind >= 0xE0) writeByte(getData2(event));
    } else if (kind == 0xF0) {
      const std::uint32_t n = systemExclusiveLength(event);
      writeVarLen(delta(time));
      writeByte(0xF0);
      writeVarLen(n);
      writeEventData(event, n);
    } else if (kind == 0xF3) {
      const std::uint32_t n = textLength(event);
      if (n == 0) return;  // the next delta counts from the last event written
      writeMeta(delta(time), 0x01, n);
      writeEventData(event, n);
    }
    // Tempo and signature kinds have no place in a track and are left out.
  }

 private:
  std::uint32_t delta(std::uint32_t time) {
    const std::uint32_t d = time - previous_;
    previous_ = time;
    return d;
  }
  std::uint32_t previous_ = 0;
};

// Writes one track chunk: tempo and signature (when given) and the track's events (when given)
// merged by written time; on equal times tempo before signature before the track.
void writeChunk(FarPtr tempoFirst, int fixedTempo, FarPtr signFirst, const TrackRecord* track) {
  ChunkWriter out;
  FarPtr tempo = tempoFirst ? firstEventFrom(tempoFirst) : 0;
  bool fixedPending = fixedTempo > 0;
  FarPtr sign = signFirst ? firstEventFrom(signFirst) : 0;
  FarPtr event = track ? firstEventFrom(track->firstEvent) : 0;
  bool headWritten = false;
  for (;;) {
    const bool haveTempo = fixedPending || (tempo && isEvent(tempo));
    const bool haveSign = sign && isEvent(sign);
    const bool haveEvent = event && isEvent(event);
    if (!haveTempo && !haveSign && !haveEvent) break;
    const std::uint32_t none = 0xFFFFFFFF;
    const std::uint32_t tempoTime = fixedPending ? 0 : haveTempo ? writtenTime(tempo) : none;
    const std::uint32_t signTime = haveSign ? writtenTime(sign) : none;
    const std::uint32_t eventTime = haveEvent ? writtenTime(event) : none;
    if (haveTempo && tempoTime <= signTime && tempoTime <= eventTime) {
      if (fixedPending) {
        out.songTempo(fixedTempo);
        fixedPending = false;
      } else {
        out.tempoEvent(tempo);
        tempo = nextEvent(tempo);
      }
    } else if (haveSign && signTime <= eventTime) {
      out.signatureEvent(sign);
      sign = nextEvent(sign);
    } else {
      if (!headWritten) {
        out.trackHead(*track);
        headWritten = true;
      }
      out.trackEvent(event, *track);
      event = nextEvent(event);
    }
  }
  const std::uint8_t endOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};
  writeBytes(endOfTrack, 4);
}

// The proposed name: songFileName with its last three characters replaced by "MID".
void proposeName() {
  filePath = songFileName;
  if (filePath.size() > 2) filePath.replace(filePath.size() - 3, 3, "MID");
}

}  // namespace

void writeVarLen(std::uint32_t value) {
  std::uint8_t bytes[5];
  int n = 0;
  bytes[n++] = static_cast<std::uint8_t>(value & 0x7F);
  while (value >>= 7) bytes[n++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
  while (n > 0) writeByte(bytes[--n]);
}

void writeMeta(std::uint32_t delta, std::uint8_t type, std::uint32_t length) {
  writeVarLen(delta);
  writeByte(0xFF);
  writeByte(type);
  writeVarLen(length);
}

int exportMidiFile(int pattern) {
  const EngineState& state = engineState();
  int tracks[TRACKS_PER_PATTERN];
  int trackCount = 0;
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    const TrackRecord& record = trackRecord(pattern, t);
    if (record.hasData == 1 && getKind(record.firstEvent) != END) tracks[trackCount++] = t;
  }
  if (trackCount == 0) {
    messageBox(MSG_NO_DATA, BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }
  setFileDialogExtension(2, "MID");
  proposeName();
  if (!chooseSaveFile(midiSaveDir, filePath, fileTitle)) return 0;
  rememberDir(midiSaveDir, filePath);
  setWindowTitle(fileTitle);
  addRecentFile(filePath);
  const int handle = fileCreate(filePath.c_str());
  if (handle == FILE_ERROR) {
    messageBox(MSG_CANNOT_CREATE, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  setWaitCursor();
  startWriting(handle);
  byteCountTotal = 0;

  const bool format1 = trackCount > 1;
  const int chunks = format1 ? trackCount + 1 : 1;
  writeBytes("MThd", 4);
  writeNumber(6, 4);
  writeNumber(format1 ? 1 : 0, 2);
  writeNumber(static_cast<std::uint32_t>(chunks), 2);
  writeNumber(TICKS_PER_QUARTER, 2);

  const FarPtr tempoFirst = state.tempoTrackOn ? state.tempoTrack.firstEvent : 0;
  // In hundredths of a beat per minute, as the song plays it.
  const int fixedTempo = state.tempoTrackOn ? 0 : std::max<int>(songSettings().songTempo, 1);
  const FarPtr signFirst = state.signatureInForce.firstEvent;

  std::uint32_t lengthAt[TRACKS_PER_PATTERN + 1];
  std::uint32_t lengths[TRACKS_PER_PATTERN + 1];
  for (int k = 0; k < chunks; ++k) {
    writeBytes("MTrk", 4);
    lengthAt[k] = byteCountTotal;
    writeNumber(0, 4);
    byteCountChunk = 0;
    const TrackRecord* track = nullptr;
    if (!format1 || k > 0) track = &trackRecord(pattern, tracks[format1 ? k - 1 : 0]);
    if (k == 0)
      writeChunk(tempoFirst, fixedTempo, signFirst, track);
    else
      writeChunk(0, 0, 0, track);
    lengths[k] = byteCountChunk;
  }

  // The rest of the block, then the chunk lengths in their places.
  bool written = fileWrite(handle, fileBuffer, filePos) == static_cast<std::int64_t>(filePos);
  filePos = 0;
  for (int k = 0; k < chunks; ++k) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(lengths[k] >> 24),
                               static_cast<std::uint8_t>(lengths[k] >> 16),
                               static_cast<std::uint8_t>(lengths[k] >> 8),
                               static_cast<std::uint8_t>(lengths[k])};
    written = written && fileSeek(handle, lengthAt[k], FILE_BEGIN) == lengthAt[k] &&
              fileWrite(handle, b, 4) == 4;
  }
  written = flushFile() && written;
  setArrowCursor();
  if (!written) {
    messageBox(MSG_WRITE_FAILED, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  return 1;
}
