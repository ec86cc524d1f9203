// The library's exports: thin entries into the engine.
#include "engine/engine_interface.h"

#include "engine/engine_init.h"
#include "model/engine_state.h"
#include "engine/midi_input.h"
#include "engine/scheduler.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/multimedia.h"

namespace {

// The busy words exclude the timer and input callbacks from each other. Each side marks itself
// before it looks at the other (sequentially consistent), so at most one of them goes on.
std::atomic_ref<std::int16_t> timerBusy() { return std::atomic_ref<std::int16_t>(engineState().timerBusy); }
std::atomic_ref<std::int16_t> inputBusy() { return std::atomic_ref<std::int16_t>(engineState().inputBusy); }

}  // namespace

extern "C" {

void* GET_POINTER_TO_DLL_DATA() { return globalArena(); }

std::int16_t INIT_FUNC_IN_DLL() { return initEngine(); }

void CLEANUP_FUNC_IN_DLL() { cleanupEngine(); }

void TIMEFUNC(std::uint32_t, std::uint32_t, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  if (inputBusy().load() != 0) return;
  if (timerBusy().exchange(1) != 0) return;
  if (inputBusy().load() == 0) runTimerPass();
  timerBusy().store(0);
}

void MIDIINFUNC(std::uint32_t, std::uint32_t message, std::uintptr_t, std::uintptr_t param1, std::uintptr_t) {
  if (inputBusy().exchange(1) != 0) return;
  // While the timer callback is in its pass the input is only queued; the timer parses it.
  takeMidiInput(message, param1, timerBusy().load() == 0);
  inputBusy().store(0);
}

void MIDIOUTFUNC(std::uint32_t, std::uint32_t message, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  if (message == MIDI_OUTPUT_DONE) sharedStore(&engineState().longMsgDone, std::uint8_t{1});
}

std::int16_t WEP(std::int16_t) { return 1; }
}
