// The built-in synthesizer as an output device: "Built-in GM Synth", playing through the
// desktop's audio.
//
// FluidSynth's calls take its own lock, which its audio thread holds while it renders; so senders
// only queue their messages, and a feeder thread of the device passes them on.
#include <semaphore.h>

#include <atomic>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/fluid_parts.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr double DEVICE_SAMPLE_RATE = 44100.0;
constexpr std::size_t OUTPUT_QUEUE_CAPACITY = 1024;
const std::vector<std::string> DESKTOP_DRIVERS = {"pipewire", "pulseaudio", "jack", "alsa"};

struct Outgoing {
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
};

// Starts the first audio driver that works; nullptr when none does.
fluid_audio_driver_t* startAudio(GmSynth& synth) {
  std::vector<std::string> drivers = gmSynthAudioDrivers();
  if (drivers.empty()) drivers = DESKTOP_DRIVERS;
  fluid_settings_t* settings = synth.fluid().settings;
  const std::string file = gmSynthAudioFile();
  if (!file.empty()) fluid_settings_setstr(settings, "audio.file.name", file.c_str());
  fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(settings, "audio.jack.id", "Velmora GM Synth");
  silenceAlsaLibrary();
  for (const std::string& driver : drivers) {
    // FluidSynth's JACK driver would start a server of its own where none runs.
    if (driver == "jack" && !jackServerAnswers()) continue;
    if (fluid_settings_setstr(settings, "audio.driver", driver.c_str()) != FLUID_OK) continue;
    if (fluid_audio_driver_t* audio = new_fluid_audio_driver(settings, synth.fluid().synth)) return audio;
  }
  return nullptr;
}

class SynthOutput final : public OutputPort {
 public:
  explicit SynthOutput(const OutputLink& link) : link_(link), synth_(DEVICE_SAMPLE_RATE) { sem_init(&wake_, 0, 0); }

  bool open() {
    if (!synth_.loaded()) return false;
    audio_ = startAudio(synth_);
    if (audio_ == nullptr) return false;
    try {
      feeder_ = std::thread(&SynthOutput::feedLoop, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  ~SynthOutput() override {
    if (feeder_.joinable()) {
      stopping_.store(true);
      sem_post(&wake_);
      feeder_.join();
    }
    Outgoing item;
    while (queue_.pop(item)) {
      if (item.header != nullptr) link_.complete(item.header);
    }
    if (audio_ != nullptr) delete_fluid_audio_driver(audio_);
    sem_destroy(&wake_);
  }

  int sendShort(std::uint32_t message) override {
    if (!queue_.push(Outgoing{message, nullptr}, isReleaseMessage(message) ? 0 : RELEASE_RESERVE)) return MM_QUEUE_FULL;
    sem_post(&wake_);
    return MM_OK;
  }

  int sendLong(MidiHeader* header) override {
    if (!queue_.push(Outgoing{0, header}, RELEASE_RESERVE)) {
      link_.complete(header);
      return MM_QUEUE_FULL;
    }
    sem_post(&wake_);
    return MM_OK;
  }

 private:
  void feedLoop() {
    while (!stopping_.load()) {
      while (sem_wait(&wake_) != 0) {
      }
      Outgoing item;
      while (!stopping_.load() && queue_.pop(item)) {
        if (item.header != nullptr) {
          synth_.playLong(item.header->data, item.header->bufferLength);
          link_.complete(item.header);
        } else {
          synth_.play(item.message);
        }
      }
    }
  }

  OutputLink link_;
  GmSynth synth_;
  fluid_audio_driver_t* audio_ = nullptr;
  BoundedQueue<Outgoing, OUTPUT_QUEUE_CAPACITY> queue_;
  sem_t wake_;
  std::atomic<bool> stopping_{false};
  std::thread feeder_;
};

class SynthSource final : public DeviceSource {
 public:
  void listOutputs(std::vector<DeviceEntry>& list) override {
    if (gmSoundFontPresent()) list.push_back({GM_SYNTH_DEVICE_NAME, this, GM_SYNTH_DEVICE_NAME});
  }
  void listInputs(std::vector<DeviceEntry>&) override {}

  std::unique_ptr<OutputPort> openOutput(const DeviceEntry&, const OutputLink& link) override {
    auto output = std::make_unique<SynthOutput>(link);
    if (!output->open()) return nullptr;
    return output;
  }
  std::unique_ptr<InputPort> openInput(const DeviceEntry&, MidiInputAssembler&) override { return nullptr; }
};

}  // namespace

DeviceSource& synthSource() {
  static SynthSource source;
  return source;
}
