#include "engine/engine_init.h"

#include "engine/midi_input.h"
#include "engine/output.h"
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/byte_ring.h"
#include "engine/devices.h"
#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "engine/pool.h"
#include "engine/state_defaults.h"
#include "platform/memory/global_memory.h"
#include "platform/multimedia/multimedia.h"

static_assert(HEADER_BUFFER_AT == sizeof(MidiHeader));
static_assert(NOTE_LIST_BYTES <= static_cast<int>(MAX_BLOCK_SIZE));

namespace {

// The blocks and services the engine holds between initialisation and clean-up (selector 0 =
// not held).
struct EngineHoldings {
  std::uint16_t noteLists;
  std::uint16_t patternTable;
  std::uint16_t arrangement;
  std::uint16_t shortRing;
  std::uint16_t sysexRing;
  std::uint16_t longHeader[2];
  std::uint16_t inputHeader[INPUT_BUFFERS];
  bool periodBegun;
  std::uint32_t period;
};
EngineHoldings held{};

ByteRing shortRing;
ByteRing sysexRing;

// A zero-filled, page-locked block; 0 when refused.
std::uint16_t allocLocked(int bytes) {
  const std::uint16_t selector = globalAlloc(static_cast<std::uint32_t>(bytes), true);
  if (selector != 0) globalPageLock(selector);
  return selector;
}

void release(std::uint16_t& selector) {
  globalFree(selector);
  selector = 0;
}

MidiHeader* headerAt(FarPtr header) { return reinterpret_cast<MidiHeader*>(farToHost(header)); }

// A block holding a message header with its buffer behind it; the header's far pointer, 0 when
// refused.
FarPtr allocHeader(std::uint16_t& selector, int bufferBytes, std::uintptr_t user) {
  selector = allocLocked(HEADER_BUFFER_AT + bufferBytes);
  if (selector == 0) return 0;
  const FarPtr header = globalLock(selector);
  MidiHeader* h = headerAt(header);
  h->data = farToHost(header + HEADER_BUFFER_AT);
  h->bufferLength = static_cast<std::uint32_t>(bufferBytes);
  h->user = user;
  return header;
}

// Step 2: the per-track sounding-note lists, list l of track t at head + 4 + t*300 + l*100.
void pointNoteLists(FarPtr head) {
  EngineState& s = engineState();
  for (int t = 0; t < 24; ++t) {
    const FarPtr track = head + NOTE_LIST_HEAD + static_cast<FarPtr>(t * NOTE_LIST_TRACK);
    s.notesStartMain[t] = s.notesWriteMain[t] = track;
    s.notesStartParallel[t] = s.notesWriteParallel[t] = track + NOTE_LIST_LAYER;
    s.notesStartTake[t] = s.notesWriteTake[t] = track + 2 * NOTE_LIST_LAYER;
  }
  s.thruNotesStart = s.thruNotesWrite = head + THRU_LIST_AT;
}

// After clean-up no field may point into the freed song memory: a later initialisation in the
// same process would otherwise release chains of the old pool into the new one.
void forgetSongMemory() {
  EngineState& s = engineState();
  for (int t = 0; t < 24; ++t) {
    s.notesStartMain[t] = s.notesWriteMain[t] = 0;
    s.notesStartParallel[t] = s.notesWriteParallel[t] = 0;
    s.notesStartTake[t] = s.notesWriteTake[t] = 0;
    s.restartEventMain[t] = s.restartEventParallel[t] = 0;
  }
  s.thruNotesStart = s.thruNotesWrite = 0;
  s.trackTable = s.arrangement = 0;
  s.curEntry = s.parallelEntry = s.takeEntry = s.cycleEntry = s.parallelEntryRestart = 0;
  s.fixedSignature = s.signatureTrack = s.signatureInForce = s.tempoTrack = SpecialTrack{};
  s.recWrite = 0;
}

// Opens output list entry `entry` on `handle` and prepares its header; false when it did not open.
bool openOutputEntry(int entry, std::int16_t& handle, FarPtr header) {
  EngineState& s = engineState();
  if (entry >= s.outNameCount) return false;
  MidiHandle h = 0;
  if (openMidiOutput(&h, deviceForEntry(entry, s.outMapper != 0), MIDIOUTFUNC, 0) != MM_OK || h == 0)
    return false;
  // An unprepared header only means that this port sends no system exclusive data.
  prepareOutputHeader(h, headerAt(header));
  sharedStore(&handle, h);
  return true;
}

bool openInputEntry(int entry) {
  EngineState& s = engineState();
  if (entry >= s.inNameCount) return false;
  MidiHandle h = 0;
  if (openMidiInput(&h, deviceForEntry(entry, s.inMapper != 0), MIDIINFUNC, 0) != MM_OK || h == 0)
    return false;
  sharedStore(&s.hMidiIn, h);
  for (int i = 0; i < INPUT_BUFFERS; ++i) {
    MidiHeader* header = headerAt(s.inHdr[i]);
    if (prepareInputHeader(h, header) == MM_OK) addInputBuffer(h, header);
  }
  startMidiInput(h);
  return true;
}

// Step 5: device lists, buffers, the chosen devices and the timer.
std::int16_t openDevicesAndTimer() {
  EngineState& s = engineState();
  s.deviceMissing = 0;

  if (const int code = buildOutputNames()) return static_cast<std::int16_t>(code);
  s.longHdrA = allocHeader(held.longHeader[0], LONG_BUFFER_BYTES, 0);
  s.longHdrB = allocHeader(held.longHeader[1], LONG_BUFFER_BYTES, 1);
  if (s.longHdrA == 0 || s.longHdrB == 0) return INIT_NO_OUTPUT_NAMES;

  if (entryOpensDevice(s.deviceA)) {
    if (!openOutputEntry(s.deviceA, s.hMidiOutA, s.longHdrA)) s.deviceMissing = 1;
  } else if (!entryOpensDevice(s.deviceB)) {
    s.deviceMissing = 1;
  }
  if (entryOpensDevice(s.deviceB)) openOutputEntry(s.deviceB, s.hMidiOutB, s.longHdrB);

  for (int i = 0; i < INPUT_BUFFERS; ++i) {
    s.inHdr[i] = allocHeader(held.inputHeader[i], INPUT_BUFFER_BYTES, static_cast<std::uintptr_t>(i));
    if (s.inHdr[i] == 0) return INIT_NO_INPUT_NAMES;
  }
  if (const int code = buildInputNames()) return static_cast<std::int16_t>(code);
  if (!entryOpensDevice(s.deviceIn) || !openInputEntry(s.deviceIn)) s.deviceMissing = 1;

  TimerCaps caps{};
  if (!getTimerCaps(&caps)) return INIT_NO_TIMER_CAPS;
  s.timerCaps[0] = static_cast<std::int16_t>(caps.minPeriod);
  s.timerCaps[1] = static_cast<std::int16_t>(caps.maxPeriod);
  held.period = caps.minPeriod < caps.maxPeriod ? caps.minPeriod : caps.maxPeriod;
  s.timerPeriod = static_cast<std::int16_t>(held.period);
  held.periodBegun = beginTimerPeriod(held.period) == MM_OK;
  // The timer's first pass catches the engine clock up to the system clock; start it from now.
  s.engineClockMs = static_cast<std::int32_t>(systemMilliseconds());
  const TimerId id = startPeriodicTimer(static_cast<std::uint32_t>(std::max<int>(s.timerInterval, 0)),
                                        TIMEFUNC, 0);
  if (id == 0) return INIT_NO_TIMER;
  s.timerId = id;
  return 0;
}

void closeOutput(std::int16_t& handle, std::uint16_t& headerBlock) {
  const MidiHandle h = handle;
  if (h != 0) {
    MidiHeader* header = headerBlock ? headerAt(globalLock(headerBlock)) : nullptr;
    // A piece still being sent is dropped by closing the port; only then is its buffer free.
    if (header && unprepareOutputHeader(h, header) == MM_STILL_QUEUED) {
      closeMidiOutput(h);
      unprepareOutputHeader(h, header);
    } else {
      closeMidiOutput(h);
    }
    sharedStore(&handle, MidiHandle{0});
  }
  release(headerBlock);
}

void closeInput() {
  EngineState& s = engineState();
  const MidiHandle h = s.hMidiIn;
  if (h != 0) {
    stopMidiInput(h);
    resetMidiInput(h);
    for (int i = 0; i < INPUT_BUFFERS; ++i)
      if (s.inHdr[i] != 0) unprepareInputHeader(h, headerAt(s.inHdr[i]));
    closeMidiInput(h);
    sharedStore(&s.hMidiIn, MidiHandle{0});
  }
  for (int i = 0; i < INPUT_BUFFERS; ++i) {
    release(held.inputHeader[i]);
    s.inHdr[i] = 0;
  }
  sharedStore(&s.inHdrReturned, std::int16_t{0});
}

}  // namespace

