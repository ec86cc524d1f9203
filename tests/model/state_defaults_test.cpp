// The defaults the engine's initialisation and the program's start-up write into the record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "model/engine_state.h"
#include "engine/state_defaults.h"

namespace {

TEST(StateDefaults, InitialisationWritesTheEnginesDefaults) {
  auto record = std::make_unique<EngineState>();
  // Starting from zeroes means a non-zero value checked below can only have come from
  // applyInitDefaults.
  std::memset(record.get(), 0, sizeof(EngineState));
  EngineState& s = *record;
  applyInitDefaults(s);
  // The unary plus makes a promoted copy, so the macro binds to a temporary instead of to the
  // record's own field.
  EXPECT_EQ(+s.stopped, 1);
  EXPECT_EQ(+s.tickPos, 3072);
  // Positions count from a lead-in of 3072 ticks, four 4/4 bars of 4 * 192 ticks; the right
  // locator lies another four bars on.
  EXPECT_EQ(+s.leftLocator, 3072);
  EXPECT_EQ(+s.rightLocator, 6144);
  EXPECT_EQ(+s.stepPos, 3072);
  // The same step tickStepForFixedTempo gives for 12000 hundredths, that is 120 beats per minute.
  EXPECT_EQ(+s.tickStep, 3145u);
  EXPECT_EQ(+s.beatTicks, 192);
  EXPECT_EQ(+s.extTempo, 120);
  EXPECT_EQ(+s.curPatternShown, 255);
  EXPECT_EQ(+s.recordSpace, 1);
  EXPECT_EQ(+s.longMsgDone, 1);
  EXPECT_EQ(+s.midiThru, 1);
  EXPECT_EQ(+s.recordByLocator, 1);
  EXPECT_EQ(+s.thruOffChannel, 255);
  EXPECT_EQ(+s.filterCtrl1, 255);
  EXPECT_EQ(+s.filterCtrl2, 255);
  EXPECT_EQ(+s.clickChannel, 9);
  EXPECT_EQ(+s.clickNote, 37);
  EXPECT_EQ(+s.clickVelocity, 127);
  EXPECT_EQ(+s.clickPort, 0);
  EXPECT_EQ(+s.mixerFlushPort, -1);
  EXPECT_EQ(+s.ccBankMsb, 0);
  EXPECT_EQ(+s.ccBankLsb, 32);
  EXPECT_EQ(+s.ccPan, 10);
  EXPECT_EQ(+s.ccReverb, 91);
  EXPECT_EQ(+s.ccChorus, 93);
  for (int port = 0; port < 2; ++port) {
    for (int k = 0; k < 6; ++k) {
      for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(testing::Message() << "port " << port << " parameter " << k << " channel " << ch);
        const MixerParam& p = s.mixer[port].param[k];
        // -1 lies outside the 0 to 127 of a controller value, so it cannot be mistaken for a
        // pending 0.
        EXPECT_EQ(+p.mixPending[ch], -1);
        EXPECT_EQ(+p.mixCurrent[ch], k == MIX_PAN ? 64 : 0);
        EXPECT_EQ(+p.mixSecond[ch], k == MIX_PAN ? 64 : 0);
      }
    }
  }
  // 1 << 15 is 32768, which as a 16-bit value is -32768; without the cast the last comparison
  // would fail.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(+s.bit16[i], static_cast<std::int16_t>(1 << i)) << i;
  // Bit 31 needs the unsigned 1u, as it does not fit a signed int.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<std::uint32_t>(s.bit32[i]), 1u << i) << i;
}

TEST(StateDefaults, TheProgramsDefaultsAndSettingsSurviveTheInitialisation) {
  auto record = std::make_unique<EngineState>();
  std::memset(record.get(), 0, sizeof(EngineState));
  EngineState& s = *record;
  applyProgramDefaults(s);
  EXPECT_EQ(+s.memBlocksWanted, 10);
  EXPECT_EQ(+s.timerInterval, 6);
  EXPECT_EQ(+s.ccVolume, 7);
  EXPECT_EQ(+s.clickOn, 1);
  // What the settings file then writes stays through the engine's own defaults.
  s.deviceA = 2;
  s.deviceIn = 1;
  // Differs from the program's default of 6, so the later check for 3 shows that neither 6 nor 0
  // was written over it.
  s.timerInterval = 3;
  s.clickPlaying = 1;
  s.songMode = 1;
  applyInitDefaults(s);
  EXPECT_EQ(+s.memBlocksWanted, 10);
  EXPECT_EQ(+s.timerInterval, 3);
  EXPECT_EQ(+s.ccVolume, 7);
  EXPECT_EQ(+s.clickOn, 1);
  EXPECT_EQ(+s.deviceA, 2);
  EXPECT_EQ(+s.deviceIn, 1);
  EXPECT_EQ(+s.clickPlaying, 1);
  EXPECT_EQ(+s.songMode, 1);
}

}  // namespace
