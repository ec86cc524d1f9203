#include "engine/output.h"

#include <algorithm>
#include <atomic>

#include "engine/byte_ring.h"
#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "platform/multimedia/multimedia.h"
#include "platform/multimedia/posted_messages.h"

namespace {

constexpr std::uint8_t SYSEX_START = 0xF0;
constexpr std::uint8_t SYSEX_END = 0xF7;
constexpr std::uint8_t NOTE_OFF = 0x80;
constexpr std::uint8_t CONTROLLER = 0xB0;
constexpr std::uint8_t PROGRAM = 0xC0;
constexpr std::uint8_t PITCH_WHEEL = 0xE0;
constexpr std::uint8_t SUSTAIN_PEDAL = 64;
constexpr int BYTES_BETWEEN_PARSES = 100;
constexpr std::uint32_t LONG_DONE_WAIT_MS = 250;
constexpr long LONG_DONE_MAX_SPINS = 200'000'000;  // a clock that stands still must not hang us

QueuedInputParser inputParser = nullptr;

// How sends leave now (see setSendTiming). Written by the timer pass around its work; the input
// callback, which never runs during a pass, finds it at atOnce. Atomic, as the two threads take
// turns on it.
std::atomic<SendTiming> sendTiming{SendTiming::atOnce};
std::atomic<MidiTime> sendDue{0};

// Pedals held down by playback, per port and channel.
std::uint8_t sustainDown[2][16];
// The pedals each track's events hold down (bit port * 16 + channel), per layer and track, so
// that a track whose channel is OFF releases those its events pressed.
std::uint32_t trackPedals[3][24];

// The last audition note and when its note-off is due.
struct AuditionNote {
  bool pending;
  std::uint8_t status;
  std::uint8_t note;
  std::uint8_t port;
  std::uint32_t dueMs;
};
AuditionNote audition;

int validPort(int port) { return port != 0 ? PORT_B : PORT_A; }

MidiHandle portHandle(int port) {
  EngineState& s = engineState();
  return sharedLoad(port == PORT_B ? &s.hMidiOutB : &s.hMidiOutA);
}

// How many data bytes follow a status byte in a short message.
int dataBytesOf(std::uint8_t status) {
  if (status < 0xC0 || (status >= 0xE0 && status < 0xF0) || status == 0xF2) return 2;
  if (status < 0xE0 || status == 0xF1 || status == 0xF3) return 1;
  return 0;
}

bool hasSecondDataByte(std::uint8_t status) { return !(status >= 0xC0 && status <= 0xDF); }

// The mixer's view of the channel after a message went out through sendEcho or sendPlain.
void keepMixerCurrent(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  EngineState& s = engineState();
  const std::uint8_t kind = status & 0xF0;
  if (kind != CONTROLLER && kind != PROGRAM) return;
  const int ch = status & 0x0F;
  MixerPort& mixer = s.mixer[port];
  int param = -1;
  std::int16_t value = data2;
  if (kind == PROGRAM) {
    param = MIX_PROGRAM;
    value = data1;
  } else if (data1 == s.ccVolume) {
    if (sharedLoad(&mixer.volumeSeen) == 0) {
      for (std::int16_t& overflow : mixer.groupOverflow) sharedStore(&overflow, std::int16_t{0});
      sharedStore(&mixer.volumeSeen, std::int16_t{1});
    }
    param = MIX_VOLUME;
  } else if (data1 == s.ccPan) {
    param = MIX_PAN;
  } else if (data1 == s.ccChorus) {
    param = MIX_CHORUS;
  } else if (data1 == s.ccReverb) {
    param = MIX_REVERB;
  } else if (data1 == s.ccBankMsb) {
    param = MIX_BANK;
    value = (data2 & 0x80) ? 0x3FFF : static_cast<std::int16_t>(data2 << 7);
  } else if (data1 == s.ccBankLsb) {
    param = MIX_BANK;  // the low seven bits of the bank
    value = static_cast<std::int16_t>((sharedLoad(&mixer.param[MIX_BANK].mixCurrent[ch]) & 0x3F80) | (data2 & 0x7F));
  }
  if (param < 0) return;
  std::int16_t* current = &mixer.param[param].mixCurrent[ch];
  if (sharedLoad(current) == value) return;
  sharedStore(current, value);
  sharedStore(&s.mixerChangedPorts, static_cast<std::int16_t>(sharedLoad(&s.mixerChangedPorts) | (1 << port)));
}

std::uint8_t* portByteOf(const NoteList& list) { return farToHost(list.start) - 4; }

// The current program of a channel (the mixer's second value) for the flush after a bank.
std::uint8_t secondProgram(const MixerPort& mixer, int ch) {
  return static_cast<std::uint8_t>(mixer.param[MIX_PROGRAM].mixSecond[ch] & 0x7F);
}

MidiHeader* longHeader(int port) {
  const FarPtr header = port == PORT_B ? engineState().longHdrB : engineState().longHdrA;
  return header == 0 ? nullptr : reinterpret_cast<MidiHeader*>(farToHost(header));
}

int sendLong(MidiHandle h, MidiHeader* header) {
  switch (sendTiming.load(std::memory_order_relaxed)) {
    case SendTiming::stamped:
      return sendLongMessageAt(h, header, sendDue.load(std::memory_order_relaxed));
    case SendTiming::behindPlayback:
      return sendLongMessageAfter(h, header);
    case SendTiming::atOnce:
      break;
  }
  return sendLongMessage(h, header);
}

// Waits for the done signal of the previous piece; false when it did not come in time.
bool awaitLongDone() {
  EngineState& s = engineState();
  const std::uint32_t start = systemMilliseconds();
  for (long spins = 0; sharedLoad(&s.longMsgDone, std::memory_order_acquire) == 0; ++spins) {
    if (spins >= LONG_DONE_MAX_SPINS) return false;
    if ((spins & 1023) == 0 && systemMilliseconds() - start > LONG_DONE_WAIT_MS) return false;
  }
  return true;
}

}  // namespace

