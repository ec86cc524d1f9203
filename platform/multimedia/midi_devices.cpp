// Open MIDI devices: the handle table, header bookkeeping and the calls that reach the ports.
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/device_list.h"
#include "platform/multimedia/header_flags.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr int SLOT_COUNT = 16;
// Handles are generation * SLOT_COUNT + slot + 1: a stale handle of a closed device never
// reaches the device opened after it in the same slot, and every handle fits an int16.
constexpr int GENERATIONS = 0x7FFF / SLOT_COUNT - 1;

// `none` marks a slot as free; the handle alone does not, as it is already 0 while a close is
// still under way.
enum class SlotKind { none, output, input };

struct HandleSlot {
  // The open handle, 0 while closed. Published last at open, withdrawn first at close.
  std::atomic<int> handle{0};
  // Senders inside sendShortMessage / sendLongMessage; close waits for them to leave.
  std::atomic<int> senders{0};
  // Survives closing, so that the next open in this slot gets another handle.
  int generation = 0;
  SlotKind kind = SlotKind::none;
  DeviceSource* source = nullptr;
  std::unique_ptr<OutputPort> output;
  std::unique_ptr<InputPort> input;
  // Belongs to the slot, not to the port, and is attached anew at each input open.
  MidiInputAssembler assembler;
};

HandleSlot slots[SLOT_COUNT];
// Program-thread calls one at a time. Recursive: callbacks run from close and reset may queue
// buffers again.
std::recursive_mutex tableLock;

// Call with tableLock held, and use the result only under it: a close would otherwise free the
// slot in between. Handles of 0 and below are refused first because the remainder of a negative
// number would give a negative index. An output handle passed to an input call fails on the kind.
HandleSlot* slotOf(MidiHandle handle, SlotKind kind) {
  if (handle <= 0) return nullptr;
  HandleSlot& slot = slots[(handle - 1) % SLOT_COUNT];
  if (slot.handle.load() != handle || slot.kind != kind) return nullptr;
  return &slot;
}

// Alignment is checked because the flags are accessed through atomic_ref, which needs a properly
// aligned object.
bool usableHeader(const MidiHeader* header) {
  return header != nullptr && reinterpret_cast<std::uintptr_t>(header) % alignof(MidiHeader) == 0 &&
         header->data != nullptr && header->bufferLength > 0;
}

// `reserved` holds the handle the header was prepared on, so one prepared for another device, or
// for an earlier opening of the same one, does not count.
bool preparedOn(const MidiHeader& header, MidiHandle handle) {
  return (loadHeaderFlags(header) & MIDI_HEADER_PREPARED) != 0 &&
         header.reserved == static_cast<std::uint32_t>(handle);
}

// Also sets `index`, which nextHandle needs; it is SLOT_COUNT when all slots are taken.
HandleSlot* freeSlot(int& index) {
  for (index = 0; index < SLOT_COUNT; ++index) {
    if (slots[index].kind == SlotKind::none) return &slots[index];
  }
  return nullptr;
}

// The first open in slot 3 gives 1 * 16 + 3 + 1 = 20, and (20 - 1) % 16 leads back to 3. The
// highest handle is 2045 * 16 + 15 + 1 = 32736. The generation wraps after 2046 steps, and only
// then does a slot repeat a handle.
MidiHandle nextHandle(HandleSlot& slot, int index) {
  slot.generation = (slot.generation + 1) % GENERATIONS;
  return static_cast<MidiHandle>(slot.generation * SLOT_COUNT + index + 1);
}

// Withdraws the handle and waits until no sender is inside a call on it.
void withdraw(HandleSlot& slot) {
  slot.handle.store(0);
  while (slot.senders.load() != 0) std::this_thread::yield();
}

int prepareHeader(MidiHandle handle, MidiHeader* header, SlotKind kind) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, kind);
  if (slot == nullptr) return MM_BAD_HANDLE;
  if (!usableHeader(header)) return MM_BAD_PARAM;
  if ((loadHeaderFlags(*header) & MIDI_HEADER_QUEUED) != 0) return MM_STILL_QUEUED;
  if (!slot->source->acceptHeader(*header)) return MM_PREPARE_FAILED;
  // Written before the PREPARED flag, whose release order lets a sending thread that sees the flag
  // see the handle too.
  header->reserved = static_cast<std::uint32_t>(handle);
  header->bytesRecorded = 0;
  changeHeaderFlags(*header, MIDI_HEADER_PREPARED, MIDI_HEADER_DONE);
  return MM_OK;
}

int unprepareHeader(MidiHandle handle, MidiHeader* header, SlotKind kind) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  if (slotOf(handle, kind) == nullptr) return MM_BAD_HANDLE;
  if (header == nullptr) return MM_BAD_PARAM;
  // A header that was never prepared, or is prepared on another handle, is left untouched and
  // still reported as success.
  if (!preparedOn(*header, handle)) return MM_OK;
  if ((loadHeaderFlags(*header) & MIDI_HEADER_QUEUED) != 0) return MM_STILL_QUEUED;
  changeHeaderFlags(*header, 0, MIDI_HEADER_PREPARED);
  header->reserved = 0;
  return MM_OK;
}

