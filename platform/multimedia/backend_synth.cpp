// The built-in synthesizer as an output device: "Built-in GM Synth", playing through the
// desktop's audio.
//
// Where the audio driver can call us for each buffer, we render the buffer ourselves and play
// each message at its frame (platform/multimedia/synth_schedule.h), on the audio thread, which is
// the only one that touches the synthesizer. A driver that renders on its own (the file driver)
// gets the messages as they come, from a feeder thread of the device: FluidSynth's calls take its
// own lock, which its audio thread holds while it renders, so senders only queue.
//
// The device opens at once: its SoundFont (over 100 MB) loads on a thread of its own, so that the
// program's start does not wait for it. Until it has loaded, what is sent waits in the queues and
// the audio is silence; awaitReady() waits for it.
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/multimedia/backend.h"
#include "platform/multimedia/bounded_queue.h"
#include "platform/multimedia/fluid_parts.h"
#include "platform/multimedia/layer_clock.h"
#include "platform/multimedia/midi_bytes.h"
#include "platform/multimedia/synth_schedule.h"

namespace {

constexpr double DEVICE_SAMPLE_RATE = 44100.0;
constexpr std::size_t OUTPUT_QUEUE_CAPACITY = 1024;
const std::vector<std::string> DESKTOP_DRIVERS = {"pipewire", "pulseaudio", "jack", "alsa"};

struct Outgoing {
  std::uint32_t message;
  MidiHeader* header;  // a long message, else nullptr
};

// Audio buffers a callback is given at most; more (a driver with many channels) are rendered
// whole, with the messages of the buffer at its start.
constexpr int MAX_BUFFERS = 16;
// The buffer size FluidSynth's drivers ask for unless told otherwise, until the first buffer says.
constexpr int DEFAULT_PERIOD_FRAMES = 64;
// The longest a closing device waits for what was sent to it to be played.
constexpr auto CLOSE_WAIT = std::chrono::milliseconds(250);

using AudioCallback = int (*)(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

// Starts the first audio driver that works, through `callback` where the driver can call one
// (then `called` is set); nullptr when none starts.
fluid_audio_driver_t* startAudio(GmSynth& synth, AudioCallback callback, void* data, bool& called) {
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
    if (fluid_audio_driver_t* audio = new_fluid_audio_driver2(settings, callback, data)) {
      called = true;
      return audio;
    }
    if (fluid_audio_driver_t* audio = new_fluid_audio_driver(settings, synth.fluid().synth)) {
      called = false;
      return audio;
    }
  }
  return nullptr;
}

// A synthesizer made ahead, for the device's next open (prepareSynthDevice): FluidSynth loaded and
// the synthesizer made, its SoundFont not yet loaded.
// Never destroyed: a maker still running at exit is left to the end of the process.
struct Prepared {
  std::mutex lock;
  std::thread maker;
  std::unique_ptr<GmSynth> synth;  // the maker's until joined
};
Prepared& prepared = *new Prepared;

std::unique_ptr<GmSynth> takePrepared() {
  std::lock_guard<std::mutex> hold(prepared.lock);
  if (prepared.maker.joinable()) prepared.maker.join();
  std::unique_ptr<GmSynth> synth = std::move(prepared.synth);
  if (synth != nullptr && synth->soundFontPath() != gmSoundFontPath()) synth.reset();  // another file now
  return synth;
}

class SynthOutput final : public OutputPort, private SynthSink {
 public:
  explicit SynthOutput(const OutputLink& link) : link_(link), synth_(takePrepared()) {
    if (synth_ == nullptr) synth_ = std::make_unique<GmSynth>(DEVICE_SAMPLE_RATE, GmSynth::SoundFontLoad::later);
    sem_init(&wake_, 0, 0);
  }

