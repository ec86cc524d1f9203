/*
 * Checks the stored form of one track: a fixed head of parameters, a slot count N and the raw
 * slots of the chain without its END. Both fixture helpers go through one scratch file; blockOf
 * turns a track into bytes and readBlock turns bytes into a track. The tests check the exact bytes
 * written, the round trip of chains that end or cross at a chunk border, and the refusal of
 * damaged blocks. A refused read must return 0 and leave the track record and the free chain as
 * they were, so the last test compares both with copies taken before the call.
 */
#include "files/track_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "model/engine_state.h"
#include "files/file_buffer.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "platform/windowing/file_access.h"
#include "tests/files/song_test_support.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"

namespace {

class TrackBlockTest : public TestSongFixture {
 protected:
  // The block of (pattern, track) as writeTrackBlock writes it.
  Bytes blockOf(int pattern, int track) {
    int handle = fileCreate(scratch.path("block").c_str());
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot stand in a function that returns Bytes.
    EXPECT_NE(handle, FILE_ERROR);
    startWriting(handle);
    writeTrackBlock(pattern, track);
    // The block goes through the file buffer, so it has to be flushed before the file is read back
    // on the next line.
    EXPECT_EQ(flushFile(), 1);
    return readFileBytes(scratch.path("block"));
  }
  // readTrackBlock of `bytes` into (pattern, track), as a loader calls it: hasData set first.
  int readBlock(const Bytes& bytes, int pattern, int track) {
    writeFileBytes(scratch.path("block"), bytes);
    int handle = fileOpen(scratch.path("block").c_str(), FILE_READ);
    EXPECT_NE(handle, FILE_ERROR);
    startReading(handle);
    int result = readTrackBlock(pattern, track);
    fileClose(handle);
    return result;
  }
  ScratchDir scratch;
};

// Even i gives a note-on and odd i the note-off of the same pitch, 24 ticks apart: from 3072 the
// first pair is pitch 60 at 3072 and 3096, the second pitch 61 at 3120 and 3144. Each event fills
// one slot, so count alone decides where END falls. An odd count leaves the last note open.
std::vector<ChainEvent> notes(int count, std::uint32_t from) {
  std::vector<ChainEvent> events;
  for (int i = 0; i < count; ++i)
    events.push_back(i % 2 ? noteOff(from + 24 * i, 0, 60 + i / 2) : noteOn(from + 24 * i, 0, 60 + i / 2, 90));
  return events;
}

std::vector<ChainEvent> operator+(std::vector<ChainEvent> a, const std::vector<ChainEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(TrackBlockTest, StoresTheParametersInTheBlockOrderThenTheRawSlots) {
  installTrack(0, 0, {noteOn(3072, 2, 60, 100), noteOff(3264, 2, 60)});
  TrackRecord& t = trackRecord(0, 0);
  t.velocity = -3;
  t.channel = 2;
  t.quantize = 16;
  t.mute = 1;
  t.transpose = 7;
  t.compress = 2;
  t.loopEnd = 0x12345;
  t.delay = -1;
  t.port = 1;
  // Exactly the ten bytes of the field, without the terminator of the literal.
  std::memcpy(t.name, "Piano     ", 10);

  // The head takes 34 bytes, N another 4 and the two slots 12, so 50 in all. Numbers are stored
  // low byte first. A slot holds two data bytes, three time bytes and the kind: 3072 is 0x0C00 and
  // becomes 00 0C 00, and the kind 0x92 joins note-on with channel index 2.
  const Bytes expected = {
      0xFD,                                // velocity -3
      0x02, 0x10, 0x01, 0x07, 0x02,        // channel, quantize, mute, transpose, compress
      0x45, 0x23, 0x01, 0x00,              // loopEnd 0x12345
      0x01, 0x00,                          // chunkCount 1
      0xFF,                                // delay -1
      0x01,                                // port B
      'P', 'i', 'a', 'n', 'o', ' ', ' ', ' ', ' ', ' ',
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // zero
      0x02, 0x00, 0x00, 0x00,              // N = 2
      0x3C, 0x64, 0x00, 0x0C, 0x00, 0x92,  // note on 60 velocity 100 at 3072, channel 3
      0x3C, 0x40, 0xC0, 0x0C, 0x00, 0x82,  // note off 60 at 3264
  };
  EXPECT_EQ(blockOf(0, 0), expected);
}

TEST_F(TrackBlockTest, ReadingAWrittenBlockGivesBackEverySlotAndTheChunkCount) {
  // A chunk holds 32 slots. 31 events put END in slot 32, 32 events push it into the second chunk,
  // and 70 fill two chunks and six slots of a third. The system exclusive has its head in slot 31
  // and 2 of its 15 bytes there; the other 13 need three continuation slots, 32 to 34. The text
  // starts in slot 32, so its data lies in the second chunk.
  const struct {
    const char* name;
    std::vector<ChainEvent> events;
  } cases[] = {
      {"no event: END alone", {}},
      {"END in the last slot of the first chunk", notes(31, 3072)},
      {"END in the first slot of the second chunk", notes(32, 3072)},
      {"system exclusive crossing into the second chunk",
       notes(30, 3072) + std::vector<ChainEvent>{sysex(4000, {0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0x41,
                                                             0x10, 0x42, 0x12, 0x40, 0, 0x7F, 0xF7})}},
      {"text with filler slots crossing into the second chunk",
       notes(31, 3072) + std::vector<ChainEvent>{withFiller(text(4000, "Hello, Velmora!"), 2),
                                                 noteOn(4100, 1, 40, 50)}},
      {"three chunks", notes(70, 3072)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    installTrack(0, 0, c.events);
    TrackRecord& source = trackRecord(0, 0);
    source.transpose = -12;
    source.loopEnd = 9215;
    std::memcpy(source.name, c.name, 10);

    TrackRecord& target = trackRecord(5, 20);
    target.hasData = 1;
    // blockOf has read the scratch file into memory before readBlock overwrites the same file.
    ASSERT_EQ(readBlock(blockOf(0, 0), 5, 20), 1);
    EXPECT_EQ(rawSlotBytes(target.firstEvent), rawSlotBytes(source.firstEvent));
    EXPECT_EQ(+target.playEvent, target.firstEvent);
    // Every field behind the two pointers, chunkCount included.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const std::uint8_t*>(&target) + 8,
                          reinterpret_cast<const std::uint8_t*>(&source) + 8, sizeof(TrackRecord) - 8),
              0);
    EXPECT_TRUE(poolIsConsistent());
    // Gives the chunks back, so that the next case reads into a track without a chain.
    releaseTestTrack(5, 20);
  }
}

TEST_F(TrackBlockTest, ADamagedBlockOrOneThePoolCannotHoldChangesNothing) {
  installTrack(0, 0, notes(40, 3072));  // two chunks
  const Bytes good = blockOf(0, 0);
  // Offsets into the block: chunkCount follows 1 + 5 + 4 bytes, N follows the 34-byte head, and
  // the slots follow the 4 bytes of N. Byte 5 of a slot is its kind, so SLOTS + 6 * 10 + 5 is the
  // kind of the eleventh slot.
  constexpr std::size_t AT_CHUNKS = 10, AT_N = 34, SLOTS = 38;
  auto with = [&](const std::function<void(Bytes&)>& change) {
    Bytes b = good;
    change(b);
    return b;
  };
  const struct {
    const char* name;
    Bytes block;
    int keepFreeChunks;  // take chunks off the pool until this many are left (0: leave it)
  } cases[] = {
      {"cut inside the head", with([](Bytes& b) { b.resize(20); }), 0},
      {"cut inside the slots", with([](Bytes& b) { b.resize(b.size() - 3); }), 0},
      {"N one more than the slots that follow", with([&](Bytes& b) { b[AT_N] = 41; }), 0},
      {"N beyond any pool", with([&](Bytes& b) { b[AT_N + 3] = 0xFF; }), 0},
      {"chunk count too small for N", with([&](Bytes& b) { b[AT_CHUNKS] = 1; }), 0},
      {"chunk count too large for N", with([&](Bytes& b) { b[AT_CHUNKS] = 3; }), 0},
      {"negative chunk count", with([&](Bytes& b) { b[AT_CHUNKS] = b[AT_CHUNKS + 1] = 0xFF; }), 0},
      {"a slot of kind END", with([&](Bytes& b) { b[SLOTS + 6 * 10 + 5] = 0xFF; }), 0},
      {"a slot of kind LINK_NEXT", with([&](Bytes& b) { b[SLOTS + 6 * 33 + 5] = 0xFD; }), 0},
      {"a slot of kind LINK_PREV", with([&](Bytes& b) { b[SLOTS + 6 * 39 + 5] = 0xFE; }), 0},
      // Two chunks are needed; the last free chunk is never used.
      {"two chunks left in the pool", good, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The chunks taken here are not handed back, so the case that drains the pool has to stay last
    // in the table.
    while (c.keepFreeChunks && engineState().freeChunks > c.keepFreeChunks) {
      ASSERT_NE(takeChunk(), 0u);
    }
    TrackRecord& target = trackRecord(3, 2);
    target.hasData = 1;
    // Copied after hasData is set, so the comparison also demands that a refused read leaves that
    // flag at 1; the test clears it itself at the end.
    const TrackRecord before = target;
    const std::int32_t freeBefore = engineState().freeChunks;
    const FarPtr freeFirstBefore = engineState().freeFirst;

    EXPECT_EQ(readBlock(c.block, 3, 2), 0);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof before), 0);
    EXPECT_EQ(+engineState().freeChunks, freeBefore);
    EXPECT_EQ(+engineState().freeFirst, freeFirstBefore);
    EXPECT_TRUE(freeChainIsValid());
    target.hasData = 0;
  }
}

}  // namespace
