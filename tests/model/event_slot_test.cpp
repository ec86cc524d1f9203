// Field accessors of the six-byte slot: which bits each one reads and which it leaves alone.
#include <gtest/gtest.h>

#include <cstring>

#include "model/engine_state.h"
#include "model/event_slot.h"
#include "tests/support/test_song.h"

namespace {

class EventSlotTest : public TestSongFixture {
 protected:
  // A slot in the free chain's first chunk, filled with the given bytes.
  FarPtr slotWith(std::initializer_list<std::uint8_t> bytes) {
    // The bytes go to the same place on each call as long as recStart does not move, so a new slot
    // overwrites the last one. Only the listed bytes are copied; callers pass all six so that
    // nothing is left over from earlier.
    const FarPtr p = engineState().recStart;
    std::copy(bytes.begin(), bytes.end(), farToHost(p));
    return p;
  }
  std::vector<std::uint8_t> bytesOf(FarPtr p) { return {farToHost(p), farToHost(p) + SLOT_SIZE}; }
};

}  // namespace

TEST_F(EventSlotTest, TempoUsesAllEightBitsOfByteZero) {
  const FarPtr p = slotWith({200, 0, 0, 0, 0, 0xF1});
  EXPECT_EQ(getByte0(p), 200);
  // 200 is 0xC8, that is the top bit 0x80 plus 72, and getData1 drops the top bit.
  EXPECT_EQ(getData1(p), 72);  // flagA is part of the tempo, not of data1
}

TEST_F(EventSlotTest, DataSettersKeepTheFlagsAndWholeByteSettersDoNot) {
  const FarPtr p = slotWith({0x80, 0x80, 0x12, 0x34, 0x55, 0x90});
  setData1(p, 0xFF);  // only 7 bits are data
  // Byte 1 starts as 0x80, so writing 5 to its low seven bits must give 0x85.
  setData2(p, 0x05);
  EXPECT_EQ(bytesOf(p), (std::vector<std::uint8_t>{0xFF, 0x85, 0x12, 0x34, 0x55, 0x90}));
  EXPECT_EQ(getData1(p), 0x7F);
  EXPECT_EQ(getData2(p), 0x05);
  // The whole-byte setter takes the top bit along: byte 0 goes from 0xFF to 0x01, where setData1
  // would have left 0x81.
  setByte0(p, 0x01);
  setByte1(p, 0x02);
  EXPECT_EQ(getByte0(p), 0x01);
  EXPECT_EQ(getByte1(p), 0x02);
  setKind(p, 0xB3);
  EXPECT_EQ(getKind(p), 0xB3);
}

TEST_F(EventSlotTest, TimeIsTwentyBitsAndKeepsExtAndKind) {
  struct Case {
    std::uint32_t written, read;
  } cases[] = {{0, 0}, {0xFF000, 0xFF000}, {0xFFFFF, 0xFFFFF}, {0x123456, 0x23456}, {3072, 3072}};
  for (const Case& c : cases) {
    const FarPtr p = slotWith({0x11, 0x22, 0, 0, 0xA0, 0x93});
    // Time fills bytes 2 and 3 and the low nibble of byte 4, lowest byte first. 0x123456 is cut to
    // 0x23456 and stored as 0x56, 0x34 and the nibble 2, so byte 4 turns from 0xA0 into 0xA2.
    setTime(p, c.written);
    EXPECT_EQ(getTime(p), c.read) << c.written;
    EXPECT_EQ(farToHost(p)[4] & 0xF0, 0xA0) << "ext lost writing " << c.written;
    EXPECT_EQ(getKind(p), 0x93);
    EXPECT_EQ(getByte0(p), 0x11);
    EXPECT_EQ(getByte1(p), 0x22);
  }
}