void setQueuedInputParser(QueuedInputParser parser) { inputParser = parser; }

void parseQueuedInput() {
  if (!inputParser) return;
  // What the input path sends (MIDI thru) goes at once, also in the middle of a tick.
  const SendWhen saved = setSendTiming({SendTiming::atOnce, 0});
  inputParser();
  setSendTiming(saved);
}

SendWhen setSendTiming(SendWhen when) {
  const SendWhen previous{sendTiming.load(std::memory_order_relaxed), sendDue.load(std::memory_order_relaxed)};
  sendDue.store(when.due, std::memory_order_relaxed);
  sendTiming.store(when.timing, std::memory_order_relaxed);
  return previous;
}

namespace {

std::atomic<bool> inputOverflowReported{false};

void reportInputOverflow() {
  if (!inputOverflowReported.exchange(true, std::memory_order_relaxed))
    postMessage(engineState().hwndMain, MSG_ERROR, INPUT_RING_FULL_ERROR, 0);
}

// A channel message of the engine's own output, as the input ring takes it.
void queueOwnMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  const std::uint8_t bytes[3] = {status, data1, data2};
  queueInputMessage(bytes, hasSecondDataByte(status) ? 3 : 2);
}

}  // namespace

void queueInputByte(std::uint8_t byte) {
  if (!shortInputRing().put(byte)) reportInputOverflow();
}

void queueInputMessage(const std::uint8_t* bytes, int count) {
  ByteRing& ring = shortInputRing();
  if (ring.freeSpace() < count) {
    reportInputOverflow();
    return;
  }
  for (int i = 0; i < count; ++i) ring.put(bytes[i]);
}

void inputRingDrained() { inputOverflowReported.store(false, std::memory_order_relaxed); }

bool sendRaw(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  const MidiHandle h = portHandle(validPort(port));
  if (h == 0) return true;
  const int n = dataBytesOf(status);
  std::uint32_t message = status;
  if (n >= 1) message |= static_cast<std::uint32_t>(data1 & 0x7F) << 8;
  if (n >= 2) message |= static_cast<std::uint32_t>(data2 & 0x7F) << 16;
  int result = MM_OK;
  switch (sendTiming.load(std::memory_order_relaxed)) {
    case SendTiming::stamped:
      result = sendShortMessageAt(h, message, sendDue.load(std::memory_order_relaxed));
      break;
    case SendTiming::behindPlayback:
      result = sendShortMessageAfter(h, message);
      break;
    case SendTiming::atOnce:
      result = sendShortMessage(h, message);
      break;
  }
  return result != MM_QUEUE_FULL;
}

