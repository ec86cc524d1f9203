// The five whole-track transforms: which kinds each touches and where values clamp.
#include <gtest/gtest.h>

#include "model/free_chain.h"
#include "model/track_transforms.h"
#include "tests/support/chain_builder.h"
#include "tests/support/test_song.h"

namespace {

class TrackTransformsTest : public TestSongFixture {};

// Works on its own copy, so the event passed in keeps its ext byte.
ChainEvent withExt(ChainEvent e, std::uint8_t ext) {
  e.ext = ext;
  return e;
}

// One event of every family, with quantize offset bits set on the note pair.
std::vector<ChainEvent> mixedTrack() {
  // Bit 7 of byte 0 lies above the 7-bit note number; together with the ext byte it shows whether
  // a transform disturbs bits that are not its own.
  ChainEvent on = noteOn(100, 2, 60, 100);
  on.byte0 |= 0x80;  // flagA of the offset
  return {withExt(on, 0x50),        noteOff(110, 2, 60, 64),      noteOn(120, 2, 62, 0),
          shortEvent(0xA2, 130, 61, 30), controller(140, 2, 7, 90), programChange(150, 2, 5),
          shortEvent(0xE2, 160, 0, 64),  tempoEvent(170, 200),      signatureEvent(180, 3, 4),
          sysex(190, {0x41, 0x10, 0x42, 0xF7}), text(200, "Hi")};
}

}  // namespace

// Each case transforms a fresh chain of the mixed track and compares it with the same list edited
// by index. An event the case does not edit must come back unchanged, which is how a transform
// touching a wrong kind shows up.
TEST_F(TrackTransformsTest, EachTransformChangesOnlyTheKindsItAppliesTo) {
  struct Case {
    const char* name;
    void (*apply)(FarPtr, int);
    int value;
    // the expected track, from the mixed track
    std::vector<ChainEvent> (*expect)();
  } cases[] = {
      {"channel 9", applyChannel, 9,
       [] {
         auto e = mixedTrack();
         // Events 0 to 6 are the channel messages, with the message type in the high four bits and
         // the channel in the low four: 0xA2 becomes 0xA9. Tempo, signature, system exclusive and
         // text have no channel to replace.
         for (int i = 0; i <= 6; ++i) e[i].kind = (e[i].kind & 0xF0) | 9;
         return e;
       }},
      {"compress 1", applyCompress, 1,
       [] {
         auto e = mixedTrack();
         // (100 - 64) >> 1 is 18, so the velocity becomes 82.
         e[0].byte1 = ((100 - 64) >> 1) + 64;  // only sounding note-ons
         return e;
       }},
      {"velocity -127", applyVelocity, -127,
       [] {
         auto e = mixedTrack();
         // 100 - 127 is -27 and clamps to 1, because a note-on with velocity 0 means note-off in
         // MIDI.
         e[0].byte1 = 1;  // never 0; the velocity-0 note-on and the note-off stay
         return e;
       }},
      {"velocity +50", applyVelocity, 50,
       [] {
         auto e = mixedTrack();
         e[0].byte1 = 127;
         return e;
       }},
      {"transpose +70", applyTranspose, 70,
       [] {
         auto e = mixedTrack();
         // 60 + 70 is 130 and clamps to 127; flagA is put back on top and takes no part in the
         // sum.
         e[0].byte0 = 0x80 | 127;  // flagA kept
         e[1].byte0 = 127;
         e[2].byte0 = 127;
         e[3].byte0 = 127;  // polyphonic pressure too; controllers not
         return e;
       }},
      {"transpose -61", applyTranspose, -61,
       [] {
         auto e = mixedTrack();
         // 60 - 61 is -1 and clamps to 0, while 62 - 61 stays in range as 1.
         e[0].byte0 = 0x80 | 0;
         e[1].byte0 = 0;
         e[2].byte0 = 1;
         e[3].byte0 = 0;
         return e;
       }},
      {"time +5", applyTimeShift, 5,
       [] {
         auto e = mixedTrack();
         for (auto& x : e) x.time += 5;
         return e;
       }},
  };
  for (const Case& c : cases) {
    const BuiltChain chain = buildChain(mixedTrack());
    c.apply(chain.first, c.value);
    EXPECT_EQ(decodeChain(chain.first), c.expect()) << c.name;
    // Gives the chunks back before the next case builds its chain.
    releaseChain(chain.first, chain.chunks);
  }
}

TEST_F(TrackTransformsTest, CompressMovesVelocitiesTowards64FromBothSides) {
  struct Case {
    int velocity, shift, expected;
  } cases[] = {{100, 0, 100}, {100, 1, 82}, {100, 2, 73}, {20, 1, 42}, {1, 1, 32},
               {127, 1, 95},  {64, 3, 64},  {63, 1, 63},  {1, 7, 63}, {127, 7, 64}, {1, 40, 63}};
  // The distance from 64 is shifted right, which rounds down: 63 gives -1 >> 1 = -1 and stays 63,
  // while 127 at shift 7 gives 0 and lands on 64. C++ does not define a shift by 40 for a 32-bit
  // int, so the transform has to limit the count; the result is the 63 that shift 7 gives.
  for (const Case& c : cases) {
    const BuiltChain chain = buildChain({noteOn(0, 0, 60, c.velocity)});
    applyCompress(chain.first, c.shift);
    EXPECT_EQ(decodeChain(chain.first)[0].byte1, c.expected) << c.velocity << " >> " << c.shift;
    releaseChain(chain.first, chain.chunks);
  }
}

TEST_F(TrackTransformsTest, TimeShiftClampsAtBothEndsAndKeepsTheOrder) {
  struct Case {
    int delta;
    std::vector<std::uint32_t> expected;
  } cases[] = {{-150, {0, 0, 50}}, {-100, {0, 50, 100}}, {0xFF000, {0xFF000, 0xFF000, 0xFF000}},
               {0xFEF50, {0xFEFB4, 0xFEFE6, 0xFF000}}};
  // Times are held within 0 and 0xFF000. With -150 the first two events meet at 0 and the third
  // lands on 50; with 0xFEF50 only the last, 0xFF018, is cut back. Events that meet at a limit
  // stay in their order.
  for (const Case& c : cases) {
    const BuiltChain chain = buildChain({noteOn(100, 0, 60, 1), text(150, "long enough to need slots"),
                                         noteOff(200, 0, 60)});
    applyTimeShift(chain.first, c.delta);
    std::vector<std::uint32_t> times;
    for (const ChainEvent& e : decodeChain(chain.first)) times.push_back(e.time);
    EXPECT_EQ(times, c.expected) << c.delta;
    releaseChain(chain.first, chain.chunks);
  }
}