  bool open() {
    if (!synth_->soundFontLoadable()) return false;
    bool called = false;
    audio_ = startAudio(*synth_, &SynthOutput::audioCallback, this, called);
    if (audio_ == nullptr) return false;
    try {
      loader_ = std::thread([this] {
        synth_->loadSoundFont();
        loaded_.store(true, std::memory_order_release);
        loaded_.notify_all();
        sem_post(&wake_);  // the feeder plays what waited
      });
    } catch (const std::system_error&) {
      return false;
    }
    if (called) {
      // The driver may have set the rate to its own (JACK's).
      double rate = DEVICE_SAMPLE_RATE;
      fluid_settings_getnum(synth_->fluid().settings, "synth.sample-rate", &rate);
      int period = DEFAULT_PERIOD_FRAMES;
      fluid_settings_getint(synth_->fluid().settings, "audio.period-size", &period);
      schedule_ = std::make_unique<SynthSchedule>(rate, static_cast<std::uint32_t>(period));
      scheduled_.store(schedule_.get(), std::memory_order_release);
      return true;
    }
    try {
      feeder_ = std::thread(&SynthOutput::feedLoop, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  ~SynthOutput() override {
    // A load cannot be cut short; until it ends the audio thread only writes silence.
    if (loader_.joinable()) loader_.join();
    if (schedule_ != nullptr) {
      // What was sent is played before the device goes: the releases of a stop are sent just
      // before it is closed, and are due a buffer or the latency later.
      const auto giveUp = std::chrono::steady_clock::now() + CLOSE_WAIT;
      while (!schedule_->drained() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (feeder_.joinable()) {
      stopping_.store(true);
      sem_post(&wake_);
      feeder_.join();
    }
    // The audio thread stops here; what is left is ours to drop.
    if (audio_ != nullptr) delete_fluid_audio_driver(audio_);
    Outgoing item;
    while (queue_.pop(item)) {
      if (item.header != nullptr) link_.complete(item.header);
    }
    if (schedule_ != nullptr)
      schedule_->dropAll([this](const SynthMessage& m) {
        if (m.header != nullptr) link_.complete(m.header);
      });
    sem_destroy(&wake_);
  }

  int sendShort(std::uint32_t message) override {
    if (schedule_ != nullptr) return taken(schedule_->pushAtOnce(message, nullptr, layerTime()), nullptr);
    return feed({message, nullptr});
  }
  int sendLong(MidiHeader* header) override {
    if (schedule_ != nullptr) return taken(schedule_->pushAtOnce(0, header, layerTime()), header);
    return feed({0, header});
  }
  int sendShortAt(std::uint32_t message, MidiTime due) override {
    if (schedule_ != nullptr) return taken(schedule_->pushStamped(message, nullptr, due), nullptr);
    return feed({message, nullptr});
  }
  int sendLongAt(MidiHeader* header, MidiTime due) override {
    if (schedule_ != nullptr) return taken(schedule_->pushStamped(0, header, due), header);
    return feed({0, header});
  }
  int sendShortAfter(std::uint32_t message) override {
    if (schedule_ != nullptr) return taken(schedule_->pushBehindStamped(message, nullptr, layerTime()), nullptr);
    return feed({message, nullptr});
  }
  int sendLongAfter(MidiHeader* header) override {
    if (schedule_ != nullptr) return taken(schedule_->pushBehindStamped(0, header, layerTime()), header);
    return feed({0, header});
  }

  MidiOutputTiming timing() const override {
    if (schedule_ == nullptr) return {};
    return {schedule_->latencyUs(), schedule_->lateCount()};
  }

  void awaitReady() override { loaded_.wait(false, std::memory_order_acquire); }

 private:
  int taken(bool pushed, MidiHeader* header) {
    if (pushed) return MM_OK;
    if (header != nullptr) link_.complete(header);
    return MM_QUEUE_FULL;
  }

  int feed(const Outgoing& item) {
    // The last places take only releases, so that a stop's note-offs always find room.
    const std::size_t keepFree = item.header == nullptr && isReleaseMessage(item.message) ? 0 : RELEASE_RESERVE;
    if (!queue_.push(item, keepFree)) {
      if (item.header != nullptr) link_.complete(item.header);
      return MM_QUEUE_FULL;
    }
    sem_post(&wake_);
    return MM_OK;
  }

  // The audio thread: one buffer, rendered in spans between the messages due in it.
  static int audioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    static_cast<SynthOutput*>(data)->fillBuffer(len, nfx, fx, nout, out);
    return FLUID_OK;
  }

  void fillBuffer(int len, int nfx, float* fx[], int nout, float* out[]) {
    if (len <= 0) return;
    // The synthesizer mixes into the buffers.
    for (int i = 0; i < nout; ++i)
      if (out[i] != nullptr) std::fill(out[i], out[i] + len, 0.0f);
    for (int i = 0; i < nfx; ++i)
      if (fx[i] != nullptr) std::fill(fx[i], fx[i] + len, 0.0f);
    // Loading: the synthesizer is FluidSynth's loader's; what was sent waits in the schedule.
    if (!loaded_.load(std::memory_order_acquire)) return;
    nfx_ = nfx;
    fx_ = fx;
    nout_ = nout;
    out_ = out;
    SynthSchedule* schedule = scheduled_.load(std::memory_order_acquire);
    if (schedule == nullptr || nout > MAX_BUFFERS || nfx > MAX_BUFFERS) {
      render(0, static_cast<std::uint32_t>(len));
      return;
    }
    schedule->fill(static_cast<std::uint32_t>(len), layerTime(), *this);
  }

  void play(const SynthMessage& m) override {
    if (m.header != nullptr) {
      synth_->playLong(m.header->data, m.header->bufferLength);
      link_.complete(m.header);
    } else {
      synth_->play(m.message);
    }
  }

  void render(std::uint32_t from, std::uint32_t to) override {
    float* out[MAX_BUFFERS];
    float* fx[MAX_BUFFERS];
    const int nout = std::min(nout_, MAX_BUFFERS);
    const int nfx = std::min(nfx_, MAX_BUFFERS);
    for (int i = 0; i < nout; ++i) out[i] = out_[i] != nullptr ? out_[i] + from : nullptr;
    for (int i = 0; i < nfx; ++i) fx[i] = fx_[i] != nullptr ? fx_[i] + from : nullptr;
    fluid_synth_process(synth_->fluid().synth, static_cast<int>(to - from), nfx, fx, nout, out);
  }

  void feedLoop() {
    while (!stopping_.load()) {
      while (sem_wait(&wake_) != 0) {
      }
      if (!loaded_.load(std::memory_order_acquire)) continue;
      Outgoing item;
      while (!stopping_.load() && queue_.pop(item)) {
        if (item.header != nullptr) {
          synth_->playLong(item.header->data, item.header->bufferLength);
          link_.complete(item.header);
        } else {
          synth_->play(item.message);
        }
      }
    }
  }

  OutputLink link_;
  std::unique_ptr<GmSynth> synth_;
  std::thread loader_;
  std::atomic<bool> loaded_{false};
  fluid_audio_driver_t* audio_ = nullptr;
  // With a calling driver: the schedule, and its publication to the audio thread.
  std::unique_ptr<SynthSchedule> schedule_;
  std::atomic<SynthSchedule*> scheduled_{nullptr};
  // The buffers of the callback being run (audio thread).
  int nfx_ = 0;
  float** fx_ = nullptr;
  int nout_ = 0;
  float** out_ = nullptr;
  // With a driver of its own: the feeder.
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

void prepareSynthDevice() {
  std::lock_guard<std::mutex> hold(prepared.lock);
  if (prepared.maker.joinable() || prepared.synth != nullptr || !gmSoundFontPresent()) return;
  try {
    prepared.maker = std::thread([soundFont = gmSoundFontPath()] {
      prepared.synth = std::make_unique<GmSynth>(DEVICE_SAMPLE_RATE, GmSynth::SoundFontLoad::later, soundFont);
    });
  } catch (const std::system_error&) {
  }
}

void dropPreparedSynth() { takePrepared(); }

DeviceSource& synthSource() {
  static SynthSource source;
  return source;
}