// Runs `send` on the output port of `handle` while keeping close from tearing the port down.
template <typename Send>
int withOutput(MidiHandle handle, Send send) {
  if (handle <= 0) return MM_BAD_HANDLE;
  HandleSlot& slot = slots[(handle - 1) % SLOT_COUNT];
  // The count goes up before the handle is read, while withdraw clears the handle before it reads
  // the count. So either this call finds the handle gone, or close sees the sender and waits;
  // checking the handle first would let the port vanish between check and use. No table lock is
  // taken, so a send does not wait for a slow open.
  slot.senders.fetch_add(1);
  int result = MM_BAD_HANDLE;
  if (slot.handle.load() == handle && slot.kind == SlotKind::output) result = send(*slot.output);
  slot.senders.fetch_sub(1);
  return result;
}

}  // namespace

void OutputLink::complete(MidiHeader* header) const {
  // The flags change before the callback runs, so the callback already finds the header done and
  // may send or unprepare it again.
  changeHeaderFlags(*header, MIDI_HEADER_DONE, MIDI_HEADER_QUEUED);
  callback(handle, MIDI_OUTPUT_DONE, instance, reinterpret_cast<std::uintptr_t>(header), 0);
}

std::uint32_t midiHeaderFlags(const MidiHeader& header) { return loadHeaderFlags(header); }

bool anyMidiHandleOpen() {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  for (const HandleSlot& slot : slots) {
    if (slot.kind != SlotKind::none) return true;
  }
  return false;
}

int openMidiOutput(MidiHandle* handle, int device, MultimediaCallback callback, std::uintptr_t instance) {
  if (handle == nullptr) return MM_BAD_PARAM;
  *handle = 0;
  if (callback == nullptr) return MM_BAD_PARAM;
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  DeviceEntry entry;
  if (!outputEntry(device, entry)) return MM_BAD_DEVICE;
  int index;
  HandleSlot* slot = freeSlot(index);
  if (slot == nullptr) return MM_NO_HANDLE;
  // The number is needed before the port exists, since the link carries it to the callback. A
  // failed open therefore uses up a generation, but the slot stays free because its kind is still
  // `none`.
  const MidiHandle opened = nextHandle(*slot, index);
  const OutputLink link{static_cast<std::uint32_t>(opened), callback, instance};
  std::unique_ptr<OutputPort> port = entry.source->openOutput(entry, link);
  if (!port) return MM_OPEN_FAILED;
  slot->output = std::move(port);
  slot->source = entry.source;
  slot->kind = SlotKind::output;
  // Published after port and kind: a sender on another thread that matches the handle then finds
  // both in place.
  slot->handle.store(opened);
  *handle = opened;
  return MM_OK;
}

int closeMidiOutput(MidiHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::output);
  if (slot == nullptr) return MM_BAD_HANDLE;
  // From here new sends get MM_BAD_HANDLE and those under way have left, so the port can be
  // destroyed. This must not be reached from inside a send on the same handle, because the wait
  // counts that send too. The kind is cleared last, which keeps the slot from being reused while
  // the port shuts down.
  withdraw(*slot);
  slot->output.reset();
  slot->kind = SlotKind::none;
  slot->source = nullptr;
  return MM_OK;
}

int prepareOutputHeader(MidiHandle handle, MidiHeader* header) {
  return prepareHeader(handle, header, SlotKind::output);
}

int unprepareOutputHeader(MidiHandle handle, MidiHeader* header) {
  return unprepareHeader(handle, header, SlotKind::output);
}

int sendShortMessage(MidiHandle handle, std::uint32_t message) {
  return withOutput(handle, [message](OutputPort& port) {
    // Tested after the handle, so a bad handle is reported ahead of a bad message. A low byte of
    // 0x3C or 0xF0 begins no short message and is refused before it reaches the port.
    if (shortMessageLength(static_cast<std::uint8_t>(message)) == 0) return static_cast<int>(MM_BAD_PARAM);
    return port.sendShort(message);
  });
}

int sendShortMessageAt(MidiHandle handle, std::uint32_t message, MidiTime due) {
  return withOutput(handle, [message, due](OutputPort& port) {
    if (shortMessageLength(static_cast<std::uint8_t>(message)) == 0) return static_cast<int>(MM_BAD_PARAM);
    return port.sendShortAt(message, due);
  });
}

int sendShortMessageAfter(MidiHandle handle, std::uint32_t message) {
  return withOutput(handle, [message](OutputPort& port) {
    if (shortMessageLength(static_cast<std::uint8_t>(message)) == 0) return static_cast<int>(MM_BAD_PARAM);
    return port.sendShortAfter(message);
  });
}

