#include "engine/midi_input.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/byte_ring.h"
#include "model/engine_state.h"
#include "engine/output.h"
#include "model/event_slot.h"
#include "model/time_base.h"
#include "platform/multimedia/multimedia.h"
#include "platform/multimedia/posted_messages.h"

namespace {

constexpr std::uint8_t SYSEX_START = 0xF0;
constexpr std::uint8_t SYSEX_END = 0xF7;
constexpr std::uint8_t SONG_POSITION = 0xF2;
constexpr std::uint8_t MIDI_CLOCK = 0xF8;
constexpr std::uint8_t MIDI_START = 0xFA;
constexpr std::uint8_t MIDI_CONTINUE = 0xFB;
constexpr std::uint8_t MIDI_STOP = 0xFC;
constexpr std::uint8_t NOTE_OFF = 0x80;
constexpr std::uint8_t NOTE_ON = 0x90;
constexpr std::uint8_t POLY_PRESSURE = 0xA0;
constexpr std::uint8_t CONTROLLER = 0xB0;
constexpr std::uint8_t PROGRAM = 0xC0;
constexpr std::uint8_t CHANNEL_PRESSURE = 0xD0;
constexpr std::uint8_t PITCH_WHEEL = 0xE0;
constexpr std::uint8_t SUSTAIN_PEDAL = 64;
constexpr std::uint8_t CHANNEL_OFF = 16;
constexpr std::uint8_t METER_OTHER = 128;
constexpr Tick TICKS_PER_SIXTEENTH = 48;
constexpr int CLOCK_TIMES = 9;  // the last nine clock times: eight intervals
constexpr std::int8_t BUDGET_MAX = 127;

EngineState& st() { return engineState(); }

// The message being assembled from the short ring.
struct MessageBuilder {
  std::uint8_t data[2];
  std::uint8_t status;
  std::uint32_t time;
  std::uint8_t runningStatus;
  int expected;    // data bytes still to come
  int written;     // data bytes stored
  int systemSkip;  // data bytes of a system common message still to come
  int systemSeen;
  std::uint8_t systemData[2];
  std::uint8_t lastSystem;
};
MessageBuilder building{};

// A system exclusive message being written into the recording (one per path).
struct SysexWriter {
  FarPtr slot;     // the slot being filled; 0 = nothing is written
  int lastIndex;   // index of the last byte written in it, -1 before the first
  bool eventSlot;  // the head slot takes only two data bytes
  bool begun;      // this message was begun in the recording (ring path: counted in sysexOpen)
};
SysexWriter bufferWriter{};  // from the input buffers
SysexWriter ringWriter{};    // from the engine's own output, through the short ring
std::uint8_t lastBufferSystemByte = 0;
std::uint32_t sysexBytesSinceDrain = 0;

struct ExternalClock {
  std::uint32_t count;
  std::uint32_t times[CLOCK_TIMES];
  int writeIndex;
  int readIndex;
  bool running;
  bool startPending;
  int correction;
};
ExternalClock externalClock{0, {}, 0, 1, false, false, 0};

// Sequentially consistent: the other half of the take-over's hand-shake with inputBusy.
bool recordingActive() { return sharedLoad(&st().recordingActive, std::memory_order_seq_cst) != 0; }

void setFlag(std::uint8_t* field) { sharedStore(field, std::uint8_t{1}); }

// Time stamp of a recorded event: the next tick to process, in the record pattern's time.
std::uint32_t recordTime() {
  const std::int32_t t = sharedLoad(&st().tickPos) - st().recordOffset;
  return static_cast<std::uint32_t>(std::clamp<std::int32_t>(t, 0, static_cast<std::int32_t>(MAX_TICK)));
}

void meterThru(std::uint8_t level) {
  EngineState& s = st();
  sharedStore(&s.thruActivity, std::uint8_t{1});
  sharedStore(&s.thruLevel, level);
}

// --- The recording writer --------------------------------------------------------------------

// The slot the recording writes next, crossing into the next chunk, with recWrite moved past
// it; 0 when only the reserve is left (the last free chunk, and the last slot before it, which
// END may need): recording then stops with recordSpace = 0.
FarPtr nextRecordSlot() {
  EngineState& s = st();
  FarPtr pos = s.recWrite;
  FarPtr chunk = s.writeChunk;
  if (pos != 0 && getKind(pos) == LINK_NEXT) {
    chunk = getLink(pos);
    pos = chunk + FIRST_EVENT_OFFSET;
  }
  const FarPtr successor = chunk == 0 || pos == 0 ? 0 : getLink(chunk + LINK_NEXT_OFFSET);
  const bool lastSlot = successor != 0 && pos - chunk == LAST_DATA_SLOT_OFFSET;
  if (successor == 0 || (lastSlot && getLink(successor + LINK_NEXT_OFFSET) == 0)) {
    sharedStore(&s.recordSpace, std::uint8_t{0});
    sharedStore(&s.recordingActive, std::uint8_t{0});
    return 0;
  }
  s.writeChunk = chunk;
  s.recWrite = pos + SLOT_SIZE;
  return pos;
}

void storeRecorded(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint32_t time) {
  const FarPtr at = nextRecordSlot();
  if (at == 0) return;
  writeSlot(at, data1, data2, time, status);
  setFlag(&st().somethingRecorded);
  setFlag(&st().takeHasData);
}

// --- System exclusive into the recording -----------------------------------------------------

void beginSysexEvent(SysexWriter& w) {
  w.slot = nextRecordSlot();
  w.lastIndex = -1;
  w.eventSlot = true;
  if (w.slot == 0) return;
  writeSlot(w.slot, 0, 0, recordTime(), SYSEX_START);
}

// A data byte or the closing F7: into the slot being filled, or into a fresh continuation slot
// (cleared first, so that no stale byte of the pool reads as an event).
void writeSysexByte(SysexWriter& w, std::uint8_t byte) {
  EngineState& s = st();
  if (s.filterSysex) return;
  meterThru(METER_OTHER);
  if (w.slot == 0 || !recordingActive()) return;
  const int capacity = w.eventSlot ? 2 : SLOT_SIZE;
  if (w.lastIndex + 1 >= capacity) {
    w.slot = nextRecordSlot();
    if (w.slot == 0) return;
    std::memset(farToHost(w.slot), 0, SLOT_SIZE);
    w.eventSlot = false;
    w.lastIndex = -1;
  }
  farToHost(w.slot)[++w.lastIndex] = byte;
}

// A byte drained from the system exclusive ring.
void bufferSysexByte(std::uint8_t byte) {
  EngineState& s = st();
  if (byte == SYSEX_START) {
    lastBufferSystemByte = byte;
    s.sysexOpen = static_cast<std::int16_t>(s.sysexOpen + 1);
    bufferWriter = {};
    if (s.filterSysex || !recordingActive()) return;
    setFlag(&s.somethingRecorded);
    setFlag(&s.takeHasData);
    sharedStore(&s.sysexInProgress, std::int16_t{1});
    s.sysexStarted = static_cast<std::int16_t>(s.sysexStarted + 1);
    beginSysexEvent(bufferWriter);
    return;
  }
  if (byte >= 0x80 && byte != SYSEX_END) return;  // no other status belongs to a message
  if (lastBufferSystemByte != SYSEX_START) {
    if (byte == SYSEX_END) lastBufferSystemByte = byte;
    return;
  }
  writeSysexByte(bufferWriter, byte);
  if (byte == SYSEX_END) {
    lastBufferSystemByte = byte;
    // A punch-in clears the counters in mid-message; its end must not count below 0.
    if (s.sysexOpen > 0) s.sysexOpen = static_cast<std::int16_t>(s.sysexOpen - 1);
    sharedStore(&s.sysexInProgress, std::int16_t{0});
    bufferWriter.slot = 0;
  }
}

void drainSysexRing() {
  std::uint8_t byte;
  while (sysexInputRing().take(byte)) bufferSysexByte(byte);
}

// The engine's own system exclusive output, recorded only during internal recording.
void beginRingSysex() {
  EngineState& s = st();
  ringWriter = {};
  if (s.filterSysex || !recordingActive() || s.internalRecPort == 0) return;
  ringWriter.begun = true;
  s.sysexOpen = static_cast<std::int16_t>(s.sysexOpen + 1);
  s.sysexStarted = static_cast<std::int16_t>(s.sysexStarted + 1);
  setFlag(&s.somethingRecorded);
  setFlag(&s.takeHasData);
  beginSysexEvent(ringWriter);
}

void ringSysexByte(std::uint8_t byte) {
  EngineState& s = st();
  if (!ringWriter.begun || s.internalRecPort == 0) return;
  writeSysexByte(ringWriter, byte);
  if (byte == SYSEX_END) {
    if (s.sysexOpen > 0) s.sysexOpen = static_cast<std::int16_t>(s.sysexOpen - 1);
    ringWriter = {};
  }
}

// --- Complete channel messages ---------------------------------------------------------------

void collectStep(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint32_t time) {
  EngineState& s = st();
  if ((status & 0xF0) == CONTROLLER) {
    if (data1 == SUSTAIN_PEDAL && data2 >= 64) sharedStore(&s.stepPedal, std::int16_t{1});
    return;
  }
  if (s.stepHeld <= 0) s.stepChordPos = s.stepPos;
  const int collected = std::clamp<int>(s.stepCount, 0, STEP_NOTES_MAX);
  for (int i = 0; i < collected; ++i) {
    EventSlot& note = s.stepNotes[i];
    if ((note.bytes[0] & 0x7F) != data1) continue;
    if (note.bytes[4] != 0) return;  // released already: the message is ignored
    note.bytes[4] = 1;
    break;
  }
  if ((status & 0xF0) == NOTE_ON && data2 != 0) {
    EventSlot& note = s.stepNotes[collected];
    note.bytes[0] = data1;
    note.bytes[1] = data2;
    note.bytes[2] = static_cast<std::uint8_t>(time);
    note.bytes[3] = static_cast<std::uint8_t>(time >> 8);
    note.bytes[4] = 0;
    note.bytes[5] = status;
    s.stepCount = static_cast<std::int16_t>(collected + 1);
    s.stepHeld = static_cast<std::int16_t>(s.stepHeld + 1);
  } else {
    s.stepHeld = static_cast<std::int16_t>(s.stepHeld - 1);
  }
  if (s.stepHeld > 0 && s.stepCount < STEP_NOTES_MAX) return;
  const int size = std::clamp<int>(s.stepCount, 0, STEP_NOTES_MAX);
  for (int i = 0; i < size; ++i) s.stepNotes[i].bytes[4] = 0;
  s.stepChordSize = static_cast<std::int16_t>(size);
  s.stepCount = 0;
  s.stepHeld = 0;
  sharedStore(&s.stepChordReady, std::int16_t{1}, std::memory_order_release);
}

// MIDI thru on the selected track's channel, transposition, velocity and compression.
void passThru(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  EngineState& s = st();
  // The main window changes the thru settings while input arrives (scrolling the track).
  const std::uint8_t channel = sharedLoad(&s.thruChannel);
  if (!s.midiThru || s.thruOffChannel == channel) return;
  const std::uint8_t kind = status & 0xF0;
  if (channel < CHANNEL_OFF) status = static_cast<std::uint8_t>(kind | channel);
  int note = data1;
  int value = data2;
  if (kind == NOTE_OFF || kind == NOTE_ON || kind == POLY_PRESSURE)
    note = std::clamp(note + sharedLoad(&s.thruTranspose), 0, 127);
  if (kind == NOTE_ON && value != 0) {
    const int compress = sharedLoad(&s.thruCompress);
    if (compress != 0) value = ((value - 64) >> std::min(compress, 7)) + 64;
    value = std::clamp(value + sharedLoad(&s.thruVelocity), 1, 127);
    meterThru(static_cast<std::uint8_t>(value));
  } else {
    meterThru(METER_OTHER);
  }
  const int port = sharedLoad(&s.thruPort) != 0 ? PORT_B : PORT_A;
  const auto d1 = static_cast<std::uint8_t>(note);
  const auto d2 = static_cast<std::uint8_t>(value);
  const bool sent = sendPlain(port, status, d1, d2);
  if (kind == NOTE_OFF || kind == NOTE_ON) addSoundingNote(thruNoteList(), port, status, d1, d2, sent);
}

void messageComplete() {
  EngineState& s = st();
  const std::uint8_t status = building.status;
  std::uint8_t data1 = building.data[0];
  const std::uint8_t data2 = building.data[1];
  switch (status & 0xF0) {
    case NOTE_OFF:
    case NOTE_ON:
      if (s.filterNotes) return;
      break;
    case POLY_PRESSURE:
      if (s.filterPolyPress) return;
      break;
    case CONTROLLER:
      if (data1 == s.filterCtrl1 || data1 == s.filterCtrl2) return;
      if (s.remapOn && data1 == s.remapFrom) data1 = s.remapTo & 0x7F;
      break;
    case PROGRAM:
      if (s.filterProgram) return;
      break;
    case CHANNEL_PRESSURE:
      if (s.filterChanPress) return;
      break;
    case PITCH_WHEEL:
      if (s.filterPitchWheel) return;
      break;
    default:
      break;
  }
  const std::uint8_t kind = status & 0xF0;
  if (s.stepInputOn && (kind == NOTE_OFF || kind == NOTE_ON || kind == CONTROLLER))
    collectStep(status, data1, data2, building.time);
  if (recordingActive()) storeRecorded(status, data1, data2, building.time);
  passThru(status, data1, data2);
}

// --- System common and real-time -------------------------------------------------------------

void resetExternalClock() {
  st().extTickBudget = 0;
  externalClock.count = 0;
  externalClock.writeIndex = 0;
  externalClock.readIndex = 1;
}

void locateFromOutside(Tick position) {
  EngineState& s = st();
  postMessage(s.hwndMain, MSG_LOCATE, 0, position);
  sharedStore(&s.posChangedExternally, std::int16_t{1});
}

void clockReceived() {
  EngineState& s = st();
  ExternalClock& c = externalClock;
  const std::uint32_t now = systemMilliseconds();
  ++c.count;
  c.times[c.writeIndex] = now;
  int span;
  int interval;
  if (c.count == 1) {
    span = 2500;
    interval = 22;
    c.correction = 0;
  } else if (c.count == 2) {
    span = 2500;
    interval = static_cast<int>(c.times[1] - c.times[0]);
  } else if (c.count <= 4) {
    span = 5000;
    interval = static_cast<int>(c.times[2] - c.times[0]);
  } else if (c.count <= 8) {
    span = 10000;
    interval = static_cast<int>(c.times[4] - c.times[0]);
  } else {
    span = 20000;
    interval = static_cast<int>(c.times[c.writeIndex] - c.times[c.readIndex]);
  }
  const int tempo = span / std::max(interval, 1);
  c.writeIndex = (c.writeIndex + 1) % CLOCK_TIMES;
  c.readIndex = (c.readIndex + 1) % CLOCK_TIMES;
  sharedStore(&s.extTempo, static_cast<std::int16_t>(std::min(tempo + 1, 32767)));
  // After a stop the master's idle clock must not move the song on: only a running transport
  // is steered and given ticks.
  if (!c.running) return;
  c.correction += s.extTickBudget > 0 ? 5 : -5;
  // Steered by the master's clock: no fraction to carry.
  sharedStore(&s.tickStepFraction, std::uint16_t{0});
  sharedStore(&s.tickStep, static_cast<std::uint32_t>(std::max(tempo + c.correction, 1)) * 27u);
  if (c.startPending) {
    c.startPending = false;
    sharedStore(&s.stopped, std::int16_t{0}, std::memory_order_release);
    if (sharedLoad(&s.recording) == 1) sharedStore(&s.recordingActive, std::uint8_t{1}, std::memory_order_release);
    if (sharedLoad(&s.recordPending)) {
      sharedStore(&s.recordingActive, std::uint8_t{1}, std::memory_order_release);
      sharedStore(&s.recordPending, std::uint8_t{0});
    }
  }
  s.extTickBudget = static_cast<std::int8_t>(std::min<int>(s.extTickBudget + CLOCK_TICKS_PER_MIDI_CLOCK, BUDGET_MAX));
}

void realTime(std::uint8_t byte) {
  EngineState& s = st();
  if (!s.extSync) return;
  ExternalClock& c = externalClock;
  switch (byte) {
    case MIDI_START:
      c.running = true;
      setFlag(&s.extStarted);
      c.startPending = true;
      locateFromOutside(SONG_START);
      resetExternalClock();
      break;
    case MIDI_CONTINUE:
      c.running = true;
      setFlag(&s.extContinued);
      c.startPending = true;
      resetExternalClock();
      break;
    case MIDI_STOP:
      c.running = false;
      setFlag(&s.extStoppedFlag);
      c.startPending = false;
      break;
    case MIDI_CLOCK:
      clockReceived();
      break;
    default:
      break;
  }
}

void systemCommon(std::uint8_t byte) {
  const std::uint8_t previous = building.lastSystem;
  building.lastSystem = byte;
  building.systemSkip = 0;
  building.systemSeen = 0;
  switch (byte) {
    case SYSEX_START:
      beginRingSysex();
      break;
    case 0xF1:
    case 0xF3:
      building.systemSkip = 1;
      break;
    case SONG_POSITION:
      building.systemSkip = 2;
      break;
    case SYSEX_END:
      if (previous == SYSEX_START) ringSysexByte(byte);
      break;
    default:
      break;
  }
}

void systemData(std::uint8_t byte) {
  building.systemData[std::min(building.systemSeen, 1)] = byte;
  ++building.systemSeen;
  if (--building.systemSkip != 0 || building.lastSystem != SONG_POSITION || !st().extSync) return;
  const Tick sixteenths = building.systemData[1] * 128 + building.systemData[0];
  locateFromOutside(sixteenths * TICKS_PER_SIXTEENTH + SONG_START);
}

void beginMessage(std::uint8_t status) {
  building.status = status;
  building.time = recordTime();
  building.expected = (status >= PROGRAM && status < PITCH_WHEEL) ? 1 : 2;
  building.written = 0;
  building.data[0] = building.data[1] = 0;
}

void parseByte(std::uint8_t byte) {
  if (byte >= MIDI_CLOCK) {
    realTime(byte);
  } else if (byte >= SYSEX_START) {
    systemCommon(byte);
  } else if (byte >= NOTE_OFF) {
    building.runningStatus = byte;
    building.systemSkip = 0;
    building.lastSystem = 0;  // a channel status ends whatever system message was open
    beginMessage(byte);
  } else if (building.systemSkip > 0) {
    systemData(byte);
  } else if (building.lastSystem == SYSEX_START) {
    ringSysexByte(byte);
  } else if (building.runningStatus != 0) {
    if (building.expected == 0) beginMessage(building.runningStatus);
    building.data[building.written++] = byte;
    if (--building.expected == 0) messageComplete();
  }
}

void parseShortRing() {
  std::uint8_t byte;
  while (shortInputRing().take(byte)) parseByte(byte);
  inputRingDrained();
}

void takeShort(std::uint32_t message, bool timerIdle) {
  EngineState& s = st();
  const auto status = static_cast<std::uint8_t>(message);
  const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>((message >> 8) & 0x7F),
                                 static_cast<std::uint8_t>((message >> 16) & 0x7F)};
  if ((status >= NOTE_OFF && status < SYSEX_START) || status == SONG_POSITION) {
    // MIDI lets no status but real-time bytes into a system exclusive message: a short message
    // here means that one ended unfinished on the wire (the take-over refuses it, sysexOpen
    // stays up). Its bytes already written stay in front, so nothing is lost after it.
    if (sharedLoad(&s.sysexInProgress)) sharedStore(&s.sysexInProgress, std::int16_t{0});
    queueInputMessage(bytes, (status >= PROGRAM && status < PITCH_WHEEL) ? 2 : 3);
  } else if (status == MIDI_CLOCK || (status >= MIDI_START && status <= MIDI_STOP)) {
    queueInputMessage(bytes, 1);
  } else {
    return;
  }
  if (timerIdle) parseInput();
}

