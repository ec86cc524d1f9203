#include "files/midi_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "files/midi_tempo_import.h"
#include "files/song_file.h"
#include "model/engine_pause.h"
#include "model/event_slot.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"

std::string midiLoadDir;

namespace {

bool endedEarly = false;  // of the last import
MidiImportOmissions omissions;  // of the last import

constexpr const char* MSG_ERASE_OLD_SONG = "Erase old song before loading MIDI file?";
constexpr const char* MSG_LOAD_TEMPO = "Do you want to load new tempo and signature data?";
constexpr const char* MSG_KEEP_OLD_TEMPO = "Do you want to keep old tempo and signature info?";
constexpr const char* MSG_NO_HEADER = "File lacks header chunk!";
constexpr const char* MSG_NOT_FORMAT_0_1 = "Not an MIDI file format 0 or 1!";
constexpr const char* MSG_OUT_OF_TRACKS = "Out of tracks!\nTry to start loading in previous pattern!";
constexpr const char* MSG_UNKNOWN_MESSAGE = "Unknown message!!\n Loading interrupted!!";
constexpr const char* MSG_NO_MEMORY_LEFT =
    "No memory left! Increase the requested memory\namount with MIDI/Memory Setup.";
constexpr const char* MSG_FILE_TOO_BIG = "File to big! Loading is incomplete!";
constexpr const char* MSG_ENDED_EARLY = "File ended early! Loading is incomplete!";
constexpr const char* MSG_FOLLOWING_PATTERNS = "Some tracks are in the following pattern(s)!";
constexpr const char* MSG_NOT_ALL_LOADED = "Some tracks are not loaded!\nMaximum is 64!";
constexpr const char* MSG_TIME_SHIFT = "Time Shift of Signature Events has occured!";

// The tracks one import places; the message that says so names the number.
constexpr int MAX_IMPORT_TRACKS = 64;
// The take pattern after it is never saved and is released by every recording take-over.
constexpr int LAST_IMPORT_PATTERN = PARALLEL_PATTERN;
constexpr std::uint32_t HEADER_SEARCH_BYTES = 200;
constexpr std::uint32_t TEXT_KEEP_CHARS = 200;
constexpr int NAME_CHARS = 10;
constexpr const char* DEFAULT_TRACK_NAME = " Midifile ";
constexpr std::int64_t DELTA_TOTAL_LIMIT = std::int64_t{1} << 40;

// ---- Reading primitives on top of readBytes (big-endian) ----

// Inside a track chunk reads stop at the chunk's end, as its length gives it, so that a chunk
// without its end-of-track event never runs on into the next chunk's header.
struct ChunkBound {
  bool active = false;
  std::uint32_t left = 0;  // bytes of the chunk not read yet
};
ChunkBound chunkBound;

bool readIn(void* dst, std::uint32_t n) {
  if (chunkBound.active) {
    if (n > chunkBound.left) {
      skipBytes(chunkBound.left);
      chunkBound.left = 0;
      return false;
    }
    chunkBound.left -= n;
  }
  return readBytes(dst, n) != 0;
}

bool readByte(std::uint8_t& value) { return readIn(&value, 1); }

bool readNumber(std::uint32_t& value, int bytes) {
  std::uint8_t b[4];
  if (!readIn(b, static_cast<std::uint32_t>(bytes))) return false;
  value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | b[i];
  return true;
}

// A variable-length quantity whose first byte has been read. Fails on the end of the file and on
// a quantity longer than the four bytes the format allows.
bool readVarLenFrom(std::uint8_t first, std::uint32_t& value) {
  value = first & 0x7Fu;
  std::uint8_t b = first;
  for (int length = 1; b & 0x80; ++length) {
    if (length == 4 || !readByte(b)) return false;
    value = value << 7 | (b & 0x7Fu);
  }
  return true;
}

bool readVarLen(std::uint32_t& value) {
  std::uint8_t first;
  return readByte(first) && readVarLenFrom(first, value);
}

bool skip(std::uint32_t n) { return n == 0 || readIn(nullptr, n); }

// ---- The chain of the track chunk being read ----

// Writes slots from the front of the free chain, as every new chain is written. It never
// steps into a chunk that would leave fewer than the margin of free chunks beyond its own, so the
// tempo and signature insertions at the back of the free chain always find theirs.
class ImportChainWriter {
 public:
  bool started() const { return started_; }
  FarPtr start() const { return start_; }
  FarPtr position() const { return position_; }
  int chunksHeld() const { return started_ ? chunksHeld_ : 0; }
  int spareChunks() const { return engineState().freeChunks - chunksHeld(); }