namespace {

// Shared checks of the three long sends, which differ only in the port call they pass in. Each
// refusal comes before the flags are touched, so a refused header keeps its state.
template <typename Send>
int sendLongChecked(MidiHandle handle, MidiHeader* header, Send send) {
  return withOutput(handle, [handle, header, send](OutputPort& port) {
    if (!usableHeader(header)) return static_cast<int>(MM_BAD_PARAM);
    if (!preparedOn(*header, handle)) return static_cast<int>(MM_NOT_PREPARED);
    if ((loadHeaderFlags(*header) & MIDI_HEADER_QUEUED) != 0) return static_cast<int>(MM_STILL_QUEUED);
    if (header->bufferLength > MIDI_LONG_MESSAGE_MAX) return static_cast<int>(MM_TOO_LONG);
    // Marked as queued before the port gets it, because a port may complete the header before its
    // call returns. Setting the flag afterwards would leave a finished header looking queued.
    changeHeaderFlags(*header, MIDI_HEADER_QUEUED, MIDI_HEADER_DONE);
    return send(port);
  });
}

}  // namespace

int sendLongMessage(MidiHandle handle, MidiHeader* header) {
  return sendLongChecked(handle, header, [header](OutputPort& port) { return port.sendLong(header); });
}

int sendLongMessageAt(MidiHandle handle, MidiHeader* header, MidiTime due) {
  return sendLongChecked(handle, header, [header, due](OutputPort& port) { return port.sendLongAt(header, due); });
}

int sendLongMessageAfter(MidiHandle handle, MidiHeader* header) {
  return sendLongChecked(handle, header, [header](OutputPort& port) { return port.sendLongAfter(header); });
}

int midiOutputTiming(MidiHandle handle, MidiOutputTiming* timing) {
  if (timing == nullptr) return MM_BAD_PARAM;
  // `timing` is written only when the handle is an open output; otherwise it keeps its old
  // contents.
  return withOutput(handle, [timing](OutputPort& port) {
    *timing = port.timing();
    return static_cast<int>(MM_OK);
  });
}

// Holds the table lock throughout, so opening and closing wait until the last output is ready,
// while sends go on.
void awaitOutputsReady() {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  for (HandleSlot& slot : slots) {
    if (slot.kind == SlotKind::output) slot.output->awaitReady();
  }
}

int openMidiInput(MidiHandle* handle, int device, MultimediaCallback callback, std::uintptr_t instance) {
  if (handle == nullptr) return MM_BAD_PARAM;
  *handle = 0;
  if (callback == nullptr) return MM_BAD_PARAM;
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  DeviceEntry entry;
  if (!inputEntry(device, entry)) return MM_BAD_DEVICE;
  int index;
  HandleSlot* slot = freeSlot(index);
  if (slot == nullptr) return MM_NO_HANDLE;
  const MidiHandle opened = nextHandle(*slot, index);
  // The assembler knows its handle and callback before the port is opened on it, so input arriving
  // during the open already has a destination.
  slot->assembler.attach(static_cast<std::uint32_t>(opened), callback, instance);
  std::unique_ptr<InputPort> port = entry.source->openInput(entry, slot->assembler);
  if (!port) return MM_OPEN_FAILED;
  slot->input = std::move(port);
  slot->source = entry.source;
  slot->kind = SlotKind::input;
  slot->handle.store(opened);
  *handle = opened;
  return MM_OK;
}

int closeMidiInput(MidiHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::input);
  if (slot == nullptr) return MM_BAD_HANDLE;
  // Comes before the handle is withdrawn, so calls on this handle from callbacks run by the reset
  // still find the slot instead of failing with MM_BAD_HANDLE.
  slot->assembler.reset();
  withdraw(*slot);
  slot->input.reset();
  slot->kind = SlotKind::none;
  slot->source = nullptr;
  return MM_OK;
}

int prepareInputHeader(MidiHandle handle, MidiHeader* header) {
  return prepareHeader(handle, header, SlotKind::input);
}

int unprepareInputHeader(MidiHandle handle, MidiHeader* header) {
  return unprepareHeader(handle, header, SlotKind::input);
}

// Makes the same header checks as a long send, but sets no length limit and does not mark the
// header itself; the assembler takes over from there.
int addInputBuffer(MidiHandle handle, MidiHeader* header) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::input);
  if (slot == nullptr) return MM_BAD_HANDLE;
  if (!usableHeader(header)) return MM_BAD_PARAM;
  if (!preparedOn(*header, handle)) return MM_NOT_PREPARED;
  if ((loadHeaderFlags(*header) & MIDI_HEADER_QUEUED) != 0) return MM_STILL_QUEUED;
  return slot->assembler.addBuffer(header);
}

int startMidiInput(MidiHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::input);
  if (slot == nullptr) return MM_BAD_HANDLE;
  slot->assembler.start();
  return MM_OK;
}

int stopMidiInput(MidiHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::input);
  if (slot == nullptr) return MM_BAD_HANDLE;
  slot->assembler.stop();
  return MM_OK;
}

// Resets the assembler as closing does, but the handle stays valid and the port open.
int resetMidiInput(MidiHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(tableLock);
  HandleSlot* slot = slotOf(handle, SlotKind::input);
  if (slot == nullptr) return MM_BAD_HANDLE;
  slot->assembler.reset();
  return MM_OK;
}
