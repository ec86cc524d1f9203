/*
 * Parses a MIDI byte stream one byte at a time, keeping its state between calls, and reports
 * through one callback. feed passes bytes to take, which builds short messages in status_ and
 * data_ or sends system exclusive bytes through storeSysex into a buffer popped from queued_.
 * attach must come first, since it sets the callback, and bytes fed before start are discarded.
 */
#include "platform/multimedia/midi_input_assembler.h"

#include <thread>

#include "platform/multimedia/header_flags.h"
#include "platform/multimedia/midi_bytes.h"

void MidiInputAssembler::attach(std::uint32_t handle, MultimediaCallback callback, std::uintptr_t instance) {
  handle_ = handle;
  callback_ = callback;
  instance_ = instance;
  started_.store(false);
  MidiHeader* leftover;
  while (queued_.pop(leftover)) {
  }
  // Cleared first, so that abandon() does not write to a header of the previous owner.
  filling_ = nullptr;
  abandon();
}

int MidiInputAssembler::addBuffer(MidiHeader* header) {
  header->bytesRecorded = 0;
  // Flags change before the push: once queued, the feeding thread may fill the header and hand it
  // back at once.
  changeHeaderFlags(*header, MIDI_HEADER_QUEUED, MIDI_HEADER_DONE);
  if (!queued_.push(header)) {
    changeHeaderFlags(*header, 0, MIDI_HEADER_QUEUED);
    return MM_QUEUE_FULL;
  }
  return MM_OK;
}

void MidiInputAssembler::start() { started_.store(true); }

// Not for use inside a feed's callback: feeding_ stays set until that feed returns, so the wait
// would not end.
void MidiInputAssembler::stop() {
  started_.store(false);
  while (feeding_.load()) std::this_thread::yield();
  abandon();
}

void MidiInputAssembler::reset() {
  stop();
  const std::uint32_t now = systemMilliseconds();
  // The buffer being filled left the queue first, so it goes back first.
  if (filling_ != nullptr) {
    MidiHeader* header = filling_;
    filling_ = nullptr;
    header->bytesRecorded = 0;
    handBack(header, now);
  }
  MidiHeader* header;
  while (queued_.pop(header)) {
    header->bytesRecorded = 0;
    handBack(header, now);
  }
}

void MidiInputAssembler::abandon() {
  if (filling_ != nullptr) filling_->bytesRecorded = 0;
  status_ = 0;
  dataSeen_ = 0;
  dataNeeded_ = 0;
  inSysex_ = false;
  droppingSysex_ = false;
}

void MidiInputAssembler::feed(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeMs) {
  feeding_.store(true);
  if (started_.load()) {
    for (std::size_t i = 0; i < count; ++i) take(bytes[i], timeMs);
  }
  feeding_.store(false);
}

void MidiInputAssembler::take(std::uint8_t byte, std::uint32_t timeMs) {
  // Real-time bytes may come between any two bytes and disturb nothing.
  if (byte >= 0xF8) {
    if (shortMessageLength(byte) == 1) deliverShort(byte, timeMs);
    return;
  }
  if (inSysex_) {
    if (byte < 0x80 || byte == SYSEX_END) {
      storeSysex(byte, timeMs);
      if (byte == SYSEX_END) endSysex(timeMs);
      return;
    }
    // Any other status ends the message unfinished; the status itself is read below.
    endSysex(timeMs);
  }
  if (byte == SYSEX_START) {
    status_ = 0;
    inSysex_ = true;
    droppingSysex_ = false;
    storeSysex(byte, timeMs);
    return;
  }
  if (byte >= 0x80) {
    const int length = shortMessageLength(byte);
    // Ends running status even when the new status has no usable length; data bytes after it are
    // then skipped.
    status_ = 0;
    dataSeen_ = 0;
    if (length == 1) {
      deliverShort(byte, timeMs);
    } else if (length > 1) {
      status_ = byte;
      dataNeeded_ = length - 1;
    }
    return;
  }
  if (status_ == 0) return;  // a data byte without a status to belong to
  data_[dataSeen_++] = byte;
  if (dataSeen_ < dataNeeded_) return;
  // 90 3C 40 gives 0x403C90; a following 3E 40 reuses the status and gives 0x403E90.
  std::uint32_t message = status_ | static_cast<std::uint32_t>(data_[0]) << 8;
  if (dataNeeded_ == 2) message |= static_cast<std::uint32_t>(data_[1]) << 16;
  deliverShort(message, timeMs);
  dataSeen_ = 0;
  // Channel messages keep their status for running status; system common messages do not.
  if (status_ >= 0xF0) status_ = 0;
}

void MidiInputAssembler::storeSysex(std::uint8_t byte, std::uint32_t timeMs) {
  if (droppingSysex_) return;
  if (filling_ == nullptr && !queued_.pop(filling_)) {
    droppingSysex_ = true;
    return;
  }
  filling_->data[filling_->bytesRecorded++] = byte;
  if (filling_->bytesRecorded == filling_->bufferLength) {
    MidiHeader* full = filling_;
    // Let go before the callback, which may queue this same header again. With 4-byte buffers, F0
    // 01 02 03 04 F7 comes back as F0 01 02 03, then 04 F7.
    filling_ = nullptr;
    handBack(full, timeMs);
  }
}

void MidiInputAssembler::endSysex(std::uint32_t timeMs) {
  inSysex_ = false;
  droppingSysex_ = false;
  // Null here when the last byte exactly filled the buffer: storeSysex has already returned it.
  if (filling_ != nullptr && filling_->bytesRecorded > 0) {
    MidiHeader* done = filling_;
    filling_ = nullptr;
    handBack(done, timeMs);
  }
}

void MidiInputAssembler::deliverShort(std::uint32_t message, std::uint32_t timeMs) {
  callback_(handle_, MIDI_INPUT_DATA, instance_, message, timeMs);
}

void MidiInputAssembler::handBack(MidiHeader* header, std::uint32_t timeMs) {
  // Must precede the callback: done afterwards, it would clear the QUEUED flag of a header queued
  // again there.
  changeHeaderFlags(*header, MIDI_HEADER_DONE, MIDI_HEADER_QUEUED);
  callback_(handle_, MIDI_INPUT_LONG_DATA, instance_, reinterpret_cast<std::uintptr_t>(header), timeMs);
}
