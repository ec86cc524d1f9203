// The library's exports: thin entries into the engine.
#include "engine/engine_interface.h"

#include "engine/engine_state.h"
#include "platform/memory/global_memory.h"

extern "C" {

void* GET_POINTER_TO_DLL_DATA() { return globalArena(); }

std::int16_t INIT_FUNC_IN_DLL() { return 0; }

void CLEANUP_FUNC_IN_DLL() {}

void TIMEFUNC(std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

void MIDIINFUNC(std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}

void MIDIOUTFUNC(std::uint32_t, std::uint32_t message, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  if (message == 0x3C9) sharedStore(&engineState().longMsgDone, std::uint8_t{1});
}

std::int16_t WEP(std::int16_t) { return 1; }
}
