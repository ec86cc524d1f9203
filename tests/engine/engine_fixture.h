// A fresh engine library on the loopback backend for each test: the state record zeroed as at
// load, the program's start-up defaults written, a small pool. Tear-down cleans the engine up
// and checks that every arena block came back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_interface.h"
#include "engine/engine_state.h"
#include "engine/state_defaults.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    globalSetRefuseAfter(-1);
    blocksAtStart_ = globalBlocksInUse();
    std::memset(&engineState(), 0, sizeof(EngineState));
    applyProgramDefaults(engineState());
    engineState().memBlocksWanted = POOL_BLOCKS;
  }
  void TearDown() override {
    CLEANUP_FUNC_IN_DLL();
    globalSetRefuseAfter(-1);
    EXPECT_EQ(globalBlocksInUse(), blocksAtStart_);
    EXPECT_EQ(loopbackTimerPeriods(), 0);
    EXPECT_EQ(tickLoopbackTimers(), 0);
  }

  // Port A, port B and the input by list entry (0 = "No device").
  static void choose(int a, int b, int in) {
    EngineState& s = engineState();
    s.deviceA = static_cast<std::int16_t>(a);
    s.deviceB = static_cast<std::int16_t>(b);
    s.deviceIn = static_cast<std::int16_t>(in);
  }

  static constexpr int POOL_BLOCKS = 2;
  int blocksAtStart_ = 0;
};