ByteRing& shortInputRing() { return shortRing; }
ByteRing& sysexInputRing() { return sysexRing; }

std::int16_t initEngine() {
  EngineState& s = engineState();
  std::int16_t code = 0;

  applyInitDefaults(s);
  // A second start in one process begins with no held pedal, audition note or half-counted
  // housekeeping step left from the first.
  resetOutputState();
  resetScheduler();
  resetInputState();
  // The scheduler's parse points reach the input parser through the output path's hook.
  setQueuedInputParser(&parseInput);

  held.noteLists = allocLocked(NOTE_LIST_BYTES);
  held.patternTable = allocLocked(PATTERN_TABLE_BYTES);
  held.arrangement = allocLocked(ARRANGEMENT_BYTES);
  if (held.noteLists) pointNoteLists(globalLock(held.noteLists));
  s.trackTable = held.patternTable ? globalLock(held.patternTable) : 0;
  s.arrangement = held.arrangement ? globalLock(held.arrangement) + ARRANGEMENT_KEPT_AT : 0;
  // Without any of the three the program would write through a null pointer into this record.
  if (!held.noteLists || !held.patternTable || !held.arrangement) code = INIT_NO_PATTERN_TABLE;

  if (code == 0) code = static_cast<std::int16_t>(buildPool());

  held.shortRing = allocLocked(SHORT_RING_BYTES);
  held.sysexRing = allocLocked(SYSEX_RING_BYTES);
  s.inRing = held.shortRing ? globalLock(held.shortRing) : 0;
  s.sysexRing = held.sysexRing ? globalLock(held.sysexRing) : 0;
  shortRing.attach(s.inRing, SHORT_RING_BYTES);
  sysexRing.attach(s.sysexRing, SYSEX_RING_BYTES);
  if (code == 0 && (!held.shortRing || !held.sysexRing)) code = INIT_NO_POOL;

  // The engine clock was set just before the timer started; from then on only the timer writes it.
  if (code == 0) code = openDevicesAndTimer();
  return code;
}

void cleanupEngine() {
  EngineState& s = engineState();

  if (s.timerId != 0) {
    killPeriodicTimer(s.timerId);
    s.timerId = 0;
  }
  if (held.periodBegun) {
    endTimerPeriod(held.period);
    held.periodBegun = false;
  }

  closeInput();
  closeOutput(s.hMidiOutA, held.longHeader[0]);
  closeOutput(s.hMidiOutB, held.longHeader[1]);
  s.longHdrA = s.longHdrB = 0;
  freeDeviceNames();

  freePool();
  release(held.arrangement);
  release(held.patternTable);
  release(held.noteLists);
  forgetSongMemory();

  shortRing.detach();
  sysexRing.detach();
  release(held.shortRing);
  release(held.sysexRing);
  s.inRing = s.sysexRing = 0;
}
