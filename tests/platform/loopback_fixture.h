// The loopback backend chosen fresh for each test, a callback that records every call, and
// headers in engine arena memory (as the engine keeps them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory/global_memory.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"

struct CallbackCall {
  std::uint32_t handle;
  std::uint32_t message;
  std::uintptr_t instance;
  std::uintptr_t param1;
  std::uintptr_t param2;
  bool operator==(const CallbackCall&) const = default;
};

inline std::vector<CallbackCall> recordedCalls;
// For each recorded call, the bytes a returned input buffer held at that moment (else empty).
inline std::vector<std::vector<std::uint8_t>> returnedBytes;

// Copies the bytes during the call, because a test may queue the same buffer again and have it
// overwritten. Both lists grow by one entry per call, so index k means the same call in each.
inline void recordCall(std::uint32_t handle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t param2) {
  recordedCalls.push_back({handle, message, instance, param1, param2});
  std::vector<std::uint8_t> bytes;
  if (message == MIDI_INPUT_LONG_DATA) {
    const auto* header = reinterpret_cast<const MidiHeader*>(param1);
    bytes.assign(header->data, header->data + header->bytesRecorded);
  }
  returnedBytes.push_back(std::move(bytes));
}

inline void clearCalls() {
  recordedCalls.clear();
  returnedBytes.clear();
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setMultimediaBackend(MultimediaBackend::loopback));
    clearCalls();
  }
  void TearDown() override {
    // Devices close before the blocks are freed: closing an input hands its queued headers back
    // through recordCall, which still reads them.
    for (MidiHandle h : outputs_) closeMidiOutput(h);
    for (MidiHandle h : inputs_) closeMidiInput(h);
    for (std::uint16_t selector : blocks_) globalFree(selector);
    // The backend cannot be chosen while a device is open, so success here shows that the test
    // closed what it opened.
    EXPECT_TRUE(setMultimediaBackend(MultimediaBackend::loopback)) << "a device or timer was left open";
  }

  MidiHandle openOutput(int device, std::uintptr_t instance = 0) {
    MidiHandle h = 0;
    EXPECT_EQ(openMidiOutput(&h, device, recordCall, instance), MM_OK);
    // Remembered for TearDown; a failed open leaves 0, which there is nothing to close for.
    if (h != 0) outputs_.push_back(h);
    return h;
  }
  MidiHandle openInput(int device, std::uintptr_t instance = 0) {
    MidiHandle h = 0;
    EXPECT_EQ(openMidiInput(&h, device, recordCall, instance), MM_OK);
    if (h != 0) inputs_.push_back(h);
    return h;
  }
  // For a handle the test closed itself, so that TearDown does not close it a second time.
  void forget(MidiHandle h) {
    std::erase(outputs_, h);
    std::erase(inputs_, h);
  }

  // `count` headers with buffers of `bufferBytes`, in one arena block, user word = index.
  std::vector<MidiHeader*> arenaHeaders(int count, std::uint32_t bufferBytes) {
    // All headers come first, then all buffers, which keeps the headers evenly spaced whatever the
    // buffer size. With 3 headers and 16-byte buffers, buffer 2 starts 32 bytes after the last
    // header.
    const std::uint32_t headerBytes = sizeof(MidiHeader) * static_cast<std::uint32_t>(count);
    const std::uint16_t selector = globalAlloc(headerBytes + bufferBytes * static_cast<std::uint32_t>(count), true);
    EXPECT_NE(selector, 0);
    blocks_.push_back(selector);
    std::uint8_t* base = farToHost(globalLock(selector));
    std::vector<MidiHeader*> headers;
    for (int i = 0; i < count; ++i) {
      auto* h = reinterpret_cast<MidiHeader*>(base + sizeof(MidiHeader) * static_cast<std::size_t>(i));
      h->data = base + headerBytes + bufferBytes * static_cast<std::uint32_t>(i);
      h->bufferLength = bufferBytes;
      h->user = static_cast<std::uintptr_t>(i);
      headers.push_back(h);
    }
    return headers;
  }

 private:
  std::vector<MidiHandle> outputs_;
  std::vector<MidiHandle> inputs_;
  std::vector<std::uint16_t> blocks_;
};