bool sendPlain(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  port = validPort(port);
  const bool taken = sendRaw(port, status, data1, data2);
  keepMixerCurrent(port, status, data1, data2);
  return taken;
}

bool sendEcho(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  port = validPort(port);
  if (sharedLoad(&engineState().internalRecPort) == port + 1) queueOwnMessage(status, data1, data2);
  const bool taken = sendRaw(port, status, data1, data2);
  keepMixerCurrent(port, status, data1, data2);
  return taken;
}

FarPtr sendSysex(FarPtr head, int port, int meterTrack) {
  EngineState& s = engineState();
  port = validPort(port);
  MidiHeader* header = longHeader(port);
  const MidiHandle h = portHandle(port);
  const bool recordOwn = sharedLoad(&s.internalRecPort) == port + 1;
  // The piece buffer is 1024 bytes; pieces never reach beyond index 999.
  std::uint8_t* buffer = header ? header->data : nullptr;
  bool abandoned = false;
  int queued = 0;
  std::uint32_t index = 0;

  auto putByte = [&](std::uint8_t byte) {
    if (meterTrack >= 0) {
      sharedStore(&s.trackActivity[meterTrack], std::uint8_t{1});
      sharedStore(&s.trackLevel[meterTrack], std::uint8_t{128});
    }
    if (recordOwn) {
      queueInputByte(byte);
      if (++queued % BYTES_BETWEEN_PARSES == 0) parseQueuedInput();
    }
    if (abandoned || buffer == nullptr) return;
    buffer[index] = byte;
    if (byte != SYSEX_END && index < LONG_PIECE_BYTES - 1) {
      ++index;
      return;
    }
    const bool prepared = h != 0 && (midiHeaderFlags(*header) & MIDI_HEADER_PREPARED) != 0;
    if (prepared) {
      if (!awaitLongDone()) {
        abandoned = true;
        return;
      }
      sharedStore(&s.longMsgDone, std::uint8_t{0});
      header->bufferLength = index + 1;
      if (sendLong(h, header) != MM_OK) sharedStore(&s.longMsgDone, std::uint8_t{1});
    }
    index = 0;
  };

  if (buffer) buffer[0] = SYSEX_START;
  index = 1;
  if (recordOwn) queueInputByte(SYSEX_START);

  // Data: bytes 0 and 1 of the event slot, then six bytes of each continuation slot behind it.
  FarPtr slot = head;
  const std::uint8_t* bytes = farToHost(head);
  bool ended = false;
  for (int i = 0; i < 2 && !ended; ++i) {
    putByte(bytes[i]);
    ended = bytes[i] == SYSEX_END;
  }
  while (!ended) {
    const FarPtr next = nextSlot(slot);
    if (next == slot || !isContinuationKind(getKind(next))) break;
    slot = next;
    bytes = farToHost(slot);
    for (int i = 0; i < SLOT_SIZE && !ended; ++i) {
      putByte(bytes[i]);
      ended = bytes[i] == SYSEX_END;
    }
  }
  // A damaged event without its F7 still ends the message, so that the device leaves its
  // system exclusive state.
  if (!ended) putByte(SYSEX_END);
  return slot;
}

NoteList trackNoteList(int layer, int track) {
  EngineState& s = engineState();
  switch (layer) {
    case 1:
      return {reinterpret_cast<std::uint8_t*>(&s.notesWriteParallel[track]), s.notesStartParallel[track]};
    case 2:
      return {reinterpret_cast<std::uint8_t*>(&s.notesWriteTake[track]), s.notesStartTake[track]};
    default:
      return {reinterpret_cast<std::uint8_t*>(&s.notesWriteMain[track]), s.notesStartMain[track]};
  }
}

NoteList thruNoteList() {
  EngineState& s = engineState();
  return {reinterpret_cast<std::uint8_t*>(&s.thruNotesWrite), s.thruNotesStart};
}

