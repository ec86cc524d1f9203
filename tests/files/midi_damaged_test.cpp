// Damaged Standard MIDI Files: every prefix of a valid file, and a table of broken fields. Each
// ends in a message or a defined partial import, leaves the pool consistent and reads nothing
// past the end of the file (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_import.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/files/midi_test_util.h"
#include "tests/support/chain_checker.h"

namespace {

using Events = std::vector<ChainEvent>;

// Texts the importer is expected to show, with its own spelling and line breaks; a change of
// wording there has to be made here too.
const char* const NO_HEADER = "File lacks header chunk!";
const char* const UNKNOWN = "Unknown message!!\n Loading interrupted!!";
const char* const NOT_ALL = "Some tracks are not loaded!\nMaximum is 64!";
const char* const ENDED_EARLY = "File ended early! Loading is incomplete!";
const char* const TOO_BIG = "File to big! Loading is incomplete!";

// Compares pointers, not text, so it works only with the constants above. The test that expects
// TOO_BIG names its icon itself.
BoxIcon iconOf(const char* message) {
  return message == NOT_ALL || message == ENDED_EARLY ? BoxIcon::Exclamation : BoxIcon::Stop;
}

// Both helpers go through the tracks of every pattern, so a case neither inherits tracks from the
// one before nor hides an import that landed in the wrong pattern.
class MidiDamagedTest : public MidiFileTest {
 protected:
  // Needed between cases because an import adds its tracks to those the song already holds. The
  // tempo and signature tracks are not released here.
  void releaseAllTracks() {
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t) releaseTrack(p, t);
  }
  // The tracks of pattern 0 that hold data, decoded; no other pattern may hold any.
  std::vector<Events> loadedTracks() {
    std::vector<Events> tracks;
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
        if (trackRecord(p, t).hasData) {
          // Reports a track in the wrong pattern but still collects it, so the comparison in the
          // caller fails as well. The tracks come in the order of their index, and the expected
          // lists rely on that.
          EXPECT_EQ(p, 0) << "track " << t;
          tracks.push_back(trackEvents(p, t));
        }
    return tracks;
  }
};

// A piece of a valid format 1 file: the header, a chunk head, or one event of chunk `chunk`
// (stored as `stored` when it goes into the track).
struct Piece {
  Bytes bytes;
  enum Kind { Header, ChunkHead, Event, EndOfTrack } kind;
  int chunk = -1;
  // Empty for what leaves no event in a track: the heads, the track name, tempo, signature and end
  // of track.
  std::optional<ChainEvent> stored = std::nullopt;
};

std::vector<Piece> validFilePieces() {
  // The length is big-endian in four bytes, of which only the lower two are filled, so a chunk
  // built here must stay below 65536 bytes.
  auto head = [](int chunk, std::uint32_t length) {
    return Piece{cat({ascii("MTrk"), {0, 0, static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length)}}),
                 Piece::ChunkHead, chunk, {}};
  };
  // The file counts 96 ticks to the beat and the song 192, so delta times double, and the song
  // starts at 3072. The second note's delta 0x81 0x40 is 1 * 128 + 64 = 192 file ticks, stored at
  // 3072 + 384 = 3456. The text comes 0x60 = 96 file ticks later, at 3456 + 192 = 3648. In chunk
  // 2, 0x83 0x00 is 384, which gives 3072 + 768.
  std::vector<Piece> pieces = {
      {mthd(1, 3, 96), Piece::Header},
      {},  // chunk 0 head, length filled in below
      {tempoMeta(0, 500000), Piece::Event, 0},
      {meta(0, 0x58, {3, 2, 24, 8}), Piece::Event, 0},
      {endOfTrack(), Piece::EndOfTrack, 0},
      {},  // chunk 1 head
      {meta(0, 0x03, ascii("Melody")), Piece::Event, 1},
      {{0x00, 0x90, 60, 100}, Piece::Event, 1, noteOn(3072, 0, 60, 100)},
      {{0x81, 0x40, 62, 90}, Piece::Event, 1, noteOn(3072 + 384, 0, 62, 90)},  // running status
      {{0x00, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7}, Piece::Event, 1, sysex(3456, {0x43, 0x10, 0x4C, 0xF7})},
      {meta(0x60, 0x05, ascii("la la")), Piece::Event, 1, text(3648, "la la")},
      {{0x00, 0xB0, 7, 100}, Piece::Event, 1, controller(3648, 0, 7, 100)},
      {endOfTrack(), Piece::EndOfTrack, 1},
      {},  // chunk 2 head
      {{0x00, 0xC9, 0x10}, Piece::Event, 2, programChange(3072, 9, 0x10)},
      {{0x83, 0x00, 0x99, 36, 127}, Piece::Event, 2, noteOn(3072 + 768, 9, 36, 127)},
      {endOfTrack(), Piece::EndOfTrack, 2},
  };
  // An entry with no bytes is a chunk head still to be built, and it also ends the chunk before
  // it. Going from front to back keeps the next head empty while a length is summed up; filling
  // the heads in another order would run one chunk into the next.
  for (int chunk = 0, i = 0; i < static_cast<int>(pieces.size()); ++i) {
    if (!pieces[i].bytes.empty()) continue;
    std::uint32_t length = 0;
    for (int j = i + 1; j < static_cast<int>(pieces.size()) && !pieces[j].bytes.empty(); ++j)
      length += static_cast<std::uint32_t>(pieces[j].bytes.size());
    pieces[i] = head(chunk++, length);
  }
  return pieces;
}