TEST_F(EventSlotTest, AWholeSlotWriteReplacesEveryByteAndClearsExt) {
  const FarPtr p = slotWith({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // Byte 4 held 0xFF and must end as 0x02: unlike setTime, writeSlot does not keep the upper
  // nibble.
  writeSlot(p, 0x3C, 0x64, 0x123456, 0x92);  // time above 20 bits: only the low 20 are kept
  EXPECT_EQ(bytesOf(p), (std::vector<std::uint8_t>{0x3C, 0x64, 0x56, 0x34, 0x02, 0x92}));
  writeSlot(p, 0, 0, 0xFF000, 0xF1);
  EXPECT_EQ(bytesOf(p), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xF0, 0x0F, 0xF1}));
}

TEST_F(EventSlotTest, NoteOffsetsRoundTripEveryValueWithoutTouchingTheData) {
  for (int q = 0; q < 256; ++q) {
    const FarPtr on = slotWith({60, 100, 0x00, 0x0C, 0x01, 0x90});
    // For q = 0xAF the note-on gives back 0xAC and the note-off below gives back 3; together they
    // make up the full value.
    setNoteOnOffset(on, static_cast<std::uint8_t>(q));
    EXPECT_EQ(getNoteOnOffset(on), q & 0xFC) << q;  // bits 1-0 live in the note-off
    EXPECT_EQ(getData1(on), 60);
    EXPECT_EQ(getData2(on), 100);
    EXPECT_EQ(getTime(on), 0x10C00u);
    // The slot began with both top bits and the upper nibble of byte 4 at zero, so clearing the
    // offset has to restore the exact starting bytes, time included.
    clearNoteOnOffset(on);
    EXPECT_EQ(getNoteOnOffset(on), 0);
    EXPECT_EQ(bytesOf(on), (std::vector<std::uint8_t>{60, 100, 0x00, 0x0C, 0x01, 0x90}));

    const FarPtr off = slotWith({60, 64, 0x00, 0x0D, 0x01, 0x80});
    setNoteOffOffset(off, static_cast<std::uint8_t>(q));
    EXPECT_EQ(getNoteOffOffset(off), q & 0x03) << q;
    EXPECT_EQ(getData1(off), 60);
    EXPECT_EQ(getData2(off), 64);
    clearNoteOffOffset(off);
    EXPECT_EQ(bytesOf(off), (std::vector<std::uint8_t>{60, 64, 0x00, 0x0D, 0x01, 0x80}));
  }
}

TEST_F(EventSlotTest, NoteOnOffsetBitsLandWhereTheLayoutPutsThem) {
  const FarPtr on = slotWith({60, 100, 0, 0, 0x03, 0x90});
  // 0xAC is 1010 1100: the upper nibble turns byte 4 from 0x03 into 0xA3, and bits 3 and 2 are
  // both set, so both data bytes gain 0x80.
  setNoteOnOffset(on, 0xAC);  // 1010 in ext, bit 3 in flagA, bit 2 in flagB
  EXPECT_EQ(bytesOf(on), (std::vector<std::uint8_t>{60 | 0x80, 100 | 0x80, 0, 0, 0xA3, 0x90}));
  const FarPtr off = slotWith({60, 0, 0, 0, 0x03, 0x80});
  // Of the two low bits only bit 1 is set. It lands in the top bit of byte 0, while byte 1 and the
  // upper nibble of byte 4 stay zero.
  setNoteOffOffset(off, 0x02);
  EXPECT_EQ(bytesOf(off), (std::vector<std::uint8_t>{60 | 0x80, 0, 0, 0, 0x03, 0x80}));
}

TEST_F(EventSlotTest, LinkIsAnUnalignedLittleEndianFarPointer) {
  const FarPtr p = engineState().recStart + 1;  // odd address on purpose
  // Stored lowest byte first, this value becomes BC 0A 12 00.
  setLink(p, 0x00120ABC);
  EXPECT_EQ(getLink(p), 0x00120ABCu);
  EXPECT_EQ(farToHost(p)[0], 0xBC);
  EXPECT_EQ(farToHost(p)[3], 0x00);
  EXPECT_EQ(farToHost(p)[2], 0x12);
}