void addSoundingNote(const NoteList& list, int port, std::uint8_t status, std::uint8_t note, std::uint8_t velocity,
                     bool sent) {
  if (list.start == 0) return;
  const FarPtr end = loadFar(list.endField);
  const int count = static_cast<int>(end - list.start) / 2;
  const std::uint8_t offStatus = static_cast<std::uint8_t>(status & 0xEF);
  std::uint8_t* first = farToHost(list.start);
  const bool noteOn = (status & 0xF0) == 0x90 && velocity != 0;
  // What the device refused changed nothing there: a note-on is not listed, and a note-off
  // leaves its note listed, so that the next flush (a stop, a jump) ends it.
  if (!sent) return;
  if (noteOn) {
    const int at = std::min(count, NOTE_LIST_MAX_ENTRIES - 1);
    if (count >= NOTE_LIST_MAX_ENTRIES && (first[2 * at] != offStatus || first[2 * at + 1] != note)) {
      // A full list gives its last place to the new note: the note that held it ends now, or
      // no jump or stop would ever release it.
      const int port = *portByteOf(list);
      if (list.start == thruNoteList().start) sendPlain(port, first[2 * at], first[2 * at + 1], 64);
      else sendEcho(port, first[2 * at], first[2 * at + 1], 64);
    }
    first[2 * at] = offStatus;
    first[2 * at + 1] = note;
    first[2 * at + 2] = 0;
    *portByteOf(list) = static_cast<std::uint8_t>(validPort(port));
    storeFar(list.endField, list.start + static_cast<FarPtr>(2 * (at + 1)));
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (first[2 * i] != offStatus || first[2 * i + 1] != note) continue;
    first[2 * i] = first[2 * (count - 1)];
    first[2 * i + 1] = first[2 * (count - 1) + 1];
    first[2 * (count - 1)] = 0;
    storeFar(list.endField, list.start + static_cast<FarPtr>(2 * (count - 1)));
    return;
  }
}

namespace {

// Sends a note-off (velocity 64) for every entry of the list on its port, through sendEcho or
// sendPlain; the entries whose note-off the device refused stay, in their order, for the next
// flush. True when the list is empty.
template <class Send>
bool flushList(const NoteList& list, Send send) {
  if (list.start == 0) return true;
  const int count = soundingNoteCount(list);
  std::uint8_t* first = farToHost(list.start);
  const int port = validPort(*portByteOf(list));
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t status = first[2 * i];
    const std::uint8_t note = first[2 * i + 1];
    if (send(port, status, note, std::uint8_t{64})) continue;
    first[2 * kept] = status;
    first[2 * kept + 1] = note;
    ++kept;
  }
  first[2 * kept] = 0;
  storeFar(list.endField, list.start + static_cast<FarPtr>(2 * kept));
  return kept == 0;
}

}  // namespace

bool flushNotes(const NoteList& list) { return flushList(list, sendEcho); }

int soundingNoteCount(const NoteList& list) {
  if (list.start == 0) return 0;
  const int count = static_cast<int>(loadFar(list.endField) - list.start) / 2;
  return std::clamp(count, 0, NOTE_LIST_MAX_ENTRIES);
}

void noteSustain(int port, int channel, std::uint8_t value) {
  sustainDown[validPort(port)][channel & 0x0F] = value >= 64 ? 1 : 0;
}

bool sustainHeld(int port, int channel) { return sustainDown[validPort(port)][channel & 0x0F] != 0; }

bool releaseSustain(int port, int channel) {
  if (channel < 0 || channel >= 16) return true;
  port = validPort(port);
  if (!sustainDown[port][channel]) return true;
  // A pedal the device did not take stays down, for the next release.
  if (!sendEcho(port, static_cast<std::uint8_t>(CONTROLLER | channel), SUSTAIN_PEDAL, 0)) return false;
  sustainDown[port][channel] = 0;
  EngineState& s = engineState();
  sharedStore(&s.lastStatusA, std::uint8_t{0});
  sharedStore(&s.lastStatusB, std::uint8_t{0});
  return true;
}

void noteTrackSustain(int layer, int track, int port, int channel, std::uint8_t value) {
  noteSustain(port, channel, value);
  if (layer < 0 || layer > 2 || track < 0 || track >= 24) return;
  const std::uint32_t bit = 1u << (validPort(port) * 16 + (channel & 0x0F));
  if (value >= 64) trackPedals[layer][track] |= bit;
  else trackPedals[layer][track] &= ~bit;
}

