// The loopback backend: recording outputs, fed inputs and a manual clock.
#include "platform/multimedia/loopback_backend.h"

#include <atomic>
#include <string>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

// Keeps one process-wide state that the device source, its ports and the free functions below all
// share. An output port turns each send into a record stamped with the current clock value, and
// loopbackSent() later filters those records by device. Input runs the other way: opening a port
// registers its assembler in the state, and the feed functions look it up there and hand it bytes
// with the clock's time. Setup and failure switches are read at the moment of each call, so set
// them before the call they should affect.
constexpr int MAX_DEVICES = 16;
// Room for far more than a test sends; beyond it a send reports MM_QUEUE_FULL.
constexpr std::size_t RECORD_CAPACITY = 1 << 16;
constexpr std::size_t RECORD_BYTES = 1 << 20;

// One send, short or long. A long message keeps its bytes in Loopback::bytes and only its start
// and length here: after messages of 6 and 4 bytes, the records hold starts 0 and 6.
struct Record {
  int device;
  std::uint32_t timeMs;
  std::uint32_t shortMessage;
  std::uint32_t longStart;
  std::uint32_t longLength;
  LoopbackTiming timing;
  // Stays 0 unless the message was sent with a due time; timeMs is when it was sent, not when it
  // is due.
  MidiTime due;
};

// Device -1 is the mapper, so per-device tables are shifted by one: the mapper uses slot 0 and
// device 15 the last slot, 16.
struct Loopback {
  LoopbackSetup setup;
  bool failOpen[2][MAX_DEVICES + 1] = {};  // [output][device + 1]
  bool failPrepare = false;
  bool queueFull = false;
  Record records[RECORD_CAPACITY];
  std::size_t recordCount = 0;
  std::uint8_t bytes[RECORD_BYTES];
  std::size_t byteCount = 0;
  // Not owned. A slot is non-null exactly while a LoopbackInput for that device exists.
  MidiInputAssembler* openInputs[MAX_DEVICES + 1] = {};  // [device + 1]
};

Loopback& loopback() {
  static Loopback* state = new Loopback;  // large; lives as long as the process
  return *state;
}

std::atomic<std::uint32_t> clockMs{0};

class LoopbackOutput final : public OutputPort {
 public:
  LoopbackOutput(int device, const OutputLink& link) : device_(device), link_(link) {}

  int sendShort(std::uint32_t message) override { return recordShort(message, LoopbackTiming::atOnce, 0); }
  int sendShortAfter(std::uint32_t message) override {
    return recordShort(message, LoopbackTiming::behindStamped, 0);
  }
  int sendShortAt(std::uint32_t message, MidiTime due) override {
    return recordShort(message, LoopbackTiming::stamped, due);
  }
  int sendLong(MidiHeader* header) override { return recordLong(header, LoopbackTiming::atOnce, 0); }
  int sendLongAfter(MidiHeader* header) override { return recordLong(header, LoopbackTiming::behindStamped, 0); }
  int sendLongAt(MidiHeader* header, MidiTime due) override { return recordLong(header, LoopbackTiming::stamped, due); }

 private:
  int recordShort(std::uint32_t message, LoopbackTiming timing, MidiTime due) {
    Loopback& state = loopback();
    if (state.queueFull || state.recordCount == RECORD_CAPACITY) return MM_QUEUE_FULL;
    state.records[state.recordCount++] = Record{device_, clockMs.load(), message, 0, 0, timing, due};
    return MM_OK;
  }

  int recordLong(MidiHeader* header, LoopbackTiming timing, MidiTime due) {
    Loopback& state = loopback();
    int result = MM_QUEUE_FULL;
    // A message is recorded whole or not at all. With 1048570 bytes used, 6 more still fit and 7
    // are refused.
    if (!state.queueFull && state.recordCount < RECORD_CAPACITY && state.byteCount + header->bufferLength <= RECORD_BYTES) {
      const auto start = static_cast<std::uint32_t>(state.byteCount);
      for (std::uint32_t i = 0; i < header->bufferLength; ++i) state.bytes[state.byteCount++] = header->data[i];
      state.records[state.recordCount++] =
          Record{device_, clockMs.load(), 0, start, header->bufferLength, timing, due};
      result = MM_OK;
    }
    // The header is completed on refusal too, so the sender gets it back whatever the result. This
    // must come after the copy above, which still reads its data.
    link_.complete(header);
    return result;
  }

  int device_;
  OutputLink link_;
};

class LoopbackInput final : public InputPort {
 public:
  LoopbackInput(int device, MidiInputAssembler& assembler) : device_(device) {
    loopback().openInputs[device_ + 1] = &assembler;
  }
  // Frees the slot, so the device can be opened again and feeding it returns false until then.
  ~LoopbackInput() override { loopback().openInputs[device_ + 1] = nullptr; }

 private:
  int device_;
};