void takeLong(std::uintptr_t headerAddress, bool timerIdle) {
  EngineState& s = st();
  auto* header = reinterpret_cast<MidiHeader*>(headerAddress);
  if (header == nullptr) return;
  const std::uint32_t n = header->data ? std::min(header->bytesRecorded, header->bufferLength) : 0;
  s.sysexBytesIn = s.sysexBytesIn + static_cast<std::int32_t>(n);
  ByteRing& ring = sysexInputRing();
  for (std::uint32_t i = 0; i < n; ++i) {
    ring.put(header->data[i]);  // a full ring drops the byte
    if (++sysexBytesSinceDrain >= SYSEX_DRAIN_EVERY) {
      sysexBytesSinceDrain = 0;
      if (timerIdle) drainSysexRing();
    }
  }
  if (timerIdle) drainSysexRing();
  const std::uintptr_t index = header->user;
  if (index < 16) {
    std::atomic_ref<std::int16_t>(s.inHdrReturned).fetch_or(static_cast<std::int16_t>(1 << index));
    postMessage(s.hwndMain, MSG_REQUEUE_INPUT, static_cast<std::uint32_t>(index), 0);
  }
}

}  // namespace

void takeMidiInput(std::uint32_t message, std::uintptr_t param1, bool timerIdle) {
  if (message == MIDI_INPUT_DATA) takeShort(static_cast<std::uint32_t>(param1), timerIdle);
  else if (message == MIDI_INPUT_LONG_DATA) takeLong(param1, timerIdle);
}

void parseInput() {
  // Bytes of a system exclusive message came before any short message queued behind them.
  drainSysexRing();
  parseShortRing();
}

void resetInputState() {
  building = {};
  bufferWriter = {};
  ringWriter = {};
  lastBufferSystemByte = 0;
  sysexBytesSinceDrain = 0;
  externalClock = {};
  externalClock.readIndex = 1;
  inputRingDrained();
}