void releaseTrackSustain(int layer, int track, int port, int channel) {
  releaseSustain(port, channel);
  if (layer < 0 || layer > 2 || track < 0 || track >= 24) return;
  const std::uint32_t pedals = trackPedals[layer][track];
  trackPedals[layer][track] = 0;
  // A pedal left down (its release refused) is still released by the next releaseAllSustain.
  for (int bit = 0; bit < 32; ++bit)
    if (pedals & (1u << bit)) releaseSustain(bit / 16, bit % 16);
}

bool releaseAllSustain() {
  bool all = true;
  for (int port = PORT_A; port <= PORT_B; ++port)
    for (int ch = 0; ch < 16; ++ch) all = releaseSustain(port, ch) && all;
  return all;
}

namespace {

// Serves a request field: runs `work` when it is set, then clears it (released, so that the
// program sees everything the work did once it reads 0).
template <class Work>
void serve(std::uint8_t* field, Work work) {
  if (sharedLoad(field, std::memory_order_acquire) == 0) return;
  work();
  sharedStore(field, std::uint8_t{0}, std::memory_order_release);
}

// The same for the releases: `work` returns whether everything went out, and the request stays
// set until it did, so that a device whose queue was full is asked again at the next pass.
template <class Work>
void serveUntilDone(std::uint8_t* field, Work work) {
  if (sharedLoad(field, std::memory_order_acquire) == 0) return;
  if (work()) sharedStore(field, std::uint8_t{0}, std::memory_order_release);
}

bool flushLayer(int layer) {
  bool all = true;
  for (int t = 0; t < 24; ++t) all = flushNotes(trackNoteList(layer, t)) && all;
  return all;
}

void everyChannelBothPorts(std::uint8_t kind, std::uint8_t data1, std::uint8_t data2) {
  for (int port = PORT_A; port <= PORT_B; ++port)
    for (int ch = 0; ch < 16; ++ch) sendPlain(port, static_cast<std::uint8_t>(kind | ch), data1, data2);
}

// The mixer's pending values of one port; through the input ring only while recording, so that
// they are recorded and heard through MIDI thru.
void flushMixerPort(int port) {
  EngineState& s = engineState();
  MixerPort& mixer = s.mixer[port];
  const bool recording = sharedLoad(&s.recording) != 0;
  auto out = [&](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (recording) {
      queueOwnMessage(status, data1, data2);
    } else {
      sendRaw(port, status, data1, data2);
    }
  };
  auto take = [&](int param, int ch, std::int16_t& value) {
    std::int16_t* pending = &mixer.param[param].mixPending[ch];
    value = sharedLoad(pending, std::memory_order_acquire);
    if (value == -1) return false;
    sharedStore(pending, std::int16_t{-1});
    return true;
  };
  for (int ch = 0; ch < 16; ++ch) {
    const auto control = static_cast<std::uint8_t>(CONTROLLER | ch);
    const auto program = static_cast<std::uint8_t>(PROGRAM | ch);
    std::int16_t v = 0;
    if (take(MIX_BANK, ch, v)) {
      out(control, s.ccBankMsb, static_cast<std::uint8_t>((v / 128) & 0x7F));
      out(control, s.ccBankLsb, static_cast<std::uint8_t>(v % 128));
      out(program, secondProgram(mixer, ch), 0);
    }
    if (take(MIX_PROGRAM, ch, v)) out(program, static_cast<std::uint8_t>(v & 0x7F), 0);
    if (take(MIX_VOLUME, ch, v)) out(control, s.ccVolume, static_cast<std::uint8_t>(v & 0x7F));
    if (take(MIX_PAN, ch, v)) out(control, s.ccPan, static_cast<std::uint8_t>(v & 0x7F));
    if (take(MIX_REVERB, ch, v)) out(control, s.ccReverb, static_cast<std::uint8_t>(v & 0x7F));
    if (take(MIX_CHORUS, ch, v)) out(control, s.ccChorus, static_cast<std::uint8_t>(v & 0x7F));
  }
}

}  // namespace

