// The seven entry points of the engine library, the only names it exports (C linkage).
#pragma once

#include <cstdint>

#if defined(VLM_BUILDING_ENGINE)
#define VLM_EXPORT __attribute__((visibility("default")))
#else
#define VLM_EXPORT
#endif

extern "C" {
// Host address of the engine state record, which is also the base of the arena that every far
// pointer is relative to. Called first, before the settings are written into the record.
VLM_EXPORT void* GET_POINTER_TO_DLL_DATA();
// Allocates song memory, opens the chosen devices and starts the timer; 0 or an error code.
VLM_EXPORT std::int16_t INIT_FUNC_IN_DLL();
// Stops the timer, closes the devices and frees all song memory.
VLM_EXPORT void CLEANUP_FUNC_IN_DLL();
// Multimedia timer callback: every timerInterval ms.
VLM_EXPORT void TIMEFUNC(std::uint32_t timerId, std::uint32_t message, std::uintptr_t user,
                         std::uintptr_t reserved1, std::uintptr_t reserved2);
// MIDI input callback: short data (0x3C3) and returned long-data buffers (0x3C4).
VLM_EXPORT void MIDIINFUNC(std::uint32_t handle, std::uint32_t message, std::uintptr_t instance,
                           std::uintptr_t param1, std::uintptr_t param2);
// MIDI output callback: a long message is done (0x3C9).
VLM_EXPORT void MIDIOUTFUNC(std::uint32_t handle, std::uint32_t message, std::uintptr_t instance,
                            std::uintptr_t param1, std::uintptr_t param2);
// Exit procedure at library unload; returns 1.
VLM_EXPORT std::int16_t WEP(std::int16_t exitCode);
}
