// The ALSA sequencer: every sequencer port of the machine, listed and read through RtMidi with the
// ALSA API named, written through libasound's sequencer interface directly.
//
// An output is a client port of our own, subscribed to the device, with a real-time queue:
// stamped messages are scheduled on the queue at their time plus one constant latency (the
// longest timer interval, one 2-ms engine step and a 2-ms margin), so the kernel delivers them
// then; messages sent at once go direct; those sent behind the stamped ones are scheduled no
// earlier than the last stamped one (events of one time keep their order). Writing to the
// sequencer talks to the kernel, so the sender hands its messages to a thread of the output's own
// through a lock-free queue. Input arrives on RtMidi's reader thread. Where the sequencer device is
// missing or closed to us, the backend lists nothing and says nothing (RtMidi would print before
// it throws, so it is not even asked).
#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/multimedia/alsa_schedule.h"
#include "platform/multimedia/backend.h"
#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/device_backends.h"
#include "platform/multimedia/layer_clock.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr const char* CLIENT_NAME = "Velmora";
constexpr const char* SEQUENCER_DEVICE = "/dev/snd/seq";
constexpr std::size_t OUTPUT_QUEUE_CAPACITY = 1024;

void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
void silentRtMidi(RtMidiError::Type, const std::string&, void*) {}