void outputHousekeeping() {
  EngineState& s = engineState();
  serveUntilDone(&s.reqAllNotesOff, [] {
    bool all = true;
    for (int layer = 0; layer < 3; ++layer) all = flushLayer(layer) && all;
    return releaseAllSustain() && all;
  });
  serveUntilDone(&s.reqTrackNotesOff, [&s] {
    const int layer = sharedLoad(&s.reqLayer);
    const int track = sharedLoad(&s.reqTrack);
    return layer > 2 || track >= 24 || flushNotes(trackNoteList(layer, track));
  });
  serveUntilDone(&s.reqThruNotesOff, [] { return flushList(thruNoteList(), sendPlain); });
  serve(&s.reqAllNotesOffCc, [] { everyChannelBothPorts(CONTROLLER, 123, 0); });
  serve(&s.reqResetControllers, [] {
    for (int ch = 0; ch < 16; ++ch) {
      for (int port = PORT_A; port <= PORT_B; ++port) {
        sendPlain(port, static_cast<std::uint8_t>(PITCH_WHEEL | ch), 0, 64);
        sendPlain(port, static_cast<std::uint8_t>(CONTROLLER | ch), 1, 0);
        sendPlain(port, static_cast<std::uint8_t>(0xD0 | ch), 0, 0);
        sendPlain(port, static_cast<std::uint8_t>(CONTROLLER | ch), SUSTAIN_PEDAL, 0);
        sendPlain(port, static_cast<std::uint8_t>(CONTROLLER | ch), 123, 0);
      }
    }
  });
  serve(&s.reqVolumeMax, [] { everyChannelBothPorts(CONTROLLER, 7, 127); });
  const std::int16_t flushPort = sharedLoad(&s.mixerFlushPort, std::memory_order_acquire);
  if (flushPort == PORT_A || flushPort == PORT_B) flushMixerPort(flushPort);
  if (flushPort != -1) sharedStore(&s.mixerFlushPort, std::int16_t{-1}, std::memory_order_release);
}

void singleMessageService() {
  EngineState& s = engineState();
  const std::uint32_t now = static_cast<std::uint32_t>(s.engineClockMs);
  if (sharedLoad(&s.reqSendOne, std::memory_order_acquire) != 0) {
    if (audition.pending) {
      sendPlain(audition.port, audition.status, audition.note, 0);
      audition.pending = false;
    }
    const std::uint8_t status = sharedLoad(&s.oneStatus);
    const std::uint8_t data1 = sharedLoad(&s.oneData1);
    const std::uint8_t port = static_cast<std::uint8_t>(validPort(sharedLoad(&s.onePort)));
    sendPlain(port, status, data1, sharedLoad(&s.oneData2));
    if (status >= 0x80 && status < 0xA0) audition = {true, status, data1, port, now + AUDITION_NOTE_MS};
    sharedStore(&s.reqSendOne, std::uint8_t{0}, std::memory_order_release);
  } else if (audition.pending && static_cast<std::int32_t>(now - audition.dueMs) >= 0) {
    sendPlain(audition.port, audition.status, audition.note, 0);
    audition.pending = false;
  }
}

void sendChase() {
  EngineState& s = engineState();
  // Sending order within a channel; the table stores the records in another order.
  struct Item {
    int record;
    int controller;  // -1: program (two bytes), -2: pitch wheel
  };
  static constexpr Item ORDER[] = {
      {CHASE_BANK_MSB, 0},   {CHASE_BANK_LSB, 32}, {CHASE_PROGRAM, -1},   {CHASE_VOLUME, 7},       {CHASE_REVERB, 91},
      {CHASE_PAN, 10},       {CHASE_EXPRESSION, 11}, {CHASE_CHORUS, 93}, {CHASE_PITCH_WHEEL, -2},
  };
  for (int ch = 0; ch < 16; ++ch) {
    for (int port = PORT_A; port <= PORT_B; ++port) {
      for (const Item& item : ORDER) {
        const ChaseRecord& r = s.chase[port][ch][item.record];
        if (r.position == -1) continue;
        const std::uint8_t value = r.value & 0x7F;
        if (item.controller == -1) sendPlain(port, r.status, value, 0);
        else if (item.controller == -2) sendPlain(port, r.status, 64, value);
        else sendPlain(port, r.status, static_cast<std::uint8_t>(item.controller), value);
      }
    }
  }
}

void resetOutputState() {
  for (auto& port : sustainDown)
    for (std::uint8_t& down : port) down = 0;
  for (auto& layer : trackPedals)
    for (std::uint32_t& pedals : layer) pedals = 0;
  audition = {};
}