struct PrefixOutcome {
  // Return value of the import: 1 also for a partial import that shows a message, 0 when nothing
  // was taken over.
  int result;
  const char* message;  // nullptr: none
  std::vector<Events> tracks;
};

// What importing the first `length` bytes must give: a cut inside the header is a missing header;
// anywhere after it the import keeps every event read whole (of the chunk it cut too) and says
// that the file ended early. The conductor chunk (chunk 0) never becomes a track.
PrefixOutcome expectedOutcome(const std::vector<Piece>& pieces, std::size_t length) {
  PrefixOutcome out{1, nullptr, {}};
  Events current;
  std::size_t at = 0;
  for (const Piece& piece : pieces) {
    // True for the first piece that is not whole within `length`. With the header alone, `at` has
    // reached `length` at the head of chunk 0, which gives the early end and no tracks.
    if (length < at + piece.bytes.size() || (length == at && piece.kind != Piece::Header)) {
      if (piece.kind == Piece::Header) return {0, NO_HEADER, {}};
      // A cut in a chunk head adds nothing: the events of the chunk before were pushed at its end
      // of track and stay in `current` until the next head is whole, so pushing here would list
      // that track twice.
      if (piece.kind != Piece::ChunkHead && !current.empty()) out.tracks.push_back(current);
      out.message = ENDED_EARLY;
      return out;
    }
    at += piece.bytes.size();
    if (piece.kind == Piece::ChunkHead) current.clear();
    if (piece.stored) current.push_back(*piece.stored);
    // The conductor chunk stores nothing, so `current` is empty at its end and no track comes of
    // it.
    if (piece.kind == Piece::EndOfTrack && !current.empty()) out.tracks.push_back(current);
  }
  return out;
}

TEST_F(MidiDamagedTest, EveryPrefixOfAValidFileEndsInAMessageOrThePartReadSoFar) {
  const std::vector<Piece> pieces = validFilePieces();
  Bytes file;
  for (const Piece& p : pieces) file = cat({file, p.bytes});
  for (std::size_t length = 0; length <= file.size(); ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    releaseAllTracks();
    const PrefixOutcome expected = expectedOutcome(pieces, length);
    // The expectation has to be in place before the import, which shows the message while it runs.
    if (expected.message) expectMessage(expected.message, iconOf(expected.message));
    EXPECT_EQ(importBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length))),
              expected.result);
    EXPECT_EQ(loadedTracks(), expected.tracks);
    // Stops at the first damaged pool, since the longer prefixes would be imported into it and
    // fail for no reason of their own.
    ASSERT_TRUE(poolIsConsistent());
  }
  // The whole file, for the record: two tracks, the conductor's tempo and signature, no message.
  EXPECT_EQ(expectedOutcome(pieces, file.size()).tracks.size(), 2u);
  EXPECT_EQ(expectedOutcome(pieces, file.size()).message, nullptr);
  // Left by the last round, which imported the whole file. The signature's second byte is a power
  // of two: 2 stands for 2^2 = 4.
  EXPECT_EQ(signatureMap(engineState().signatureTrack.firstEvent),
            (std::vector<SignaturePoint>{{3072, 3, 4}}));
}