class LoopbackSource final : public DeviceSource {
 public:
  void listOutputs(std::vector<DeviceEntry>& list) override {
    const LoopbackSetup& setup = loopback().setup;
    for (int i = 0; i < setup.outputs && i < MAX_DEVICES; ++i) {
      // Names count from 1 but keys from 0: "Loopback Out 1" has key "0", which openOutput()
      // parses back to device 0.
      list.push_back({"Loopback Out " + std::to_string(i + 1), this, std::to_string(i)});
    }
  }
  void listInputs(std::vector<DeviceEntry>& list) override {
    const LoopbackSetup& setup = loopback().setup;
    for (int i = 0; i < setup.inputs && i < MAX_DEVICES; ++i) {
      list.push_back({"Loopback In " + std::to_string(i + 1), this, std::to_string(i)});
    }
  }
  bool outputMapper(DeviceEntry& entry) override {
    if (!loopback().setup.outputMapper) return false;
    // Key "-1" parses to device -1, so the mapper opens and records like any other device.
    entry = {"Loopback Mapper", this, "-1"};
    return true;
  }
  bool inputMapper(DeviceEntry& entry) override {
    if (!loopback().setup.inputMapper) return false;
    entry = {"Loopback Mapper", this, "-1"};
    return true;
  }
  std::unique_ptr<OutputPort> openOutput(const DeviceEntry& entry, const OutputLink& link) override {
    const int device = std::stoi(entry.key);
    if (loopback().failOpen[1][device + 1]) return nullptr;
    return std::make_unique<LoopbackOutput>(device, link);
  }
  std::unique_ptr<InputPort> openInput(const DeviceEntry& entry, MidiInputAssembler& assembler) override {
    const int device = std::stoi(entry.key);
    // An input can be open only once at a time, as there is one assembler slot per device; outputs
    // have no such limit.
    if (loopback().failOpen[0][device + 1] || loopback().openInputs[device + 1] != nullptr) return nullptr;
    return std::make_unique<LoopbackInput>(device, assembler);
  }
  bool acceptHeader(const MidiHeader&) override { return !loopback().failPrepare; }
};

}  // namespace

DeviceSource& loopbackSource() {
  static LoopbackSource source;
  return source;
}

// Zeroing the counts is enough to forget the records, as reads stop there. Open inputs stay
// registered.
void resetLoopback() {
  Loopback& state = loopback();
  state.setup = LoopbackSetup{};
  for (auto& direction : state.failOpen) {
    for (bool& fail : direction) fail = false;
  }
  state.failPrepare = false;
  state.queueFull = false;
  state.recordCount = 0;
  state.byteCount = 0;
  clockMs.store(0);
}

void setLoopbackSetup(const LoopbackSetup& setup) { loopback().setup = setup; }

void setLoopbackOpenFailure(bool output, int device, bool fail) {
  // Other device numbers are ignored, which keeps the index within 0 to 16.
  if (device >= -1 && device < MAX_DEVICES) loopback().failOpen[output ? 1 : 0][device + 1] = fail;
}

void setLoopbackPrepareFailure(bool fail) { loopback().failPrepare = fail; }

void setLoopbackQueueFull(bool full) { loopback().queueFull = full; }

std::uint32_t loopbackClock() { return clockMs.load(std::memory_order_relaxed); }
void setLoopbackClock(std::uint32_t ms) { clockMs.store(ms); }

std::vector<LoopbackMessage> loopbackSent(int device) {
  const Loopback& state = loopback();
  std::vector<LoopbackMessage> sent;
  for (std::size_t i = 0; i < state.recordCount; ++i) {
    const Record& record = state.records[i];
    if (record.device != device) continue;
    // A short message has length 0, so its byte vector comes out empty.
    sent.push_back({record.timeMs, record.shortMessage,
                    std::vector<std::uint8_t>(state.bytes + record.longStart,
                                              state.bytes + record.longStart + record.longLength),
                    record.timing, record.due});
  }
  return sent;
}

// Both counts go back together, since records point into the byte store by offset.
void clearLoopbackSent() {
  loopback().recordCount = 0;
  loopback().byteCount = 0;
}

bool feedLoopbackBytes(int device, const std::uint8_t* bytes, std::size_t count) {
  if (device < -1 || device >= MAX_DEVICES) return false;
  MidiInputAssembler* assembler = loopback().openInputs[device + 1];
  // False tells the caller that no input is open on the device and nothing was delivered.
  if (assembler == nullptr) return false;
  assembler->feed(bytes, count, clockMs.load());
  return true;
}

bool feedLoopbackShort(int device, std::uint32_t message) {
  std::uint8_t bytes[3];
  // The unpacked length decides how many of the three bytes are fed.
  const int length = unpackShortMessage(message, bytes);
  return feedLoopbackBytes(device, bytes, static_cast<std::size_t>(length));
}
