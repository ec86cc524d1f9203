/*
 * Fills an engine state record by plain assignment, in two functions that have no field in common,
 * so neither undoes the other whichever runs first.
 */
#include "engine/state_defaults.h"

#include "model/engine_state.h"

void applyInitDefaults(EngineState& s) {
  s.longMsgDone = 1;
  s.stopped = 1;
  s.tickPos = 3072;
  s.leftLocator = 3072;
  s.rightLocator = 6144;
  s.stepPos = 3072;
  s.extTempo = 120;
  s.curPatternShown = 255;
  s.tickStep = 3145;  // 120 beats per minute
  // Remainder of 120 x 409600 / 15625: 49152000 - 3145 x 15625 = 11375, making the exact step
  // 3145.728.
  s.tickStepFraction = 11375;
  s.recordSpace = 1;
  s.thruOffChannel = 255;
  s.midiThru = 1;
  s.filterCtrl1 = 255;
  s.filterCtrl2 = 255;
  s.beatTicks = 192;
  s.clickChannel = 9;  // MIDI channel 10
  s.clickNote = 37;
  s.clickVelocity = 127;
  s.clickPort = 0;
  s.recordByLocator = 1;
  for (int i = 0; i < 16; ++i) s.bit16[i] = static_cast<std::int16_t>(1 << i);
  // The 1 is unsigned because bit 31 does not fit a signed int; that entry ends up negative.
  for (int i = 0; i < 32; ++i) s.bit32[i] = static_cast<std::int32_t>(1u << i);
  for (MixerPort& port : s.mixer) {
    for (MixerParam& param : port.param)
      for (std::int16_t& pending : param.mixPending) pending = -1;
    for (int ch = 0; ch < 16; ++ch) {
      // Centre of the MIDI pan range 0..127.
      port.param[MIX_PAN].mixCurrent[ch] = 64;
      port.param[MIX_PAN].mixSecond[ch] = 64;
    }
  }
  s.mixerFlushPort = -1;
  s.ccBankMsb = 0;
  s.ccBankLsb = 32;
  s.ccPan = 10;
  s.ccReverb = 91;
  s.ccChorus = 93;
}

void applyProgramDefaults(EngineState& s) {
  s.memBlocksWanted = 10;
  s.timerInterval = 6;
  s.ccVolume = 7;
  s.clickOn = 1;
}
