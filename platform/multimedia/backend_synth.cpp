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
// the audio is silence; awaitReady() waits for it. Made ahead (prepareSynthDevice), the
// synthesizer comes with its audio driver already started, playing silence until a device takes it.
#include <semaphore.h>
#include <sys/resource.h>
#include <unistd.h>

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
// The SoundFont loader's nice value (0 is the program's own, 19 the least).
constexpr int LOADER_NICENESS = 10;

class SynthOutput;

// The synthesizer with its audio driver: the driver calls back the output seated on it, and plays
// silence while none is (made ahead, before a device has taken it).
struct SynthVoice {
  std::unique_ptr<GmSynth> synth;
  fluid_audio_driver_t* audio = nullptr;  // nullptr: not started, or no driver works
  bool audioTried = false;                // a failure is final: the same drivers were asked
  bool called = false;                    // the driver calls us for each buffer; else it renders itself
  std::atomic<SynthOutput*> seated{nullptr};
  // What it was made with.
  std::vector<std::string> drivers;
  std::string audioFile;

  SynthVoice(std::unique_ptr<GmSynth> made, std::vector<std::string> driverChoice, std::string file)
      : synth(std::move(made)), drivers(std::move(driverChoice)), audioFile(std::move(file)) {}
  ~SynthVoice() { stopAudio(); }
  SynthVoice(const SynthVoice&) = delete;
  SynthVoice& operator=(const SynthVoice&) = delete;

  // JACK is asked through the program's held lists on the program thread, with a client of its
  // own on a thread ahead of the program's start.
  enum class JackQuestion { program, ownClient };
  void startAudio(JackQuestion jack);
  // The audio thread has stopped when this returns.
  void stopAudio() {
    if (audio != nullptr) delete_fluid_audio_driver(audio);
    audio = nullptr;
  }
  static int audioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
};

// Starts the first audio driver that works, through audioCallback where the driver can call one.
void SynthVoice::startAudio(JackQuestion jack) {
  audioTried = true;
  std::vector<std::string> choice = drivers;
  if (choice.empty()) choice = DESKTOP_DRIVERS;
  fluid_settings_t* settings = synth->fluid().settings;
  if (!audioFile.empty()) fluid_settings_setstr(settings, "audio.file.name", audioFile.c_str());
  fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(settings, "audio.jack.id", "Velmora GM Synth");
  silenceAlsaLibrary();
  for (const std::string& driver : choice) {
    // FluidSynth's JACK driver would start a server of its own where none runs.
    if (driver == "jack" && !(jack == JackQuestion::program ? jackServerAnswers() : jackServerRunsNow())) continue;
    if (fluid_settings_setstr(settings, "audio.driver", driver.c_str()) != FLUID_OK) continue;
    if ((audio = new_fluid_audio_driver2(settings, &SynthVoice::audioCallback, this)) != nullptr) {
      called = true;
      return;
    }
    if ((audio = new_fluid_audio_driver(settings, synth->fluid().synth)) != nullptr) {
      called = false;
      return;
    }
  }
}

// A synthesizer made ahead, for the device's next open (prepareSynthDevice): FluidSynth loaded, the
// synthesizer made and its audio started, its SoundFont not yet loaded.
// Never destroyed: a maker still running at exit is left to the end of the process.
struct Prepared {
  std::mutex lock;
  std::thread maker;
  std::unique_ptr<SynthVoice> voice;  // the maker's until joined
};
Prepared& prepared = *new Prepared;

std::unique_ptr<SynthVoice> takePrepared() {
  std::lock_guard<std::mutex> hold(prepared.lock);
  if (prepared.maker.joinable()) prepared.maker.join();
  std::unique_ptr<SynthVoice> voice = std::move(prepared.voice);
  // Made for another SoundFont or other audio than asked for now: not this one.
  if (voice != nullptr && (voice->synth->soundFontPath() != gmSoundFontPath() ||
                           voice->drivers != gmSynthAudioDrivers() || voice->audioFile != gmSynthAudioFile()))
    voice.reset();
  return voice;
}

class SynthOutput final : public OutputPort, private SynthSink {
 public:
  explicit SynthOutput(const OutputLink& link) : link_(link), voice_(takePrepared()) {
    if (voice_ == nullptr)
      voice_ = std::make_unique<SynthVoice>(std::make_unique<GmSynth>(DEVICE_SAMPLE_RATE, GmSynth::SoundFontLoad::later),
                                            gmSynthAudioDrivers(), gmSynthAudioFile());
    synth_ = voice_->synth.get();
    sem_init(&wake_, 0, 0);
  }

  bool open() {
    if (!synth_->soundFontLoadable()) return false;
    if (!voice_->audioTried) voice_->startAudio(SynthVoice::JackQuestion::program);
    if (voice_->audio == nullptr) return false;
    const bool called = voice_->called;
    try {
      loader_ = std::thread([this] {
        // Work in the background: the program's start (its window, the window system) goes first
        // where the processors are busy. FluidSynth's helpers for the load inherit it.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LOADER_NICENESS);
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
      voice_->seated.store(this, std::memory_order_release);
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
    voice_->stopAudio();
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

  friend struct SynthVoice;

  // The audio thread: one buffer (cleared by the caller), rendered in spans between the messages
  // due in it.
  void fillBuffer(int len, int nfx, float* fx[], int nout, float* out[]) {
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
  std::unique_ptr<SynthVoice> voice_;
  GmSynth* synth_ = nullptr;  // the voice's
  std::thread loader_;
  std::atomic<bool> loaded_{false};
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

int SynthVoice::audioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
  if (len <= 0) return FLUID_OK;
  // The synthesizer mixes into the buffers.
  for (int i = 0; i < nout; ++i)
    if (out[i] != nullptr) std::fill(out[i], out[i] + len, 0.0f);
  for (int i = 0; i < nfx; ++i)
    if (fx[i] != nullptr) std::fill(fx[i], fx[i] + len, 0.0f);
  if (SynthOutput* output = static_cast<SynthVoice*>(data)->seated.load(std::memory_order_acquire))
    output->fillBuffer(len, nfx, fx, nout, out);
  return FLUID_OK;
}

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
  if (prepared.maker.joinable() || prepared.voice != nullptr || !gmSoundFontPresent()) return;
  try {
    prepared.maker = std::thread([soundFont = gmSoundFontPath(), drivers = gmSynthAudioDrivers(), file = gmSynthAudioFile()] {
      auto voice = std::make_unique<SynthVoice>(
          std::make_unique<GmSynth>(DEVICE_SAMPLE_RATE, GmSynth::SoundFontLoad::later, soundFont), drivers, file);
      // For a file that is no SoundFont the open fails before it would play.
      if (voice->synth->soundFontLoadable()) voice->startAudio(SynthVoice::JackQuestion::ownClient);
      prepared.voice = std::move(voice);
    });
  } catch (const std::system_error&) {
  }
}

void dropPreparedSynth() { takePrepared(); }

DeviceSource& synthSource() {
  static SynthSource source;
  return source;
}
