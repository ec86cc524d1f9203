// The ALSA sequencer, through RtMidi with the ALSA API named: every sequencer port of the machine.
//
// RtMidi's sends may allocate and talk to the kernel, so an open output hands its messages to a
// sender thread of its own through a lock-free queue; input arrives on RtMidi's reader thread.
// Where the sequencer device is missing or closed to us, the backend lists nothing and says
// nothing (RtMidi would print before it throws, so it is not even asked).
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr const char* CLIENT_NAME = "Velmora";
constexpr const char* SEQUENCER_DEVICE = "/dev/snd/seq";
constexpr std::size_t OUTPUT_QUEUE_CAPACITY = 1024;

void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
void silentRtMidi(RtMidiError::Type, const std::string&, void*) {}

bool sequencerReachable() {
  silenceAlsaLibrary();
  return access(SEQUENCER_DEVICE, R_OK | W_OK) == 0;
}

// The index of the port named `name` now (ports come and go between listing and opening).
template <typename Midi>
bool findPort(Midi& midi, const std::string& name, unsigned& index) {
  const unsigned count = midi.getPortCount();
  for (index = 0; index < count; ++index) {
    if (midi.getPortName(index) == name) return true;
  }
  return false;
}

struct Outgoing {
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
};

class AlsaOutput final : public OutputPort {
 public:
  explicit AlsaOutput(const OutputLink& link) : link_(link) { sem_init(&wake_, 0, 0); }

  bool open(const std::string& name) {
    try {
      midi_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, CLIENT_NAME);
      midi_->setErrorCallback(silentRtMidi);
      unsigned index;
      if (!findPort(*midi_, name, index)) return false;
      midi_->openPort(index, "Velmora Out");
      sender_ = std::thread(&AlsaOutput::sendLoop, this);
      return true;
    } catch (const RtMidiError&) {
      return false;
    } catch (const std::system_error&) {
      return false;
    }
  }

  ~AlsaOutput() override {
    if (sender_.joinable()) {
      stopping_.store(true);
      sem_post(&wake_);
      sender_.join();
    }
    // Nothing sends any more: what is left is dropped, its long messages signalled done.
    Outgoing item;
    while (queue_.pop(item)) {
      if (item.header != nullptr) link_.complete(item.header);
    }
    sem_destroy(&wake_);
  }

  int sendShort(std::uint32_t message) override {
    if (!queue_.push(Outgoing{message, nullptr})) return MM_QUEUE_FULL;
    sem_post(&wake_);
    return MM_OK;
  }

  int sendLong(MidiHeader* header) override {
    if (!queue_.push(Outgoing{0, header})) {
      link_.complete(header);
      return MM_QUEUE_FULL;
    }
    sem_post(&wake_);
    return MM_OK;
  }

 private:
  void sendLoop() {
    while (!stopping_.load()) {
      while (sem_wait(&wake_) != 0) {
      }
      Outgoing item;
      while (!stopping_.load() && queue_.pop(item)) {
        try {
          if (item.header != nullptr) {
            midi_->sendMessage(item.header->data, item.header->bufferLength);
          } else {
            std::uint8_t bytes[3];
            midi_->sendMessage(bytes, static_cast<std::size_t>(unpackShortMessage(item.message, bytes)));
          }
        } catch (const RtMidiError&) {
          // The port went away; the message is lost like any sent to a vanished device.
        }
        if (item.header != nullptr) link_.complete(item.header);
      }
    }
  }

  OutputLink link_;
  std::unique_ptr<RtMidiOut> midi_;
  BoundedQueue<Outgoing, OUTPUT_QUEUE_CAPACITY> queue_;
  sem_t wake_;
  std::atomic<bool> stopping_{false};
  std::thread sender_;
};

class AlsaInput final : public InputPort {
 public:
  explicit AlsaInput(MidiInputAssembler& assembler) : assembler_(assembler) {}

  bool open(const std::string& name) {
    try {
      midi_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, CLIENT_NAME);
      midi_->setErrorCallback(silentRtMidi);
      unsigned index;
      if (!findPort(*midi_, name, index)) return false;
      midi_->ignoreTypes(false, false, false);  // system exclusive, clock and sensing all wanted
      midi_->setCallback(&AlsaInput::arrived, this);
      midi_->openPort(index, "Velmora In");
      return true;
    } catch (const RtMidiError&) {
      return false;
    }
  }

  ~AlsaInput() override {
    if (!midi_) return;
    try {
      midi_->closePort();  // ends RtMidi's reader thread: no callback after this
    } catch (const RtMidiError&) {
    }
  }

 private:
  static void arrived(double, std::vector<unsigned char>* message, void* self) {
    if (message == nullptr || message->empty()) return;
    static_cast<AlsaInput*>(self)->assembler_.feed(message->data(), message->size(), systemMilliseconds());
  }

  MidiInputAssembler& assembler_;
  std::unique_ptr<RtMidiIn> midi_;
};

class AlsaSource final : public DeviceSource {
 public:
  void listOutputs(std::vector<DeviceEntry>& list) override { listPorts<RtMidiOut>(list); }
  void listInputs(std::vector<DeviceEntry>& list) override { listPorts<RtMidiIn>(list); }

  std::unique_ptr<OutputPort> openOutput(const DeviceEntry& entry, const OutputLink& link) override {
    if (!sequencerReachable()) return nullptr;
    auto output = std::make_unique<AlsaOutput>(link);
    if (!output->open(entry.key)) return nullptr;
    return output;
  }

  std::unique_ptr<InputPort> openInput(const DeviceEntry& entry, MidiInputAssembler& assembler) override {
    if (!sequencerReachable()) return nullptr;
    auto input = std::make_unique<AlsaInput>(assembler);
    if (!input->open(entry.key)) return nullptr;
    return input;
  }

 private:
  template <typename Midi>
  void listPorts(std::vector<DeviceEntry>& list) {
    if (!sequencerReachable()) return;
    try {
      Midi midi(RtMidi::LINUX_ALSA, CLIENT_NAME);
      midi.setErrorCallback(silentRtMidi);
      const unsigned count = midi.getPortCount();
      for (unsigned i = 0; i < count; ++i) {
        const std::string name = midi.getPortName(i);
        // Our own ports (this program's, or another of its instances') are no devices to choose.
        if (name.empty() || name.rfind(std::string(CLIENT_NAME) + ":", 0) == 0) continue;
        list.push_back({"ALSA: " + name, this, name});
      }
    } catch (const RtMidiError&) {
    }
  }
};

}  // namespace

void silenceAlsaLibrary() {
  static const bool silenced = [] {
    snd_lib_error_set_handler(silentAlsa);
    return true;
  }();
  (void)silenced;
}

DeviceSource& alsaSource() {
  static AlsaSource source;
  return source;
}