bool sequencerReachable() {
  silenceAlsaMessages();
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

constexpr std::uint32_t ENGINE_STEP_MS = 2;
constexpr std::uint32_t LATENCY_MARGIN_MS = 2;
constexpr std::size_t ENCODER_BYTES = 16;

enum class Timing : std::uint8_t { atOnce, behindStamped, stamped };

struct Outgoing {
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
  Timing timing;
  MidiTime due;
};

class AlsaOutput final : public OutputPort {
 public:
  explicit AlsaOutput(const OutputLink& link) : link_(link) { sem_init(&wake_, 0, 0); }

  bool open(const std::string& name) {
    int client, port;
    if (!parseSequencerAddress(name.c_str(), client, port)) return false;
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
      seq_ = nullptr;
      return false;
    }
    snd_seq_set_client_name(seq_, CLIENT_NAME);
    port_ = snd_seq_create_simple_port(seq_, "Velmora Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port_ < 0 || snd_seq_connect_to(seq_, port_, client, port) < 0) return false;
    queue_ = snd_seq_alloc_named_queue(seq_, "Velmora");
    if (queue_ < 0 || snd_midi_event_new(ENCODER_BYTES, &encoder_) < 0) return false;
    if (snd_seq_start_queue(seq_, queue_, nullptr) < 0 || snd_seq_drain_output(seq_) < 0) return false;
    // The queue's time 0 is now on the layer's clock.
    base_ = layerTime();
    try {
      sender_ = std::thread(&AlsaOutput::sendLoop, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  ~AlsaOutput() override {
    if (sender_.joinable()) {
      stopping_.store(true);
      sem_post(&wake_);
      sender_.join();
    }
    // Nothing sends any more: what is left is dropped, its long messages signalled done.
    Outgoing item;
    while (outgoing_.pop(item)) {
      if (item.header != nullptr) link_.complete(item.header);
    }
    if (seq_ != nullptr) {
      // What the queue still holds is delivered before the port goes, as a device closed after a
      // stop still gets its notes off; a device that takes nothing is not waited for long.
      if (queue_ >= 0) {
        snd_seq_drain_output(seq_);
        snd_seq_sync_output_queue(seq_);
        snd_seq_free_queue(seq_, queue_);
      }
      snd_seq_close(seq_);
    }
    if (encoder_ != nullptr) snd_midi_event_free(encoder_);
    sem_destroy(&wake_);
  }

  int sendShort(std::uint32_t message) override { return push({message, nullptr, Timing::atOnce, 0}); }
  int sendShortAfter(std::uint32_t message) override { return push({message, nullptr, Timing::behindStamped, 0}); }
  int sendShortAt(std::uint32_t message, MidiTime due) override { return push({message, nullptr, Timing::stamped, due}); }
  int sendLong(MidiHeader* header) override { return push({0, header, Timing::atOnce, 0}); }
  int sendLongAfter(MidiHeader* header) override { return push({0, header, Timing::behindStamped, 0}); }
  int sendLongAt(MidiHeader* header, MidiTime due) override { return push({0, header, Timing::stamped, due}); }

  MidiOutputTiming timing() const override {
    return {latencyUs_.load(std::memory_order_relaxed), late_.load(std::memory_order_relaxed)};
  }

 private:
  int push(const Outgoing& item) {
    if (item.timing == Timing::stamped && latencyUs_.load(std::memory_order_relaxed) == 0)
      latencyUs_.store((longestTimerInterval() + ENGINE_STEP_MS + LATENCY_MARGIN_MS) * 1000, std::memory_order_relaxed);
    const std::size_t keepFree = item.header == nullptr && isReleaseMessage(item.message) ? 0 : RELEASE_RESERVE;
    if (!outgoing_.push(item, keepFree)) {
      if (item.header != nullptr) link_.complete(item.header);
      return MM_QUEUE_FULL;
    }
    sem_post(&wake_);
    return MM_OK;
  }

  // The sender thread: each message becomes an event on the queue or a direct one.
  void sendLoop() {
    while (!stopping_.load()) {
      while (sem_wait(&wake_) != 0) {
      }
      Outgoing item;
      bool sent = false;
      while (!stopping_.load() && outgoing_.pop(item)) {
        output(item);
        sent = true;
      }
      if (sent) snd_seq_drain_output(seq_);
    }
  }

  void output(const Outgoing& item) {
    std::uint8_t shortBytes[3];
    const std::uint8_t* bytes = shortBytes;
    std::size_t count;
    if (item.header != nullptr) {
      bytes = item.header->data;
      count = item.header->bufferLength;
    } else {
      count = static_cast<std::size_t>(unpackShortMessage(item.message, shortBytes));
    }
    snd_seq_real_time_t at{0, 0};
    bool scheduled = false;
    if (item.timing == Timing::stamped) {
      at = queueTimeOf(item.due, base_, latencyUs_.load(std::memory_order_relaxed));
      const snd_seq_real_time_t now = queueTimeOf(layerTime(), base_, 0);
      if (queueNanosecondsBetween(now, at) < 0) late_.fetch_add(1, std::memory_order_relaxed);
      if (!hasStamped_ || queueNanosecondsBetween(lastStamped_, at) > 0) lastStamped_ = at;
      hasStamped_ = true;
      scheduled = true;
    } else if (item.timing == Timing::behindStamped && hasStamped_) {
      const snd_seq_real_time_t now = queueTimeOf(layerTime(), base_, 0);
      if (queueNanosecondsBetween(now, lastStamped_) > 0) {
        at = lastStamped_;
        scheduled = true;
      }
    }
    snd_seq_event_t event;
    if (buildSequencerEvent(encoder_, bytes, count, port_, scheduled, queue_, at, event)) {
      // A long message's bytes are copied into the output buffer here.
      snd_seq_event_output(seq_, &event);
      if (item.header != nullptr) snd_seq_drain_output(seq_);
    }
    if (item.header != nullptr) link_.complete(item.header);
  }

  OutputLink link_;
  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  int queue_ = -1;
  snd_midi_event_t* encoder_ = nullptr;
  MidiTime base_ = 0;
  BoundedQueue<Outgoing, OUTPUT_QUEUE_CAPACITY> outgoing_;
  sem_t wake_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> latencyUs_{0};
  std::atomic<std::uint32_t> late_{0};
  // The sender thread's own.
  bool hasStamped_ = false;
  snd_seq_real_time_t lastStamped_{0, 0};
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

void silenceAlsaMessages() {
  static const bool silenced = [] {
    snd_lib_error_set_handler(silentAlsa);
    return true;
  }();
  (void)silenced;
}

DeviceSource& alsaDeviceSource() {
  static AlsaSource source;
  return source;
}