TEST_F(MidiDamagedTest, BrokenFieldsEndInAMessageOrADefinedPartialImport) {
  const Bytes note = {0x00, 0x90, 60, 100};
  const Events noteEvents = {noteOn(3072, 0, 60, 100)};
  // With 192 ticks to the beat, as in the song, delta times are taken over unscaled.
  auto format0 = [](const Bytes& body) { return cat({mthd(0, 1, 192), mtrk(body)}); };
  // The rows keep two kinds of damage apart. When the file ends before what its header or chunk
  // lengths announce, the import returns 1, keeps the events read whole and says ENDED_EARLY. When
  // an event cannot be read, or runs over the end of its chunk, the import returns 0 with UNKNOWN
  // and leaves no track, not even for the good note in front of it.
  struct Row {
    const char* name;
    Bytes file;
    int result;
    std::vector<const char*> messages;
    std::vector<Events> tracks;
    // In hundredths of a beat per minute. The tempo of length 4 holds 0x0927C0 = 600000
    // microseconds to the beat, which is 100 beats per minute or 10000, and its fourth byte is
    // skipped. A tempo of 0 microseconds must give 25000 instead of a division by zero.
    int songTempo;  // 0: not checked
  } rows[] = {
      {"track chunk length 0 is an empty chunk; what follows is not read",
       cat({mthd(0, 1, 192), ascii("MTrk"), {0, 0, 0, 0}, note, endOfTrack()}), 1, {}, {}, 0},
      {"track chunk length FFFFFFFF ends at its end of track",
       cat({mthd(0, 1, 192), ascii("MTrk"), {0xFF, 0xFF, 0xFF, 0xFF}, note, endOfTrack()}), 1, {},
       {noteEvents}, 0},
      {"other chunk of length FFFFFFFF skips to the end",
       cat({mthd(1, 2, 192), ascii("XXXX"), {0xFF, 0xFF, 0xFF, 0xFF}, mtrk(cat({note, endOfTrack()}))}),
       1, {ENDED_EARLY}, {}, 0},
      {"header length FFFFFFFF skips to the end",
       cat({ascii("MThd"), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 192}, mtrk(cat({note, endOfTrack()}))}),
       1, {ENDED_EARLY}, {}, 0},
      {"track count 0", cat({mthd(1, 0, 192), mtrk(cat({note, endOfTrack()}))}), 1, {}, {}, 0},
      {"track count 65535: one track is no track left out beyond the 64",
       cat({mthd(1, 65535, 192), mtrk(endOfTrack()), mtrk(cat({note, endOfTrack()}))}), 1, {ENDED_EARLY},
       {noteEvents}, 0},
      {"fewer chunks than announced", cat({mthd(1, 4, 192), mtrk(endOfTrack()), mtrk(cat({note, endOfTrack()}))}),
       1, {ENDED_EARLY}, {noteEvents}, 0},
      {"track chunk length past the end of the file",
       cat({mthd(0, 1, 192), ascii("MTrk"), {0, 0, 1, 0}, note, {0x00, 0x90, 62, 100, 0x00, 0x80}}), 1, {ENDED_EARLY},
       {{noteOn(3072, 0, 60, 100), noteOn(3072, 0, 62, 100)}}, 0},
      {"missing end of track before the next chunk",
       cat({mthd(1, 3, 192), mtrk(endOfTrack()), mtrk(note), mtrk(cat({{0x00, 0x91, 61, 100}, endOfTrack()}))}), 1, {},
       {noteEvents, {noteOn(3072, 1, 61, 100)}}, 0},
      {"bytes behind the end of track inside the chunk",
       cat({mthd(1, 2, 192), mtrk(cat({note, endOfTrack(), {0x00, 0x90, 1, 1}})), mtrk(cat({note, endOfTrack()}))}),
       1, {}, {noteEvents, noteEvents}, 0},
      {"five-byte delta time", format0(cat({{0x81, 0x80, 0x80, 0x80, 0x00}, {0x90, 60, 100}, endOfTrack()})),
       0, {UNKNOWN}, {}, 0},
      {"five-byte meta length", format0(cat({{0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}, endOfTrack()})),
       0, {UNKNOWN}, {}, 0},
      {"running status at the chunk start", format0(cat({{0x00, 60, 100}, endOfTrack()})), 0, {UNKNOWN}, {}, 0},
      {"running status after a meta event at the chunk start",
       format0(cat({meta(0, 0x01, ascii("t")), {0x00, 60, 100}, endOfTrack()})), 0, {UNKNOWN}, {}, 0},
      {"escape F7 skipped by its length", format0(cat({note, {0x00, 0xF7, 0x03, 0x90, 0xFF, 0xFA}, endOfTrack()})),
       1, {}, {noteEvents}, 0},
      {"escape F7 of a split system exclusive message skipped",
       format0(cat({{0x00, 0xF7, 0x04, 0x43, 0x12, 0x00, 0xF7}, note, endOfTrack()})), 1, {}, {noteEvents}, 0},
      {"escape F7 cut by its chunk", format0(cat({note, {0x00, 0xF7, 0x10, 0x01}})), 0, {UNKNOWN}, {}, 0},
      {"status F1", format0(cat({note, {0x00, 0xF1, 0x01}, endOfTrack()})), 0, {UNKNOWN}, {}, 0},
      {"meta length past the end", format0(cat({note, {0x00, 0xFF, 0x01, 0x7F}, ascii("abc")})), 0,
       {UNKNOWN}, {}, 0},
      {"system exclusive without F7", format0(cat({note, {0x00, 0xF0, 0x7F, 0x43, 0x10}})), 0, {UNKNOWN}, {}, 0},
      {"system exclusive length past the end", format0(cat({{0x00, 0xF0, 0x8F, 0x7F}})), 0, {UNKNOWN}, {}, 0},
      {"status byte inside system exclusive",
       format0(cat({{0x00, 0xF0, 0x03, 0x43, 0xFD, 0xF7}, endOfTrack()})), 0, {UNKNOWN}, {}, 0},
      {"note cut by the end of its chunk", format0(cat({note, {0x00, 0x80, 60}})), 0, {UNKNOWN}, {}, 0},
      {"missing end of track", format0(note), 1, {}, {noteEvents}, 0},
      {"trailing bytes", cat({format0(cat({note, endOfTrack()})), Bytes(37, 0xAB)}), 1, {}, {noteEvents}, 0},
      {"tempo of length 2 is ignored", format0(cat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, note, endOfTrack()})),
       1, {}, {noteEvents}, 12000},
      {"tempo of length 4 keeps the stream in step",
       format0(cat({{0x00, 0xFF, 0x51, 0x04, 0x09, 0x27, 0xC0, 0x55}, note, endOfTrack()})), 1, {},
       {noteEvents}, 10000},
      {"tempo of 0 microseconds", format0(cat({tempoMeta(0, 0), note, endOfTrack()})), 1, {}, {noteEvents},
       25000},
      {"end of track with a length", cat({mthd(1, 2, 192), mtrk(cat({{0x00, 0xFF, 0x2F, 0x02, 0x01, 0x02}})),
                                          mtrk(cat({note, endOfTrack()}))}),
       1, {}, {noteEvents}, 0},
      {"channel prefix of length 0", format0(cat({{0x00, 0xFF, 0x20, 0x00}, note, endOfTrack()})), 1, {},
       {noteEvents}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    releaseAllTracks();
    // Undoes the tempo of the row before, and is what the row with the ignored tempo must still
    // find afterwards.
    songSettings().songTempo = 12000;
    for (const char* m : row.messages) expectMessage(m, iconOf(m));
    EXPECT_EQ(importBytes(row.file), row.result);
    EXPECT_EQ(loadedTracks(), row.tracks);
    if (row.songTempo) {
      EXPECT_EQ(songSettings().songTempo, row.songTempo);
    }
    ASSERT_TRUE(poolIsConsistent());
  }
}