  bool begin() {
    if (engineState().freeChunks - 1 < TEMPO_IMPORT_MARGIN) return false;
    start_ = position_ = beginChain();
    slotInChunk_ = 1;
    chunksHeld_ = 1;
    started_ = true;
    return true;
  }
  void reset() { started_ = false; }

  // Where an event begins; rollBack drops what was written of it since (the file ended inside
  // it). The chunks it stepped into are still on the free chain behind the write chunk.
  struct Mark {
    bool started;
    FarPtr position;
    int slotInChunk;
    int chunksHeld;
    FarPtr writeChunk;
  };
  Mark mark() const { return {started_, position_, slotInChunk_, chunksHeld_, engineState().writeChunk}; }
  void rollBack(const Mark& m) {
    started_ = m.started;
    position_ = m.position;
    slotInChunk_ = m.slotInChunk;
    chunksHeld_ = m.chunksHeld;
    if (m.started) engineState().writeChunk = m.writeChunk;
  }

  void writeSlot(std::uint8_t byte0, std::uint8_t byte1, Tick time, std::uint8_t kind) {
    ::writeSlot(position_, byte0, byte1, static_cast<std::uint32_t>(time), kind);
  }
  std::uint8_t* slotBytes() { return farToHost(position_); }

  // Moves to the next slot; false when that would need a chunk the pool cannot spare.
  bool advance() {
    if (slotInChunk_ == 32) {
      if (spareChunks() - 1 < TEMPO_IMPORT_MARGIN) return false;
      ++chunksHeld_;
      slotInChunk_ = 1;
    } else {
      ++slotInChunk_;
    }
    position_ = advanceWrite(position_);
    return true;
  }

 private:
  bool started_ = false;
  FarPtr start_ = 0;
  FarPtr position_ = 0;
  int slotInChunk_ = 1;
  int chunksHeld_ = 0;
};

// Packs the data of a system exclusive or text event: 2 bytes in the event slot, then 6 in each
// continuation slot. Every slot is zeroed when begun, so that no stale byte can stand in byte 5 of
// a continuation slot, where it would read as a kind.
class MultiSlotPacker {
 public:
  MultiSlotPacker(ImportChainWriter& writer, std::uint8_t kind, Tick time) : writer_(writer) {
    writer_.writeSlot(0, 0, time, kind);
  }
  bool put(std::uint8_t byte) {
    if (used_ == capacity_) {
      if (!writer_.advance()) return false;
      std::memset(writer_.slotBytes(), 0, SLOT_SIZE);
      used_ = 0;
      capacity_ = SLOT_SIZE;
    }
    writer_.slotBytes()[used_++] = byte;
    return true;
  }

 private:
  ImportChainWriter& writer_;
  int used_ = 0;
  int capacity_ = 2;
};

// ---- Reading a file ----

// What reading an event leads to: the next event, the end of the chunk (its end-of-track event,
// or its length used up between two events), the end of the file inside the chunk, or an
// interruption.
enum class Step { Next, ChunkEnded, FileEnded, Unreadable, NoMemory };

struct ImportSession {
  int format = 0;
  std::uint32_t division = 1;
  bool loadTempoSig = true;
  MidiTempoImport tempo;
  ImportChainWriter writer;

  ImportSession(bool keepOld, Tick tickOffset) : tempo(keepOld, tickOffset) {}
};

// The state of one track chunk.
struct TrackChunkReader {
  ImportSession& session;
  int chunkIndex;  // k
  std::int64_t deltaTotal = 0;
  std::uint8_t runningStatus = 0;
  std::uint8_t trackChannel = 16;
  bool channelUsed[16] = {};
  char trackName[NAME_CHARS + 1];
  bool nameSet = false;

  TrackChunkReader(ImportSession& s, int k) : session(s), chunkIndex(k) {
    std::memcpy(trackName, DEFAULT_TRACK_NAME, NAME_CHARS + 1);
  }

  // Tempo and signature events are taken from the first chunk of a format 1 file only.
  bool tempoChunk() const { return session.format == 0 || chunkIndex == 0; }

  Tick tickOf(std::int64_t total) const {
    std::int64_t t = SONG_START + total * 192 / session.division;
    return static_cast<Tick>(std::min<std::int64_t>(t, MAX_TICK));
  }

  bool ensureChain() { return session.writer.started() || session.writer.begin(); }

  // The first up to ten characters name the track: blanks pad it, a zero byte and what follows
  // become blanks (track name) or end it (text), ten blanks mean no name.
  void setName(const std::uint8_t* chars, std::uint32_t count, bool zeroEnds) {
    std::memset(trackName, ' ', NAME_CHARS);
    trackName[NAME_CHARS] = '\0';
    for (std::uint32_t i = 0; i < count && i < NAME_CHARS; ++i) {
      if (chars[i] == 0) {
        if (zeroEnds) break;
        continue;
      }
      trackName[i] = static_cast<char>(chars[i]);
    }
    if (std::memcmp(trackName, "          ", NAME_CHARS) == 0)
      std::memcpy(trackName, DEFAULT_TRACK_NAME, NAME_CHARS);
    nameSet = true;
  }

  Step textEvent(Tick t, std::uint32_t length) {
    std::uint8_t text[TEXT_KEEP_CHARS];
    const std::uint32_t kept = std::min(length, TEXT_KEEP_CHARS);
    if (!readIn(text, kept) || !skip(length - kept)) return Step::Unreadable;
    for (std::uint32_t i = 0; i < kept; ++i)
      if (text[i] >= 0x80) text[i] = '?';
    if (!ensureChain()) return Step::NoMemory;
    MultiSlotPacker packer(session.writer, 0xF3, t);
    for (std::uint32_t i = 0; i < kept; ++i)
      if (!packer.put(text[i])) return Step::NoMemory;
    if (!packer.put(0)) return Step::NoMemory;
    if (!nameSet && t == SONG_START) setName(text, kept, true);
    return session.writer.advance() ? Step::Next : Step::NoMemory;
  }

  Step metaEvent(Tick t) {
    std::uint8_t type;
    std::uint32_t length;
    if (!readByte(type) || !readVarLen(length)) return Step::Unreadable;
    switch (type) {
      case 0x01: case 0x02: case 0x05: case 0x06: case 0x07:
        return textEvent(t, length);
      case 0x03: case 0x04: {
        if (nameSet) break;
        std::uint8_t name[NAME_CHARS];
        const std::uint32_t kept = std::min<std::uint32_t>(length, NAME_CHARS);
        if (!readIn(name, kept) || !skip(length - kept)) return Step::Unreadable;
        setName(name, kept, false);
        return Step::Next;
      }
      case 0x20: {
        if (length == 0) break;
        std::uint8_t channel;
        if (!readByte(channel) || !skip(length - 1)) return Step::Unreadable;
        if (channel <= 15) trackChannel = channel;
        return Step::Next;
      }
      case 0x2F:
        return Step::ChunkEnded;
      case 0x51: {
        if (!session.loadTempoSig || !tempoChunk() || length < 3) break;
        std::uint32_t microseconds;
        if (!readNumber(microseconds, 3) || !skip(length - 3)) return Step::Unreadable;
        if (!session.tempo.takeTempo(t, microseconds, session.writer.spareChunks()))
          return Step::NoMemory;
        return Step::Next;
      }
      case 0x58: {
        if (!session.loadTempoSig || !tempoChunk() || length < 2) break;
        std::uint8_t sig[2];
        if (!readIn(sig, 2) || !skip(length - 2)) return Step::Unreadable;
        bool shifted = false;
        if (!session.tempo.takeSignature(t, sig[0], sig[1], session.writer.spareChunks(), shifted))
          return Step::NoMemory;
        if (shifted) messageBox(MSG_TIME_SHIFT, BoxIcon::Exclamation, BoxButtons::Ok);
        return Step::Next;
      }
      default:
        break;
    }
    return skip(length) ? Step::Next : Step::Unreadable;
  }