TEST_F(MidiDamagedTest, SignatureDenominatorIsLimitedTo64) {
  ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({meta(0, 0x58, {40, 200, 24, 8}), endOfTrack()}))})), 1);
  // The exponent 200 is held at 6, as 2^6 = 64, and the numerator 40 is held at 32.
  EXPECT_EQ(signatureMap(engineState().signatureTrack.firstEvent), (std::vector<SignaturePoint>{{3072, 32, 64}}));
}

TEST_F(MidiDamagedTest, PoolRunningDryLeavesTheTrackOutAndKeepsTheSongIntact) {
  // Stands for the song that must survive; the failed import may neither change it nor take its
  // place.
  installTrack(0, 0, {noteOn(3072, 0, 1, 1)});
  // A chunk whose events need all but one free chunk, with tempo events among them, which take
  // their chunks from the other end of the free chain: together more chunks than the pool has.
  // The track is left out, the song keeps what it had, and the pool still takes a small file.
  const int eventsNeeded = (engineState().freeChunks - 1) * 32;
  Bytes body = {0x00, 0x90, 60, 100};
  for (int i = 1; i < eventsNeeded; ++i) {
    // Only the first note carries its status byte; the others use running status, also right
    // behind a tempo event.
    body.insert(body.end(), {0x00, 60, 100});
    // Gives nine or ten tempo events, spread evenly over the notes, so both ends of the free chain
    // shrink during the import. The divisor is not zero as long as two chunks are free.
    if (i % (eventsNeeded / 10) == 0) {
      // Subtracting `i` makes each tempo differ from the one before.
      const Bytes tempo = tempoMeta(0, 500000 - static_cast<std::uint32_t>(i));
      body.insert(body.end(), tempo.begin(), tempo.end());
    }
  }
  const Bytes file = cat({mthd(0, 1, 192), mtrk(cat({body, endOfTrack()}))});
  expectMessage(TOO_BIG, BoxIcon::Exclamation);
  // The import still returns 1 although its only track was left out; just the message tells of it.
  EXPECT_EQ(importBytes(file), 1);
  EXPECT_EQ(loadedTracks(), (std::vector<Events>{{noteOn(3072, 0, 1, 1)}}));
  EXPECT_TRUE(poolIsConsistent());
  // What is left still takes a small file.
  ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({{0x00, 0x90, 60, 100}, endOfTrack()}))})), 1);
  // The track installed at the start and the new one. The second import succeeds only if the
  // failed one left the pool with chunks to give.
  EXPECT_EQ(loadedTracks().size(), 2u);
  EXPECT_TRUE(poolIsConsistent());
}

}  // namespace