  Step systemExclusive(Tick t) {
    std::uint32_t length;  // read and ignored: the data runs to its closing F7
    if (!readVarLen(length)) return Step::Unreadable;
    if (!ensureChain()) return Step::NoMemory;
    MultiSlotPacker packer(session.writer, 0xF0, t);
    for (;;) {
      std::uint8_t b;
      // A byte above 0x7F other than F7 cannot be system exclusive data; stored, it could read
      // as a kind in byte 5 of a continuation slot.
      if (!readByte(b) || (b >= 0x80 && b != 0xF7)) return Step::Unreadable;
      if (!packer.put(b)) return Step::NoMemory;
      if (b == 0xF7) break;
    }
    return session.writer.advance() ? Step::Next : Step::NoMemory;
  }

  static bool hasTwoDataBytes(std::uint8_t status) { return status < 0xC0 || status >= 0xE0; }

  Step channelEvent(Tick t, std::uint8_t status, std::uint8_t data1, bool runningData) {
    std::uint8_t data2 = 0;
    if (hasTwoDataBytes(status) && !readByte(data2)) return Step::Unreadable;
    if (!ensureChain()) return Step::NoMemory;
    session.writer.writeSlot(data1 & 0x7F, data2 & 0x7F, t, status);
    if (!runningData) channelUsed[status & 0x0F] = true;
    return session.writer.advance() ? Step::Next : Step::NoMemory;
  }

  // An escape (F7): bytes sent as they stand, often real-time or split system exclusive pieces
  // that the song's events cannot hold; skipped by their length.
  Step escapeEvent() {
    std::uint32_t length;
    if (!readVarLen(length) || !skip(length)) return Step::Unreadable;
    return Step::Next;
  }

  // Reads events up to the end-of-track event or the end of the chunk's length. The file ending
  // inside the chunk drops only the event it cut.
  Step readEvents() {
    for (;;) {
      if (chunkBound.left == 0) return Step::ChunkEnded;
      const ImportChainWriter::Mark mark = session.writer.mark();
      const Step result = readEvent();
      if (result == Step::Next) continue;
      if (fileReadShort() && (result == Step::Unreadable || result == Step::FileEnded)) {
        session.writer.rollBack(mark);
        return Step::FileEnded;
      }
      return result;
    }
  }

  Step readEvent() {
    std::uint8_t first;
    if (!readByte(first)) return Step::FileEnded;
    std::uint32_t delta;
    if (!readVarLenFrom(first, delta)) return Step::Unreadable;
    deltaTotal = std::min(deltaTotal + delta, DELTA_TOTAL_LIMIT);
    const Tick t = tickOf(deltaTotal);
    std::uint8_t s;
    if (!readByte(s)) return Step::Unreadable;
    if (s == 0xFF) return metaEvent(t);
    if (s == 0xF0) return systemExclusive(t);
    if (s == 0xF7) return escapeEvent();
    if (s >= 0x80 && s <= 0xEF) {
      runningStatus = s;
      std::uint8_t data1;
      if (!readByte(data1)) return Step::Unreadable;
      return channelEvent(t, s, data1, false);
    }
    if (runningStatus == 0 || s > 0xF0) return Step::Unreadable;
    return channelEvent(t, runningStatus, s, true);
  }

  // The chunk's chain becomes the track (pattern, track).
  bool installTrack(int pattern, int track) {
    ImportChainWriter& writer = session.writer;
    if (!terminateChain(writer.position())) return false;
    const FarPtr lastChunk = engineState().writeChunk;
    detachChain();
    TrackRecord& record = trackRecord(pattern, track);
    record.chunkCount = 0;
    countChain(lastChunk, pattern, track);
    record.firstEvent = record.playEvent = writer.start();
    record.hasData = 1;
    record.velocity = 0;
    record.quantize = 0;
    record.mute = 0;
    record.transpose = 0;
    record.compress = 0;
    record.loopEnd = MAX_POSITION;
    record.delay = 0;
    record.channel = trackChannel;
    if (trackChannel == 16) {
      int used = 0, only = 16;
      for (int c = 0; c < 16; ++c)
        if (channelUsed[c]) ++used, only = c;
      if (used == 1) record.channel = static_cast<std::uint8_t>(only);
    }
    std::memcpy(record.name, trackName, NAME_CHARS + 1);
    return true;
  }
};

// Finds "MThd" among the first bytes: a mismatch restarts the match at the first letter with the
// next byte; a byte 0xFF, the end of the file or more than 200 bytes before the header give up.
// A RIFF wrapper ("RIFF", size, "RMID", chunks) is walked by its chunk sizes, which may hold any
// byte, to its "data" chunk, which holds the file.
class HeaderSearch {
 public:
  enum Result { More, Found, GiveUp };
  Result take(std::uint8_t b) {
    if (b == 0xFF) return GiveUp;
    ++read_;
    matched_ = b == TAG[matched_] ? matched_ + 1 : 0;
    if (matched_ == 4) return Found;
    return read_ - static_cast<std::uint32_t>(matched_) > HEADER_SEARCH_BYTES ? GiveUp : More;
  }

 private:
  static constexpr std::uint8_t TAG[4] = {'M', 'T', 'h', 'd'};
  int matched_ = 0;
  std::uint32_t read_ = 0;
};

std::uint32_t littleEndian(const std::uint8_t* b) {
  return b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

bool findRiffHeader() {
  std::uint8_t head[8];
  if (!readBytes(head, 8) || std::memcmp(head + 4, "RMID", 4) != 0) return false;
  for (;;) {
    if (!readBytes(head, 8)) return false;
    if (std::memcmp(head, "data", 4) == 0) {
      std::uint8_t tag[4];
      return readBytes(tag, 4) && std::memcmp(tag, "MThd", 4) == 0;
    }
    const std::uint32_t size = littleEndian(head + 4);
    if (!skipBytes(size) || ((size & 1) && !skipBytes(1))) return false;  // chunks are padded to even sizes
  }
}

bool findHeader() {
  std::uint8_t lead[4];
  for (std::uint8_t& b : lead)
    if (!readBytes(&b, 1)) return false;
  if (std::memcmp(lead, "RIFF", 4) == 0) return findRiffHeader();
  HeaderSearch search;
  HeaderSearch::Result result = HeaderSearch::More;
  for (int i = 0; i < 4 && result == HeaderSearch::More; ++i) result = search.take(lead[i]);
  while (result == HeaderSearch::More) {
    std::uint8_t b;
    if (!readBytes(&b, 1)) return false;
    result = search.take(b);
  }
  return result == HeaderSearch::Found;
}

// The first free track from (pattern, track) on, up to the last pattern a song file saves.
bool nextFreeSlot(int& pattern, int& track) {
  for (; pattern <= LAST_IMPORT_PATTERN; ++pattern, track = 0)
    for (; track < TRACKS_PER_PATTERN; ++track)
      if (!trackRecord(pattern, track).hasData) return true;
  return false;
}

void fail(int handle, const char* message, BoxIcon icon) {
  fileClose(handle);
  setArrowCursor();
  messageBox(message, icon, BoxButtons::Ok);
}

int readMidiFile(bool keepOld, bool loadTempoSig) {
  EngineState& state = engineState();
  const Tick tickOffset = keepOld ? entryStart(state.songPosition) - SONG_START : 0;
  const int handle = fileOpen(filePath.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (handle == FILE_ERROR) return 0;
  startReading(handle);
  chunkBound = {};

  std::uint32_t headerLength, format, chunks, division;
  if (!findHeader() || !readNumber(headerLength, 4) || !readNumber(format, 2) ||
      !readNumber(chunks, 2) || !readNumber(division, 2)) {
    fileClose(handle);
    messageBox(MSG_NO_HEADER, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  if (headerLength > 6) skip(headerLength - 6);
  // A division of 0 would divide by zero; like time-code division it is no format we read.
  int k;
  int chunkCount = static_cast<int>(chunks);
  if ((division & 0x8000) || division == 0 || format > 1) {
    fileClose(handle);
    messageBox(MSG_NOT_FORMAT_0_1, BoxIcon::Stop, BoxButtons::Ok);
    return 0;
  }
  if (format == 1) {
    k = 0;
  } else {
    k = 1;
    ++chunkCount;
  }

  ImportSession session(keepOld, tickOffset);
  session.format = static_cast<int>(format);
  session.division = division;
  session.loadTempoSig = loadTempoSig;

  const int paused = pauseForEdit();
  setWaitCursor();
  int pattern = state.currentPattern, track = 0;
  int lastPattern = -1;
  bool tooBig = false;
  endedEarly = false;
  int placed = 0;
  int trackChunk = 0;  // the file's track chunks, counted from 1
  while (k < chunkCount) {
    if (placed == MAX_IMPORT_TRACKS) {
      omissions.beyondLimit = true;  // more chunks announced than the tracks one import places
      break;
    }
    if (!nextFreeSlot(pattern, track)) {
      fail(handle, MSG_OUT_OF_TRACKS, BoxIcon::Stop);
      resumeAfterEdit(paused);
      return 0;
    }
    std::uint8_t type[4];
    std::uint32_t length;
    if (!readBytes(type, 4) || !readNumber(length, 4)) {
      endedEarly = true;  // before the last chunk the header announced
      break;
    }
    if (std::memcmp(type, "MTrk", 4) != 0) {
      skip(length);
    } else {
      ++trackChunk;
      TrackChunkReader reader(session, k);
      session.writer.reset();
      session.tempo.startChunk();
      chunkBound = {true, length};
      const Step end = reader.readEvents();
      const std::uint32_t rest = chunkBound.left;
      chunkBound = {};
      if (end == Step::Unreadable) {
        // The partly written chain stays on the free chain, as if never written.
        fail(handle, MSG_UNKNOWN_MESSAGE, BoxIcon::Stop);
        resumeAfterEdit(paused);
        return 0;
      }
      if (end == Step::NoMemory) {
        // The room check is the chain itself: a track that does not fit in what the pool has
        // left is dropped (its partly written chain stays on the free chain, as if never
        // written), the rest of its chunk skipped, and the tracks after it still tried.
        session.writer.reset();
        skip(rest);
        tooBig = true;
        omissions.tooBig.push_back(trackChunk);
        ++k;
        continue;
      }
      // A first chunk of a format 1 file that held nothing but tempo, signature, key and its
      // name is the conductor: it has started no chain and takes no track.
      if (session.writer.started()) {
        if (!reader.installTrack(pattern, track)) {
          fail(handle, MSG_NO_MEMORY_LEFT, BoxIcon::Stop);
          resumeAfterEdit(paused);
          return 0;
        }
        lastPattern = pattern;
        ++placed;
      }
      if (end == Step::FileEnded) {
        endedEarly = true;
        break;
      }
      skip(rest);  // what follows the end-of-track event inside the chunk
    }
    ++k;
  }
  setArrowCursor();
  fileClose(handle);
  resumeAfterEdit(paused);
  if (tooBig) messageBox(MSG_FILE_TOO_BIG, BoxIcon::Exclamation, BoxButtons::Ok);
  if (endedEarly) messageBox(MSG_ENDED_EARLY, BoxIcon::Exclamation, BoxButtons::Ok);
  if (lastPattern != -1 && lastPattern != state.currentPattern)
    messageBox(MSG_FOLLOWING_PATTERNS, BoxIcon::Exclamation, BoxButtons::Ok);
  if (omissions.beyondLimit) messageBox(MSG_NOT_ALL_LOADED, BoxIcon::Exclamation, BoxButtons::Ok);
  return 1;
}

// songFileName from a file title: its last three characters replaced by "SNG" when it is longer
// than 2 characters.
void songNameFromTitle(const std::string& title) {
  songFileName = title;
  if (title.size() > 2) songFileName.replace(title.size() - 3, 3, "SNG");
}

}  // namespace

bool midiFileEndedEarly() { return endedEarly; }
const MidiImportOmissions& midiImportOmissions() { return omissions; }

int importMidiFile(int named, int keepOld, int loadTempoSig) {
  endedEarly = false;
  omissions = {};
  if (named == 0) {
    setFileDialogExtension(1, "MID");
    filePath.clear();
    if (!chooseOpenFile(midiLoadDir, filePath, fileTitle)) return 0;
    rememberDir(midiLoadDir, filePath);
    addRecentFile(filePath);
    if (messageBox(MSG_ERASE_OLD_SONG, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes) {
      clearSong();
      setWindowTitle(fileTitle);
      songNameFromTitle(fileTitle);
    } else if (messageBox(MSG_LOAD_TEMPO, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::No) {
      loadTempoSig = 0;
    } else if (messageBox(MSG_KEEP_OLD_TEMPO, BoxIcon::Question, BoxButtons::YesNo) ==
               BoxAnswer::Yes) {
      keepOld = 1;
    }
  }
  return readMidiFile(keepOld != 0, loadTempoSig != 0);
}
