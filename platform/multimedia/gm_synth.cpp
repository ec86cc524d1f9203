// The synthesizer itself: FluidSynth set up for the GM SoundFont, MIDI messages turned into its
// calls, and rendering on the caller's clock.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/multimedia/fluid_parts.h"
#include "platform/multimedia/midi_bytes.h"

namespace {

constexpr std::size_t SYSEX_CAPACITY = 4096;
constexpr std::uint32_t RENDER_CHUNK = 1024;  // frames per FluidSynth call

// Guards the three settings below. The getters return copies made under the lock, so a caller can
// go on using its string or list while another thread changes the setting.
std::mutex settingsLock;
std::string soundFontPath = DEFAULT_GM_SOUNDFONT;
std::vector<std::string> audioDrivers;
std::string audioFile;

void silentFluid(int, const char*, void*) {}

// Full scale is 32767, so 1.0 gives 32767 and -1.0 gives -32767. Louder input is held at the
// limits: 1.5 scales to 49150.5, rounds to 49151 and comes out as 32767. The clamp has to come
// before the cast, since converting a float outside the int16 range is undefined.
std::int16_t toSample(float value) {
  const float scaled = std::round(value * 32767.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

void setGmSoundFontPath(const std::string& path) {
  std::lock_guard<std::mutex> hold(settingsLock);
  soundFontPath = path;
}

std::string gmSoundFontPath() {
  std::lock_guard<std::mutex> hold(settingsLock);
  return soundFontPath;
}

bool gmSoundFontPresent() { return access(gmSoundFontPath().c_str(), R_OK) == 0; }

void setGmSynthAudioDrivers(const std::vector<std::string>& drivers, const std::string& fileName) {
  std::lock_guard<std::mutex> hold(settingsLock);
  audioDrivers = drivers;
  audioFile = fileName;
}

std::vector<std::string> gmSynthAudioDrivers() {
  std::lock_guard<std::mutex> hold(settingsLock);
  return audioDrivers;
}

std::string gmSynthAudioFile() {
  std::lock_guard<std::mutex> hold(settingsLock);
  return audioFile;
}

void silenceFluidSynth() {
  // The initialiser of a function-local static runs once, even when several threads arrive
  // together, so later calls leave the log functions alone.
  static const bool silenced = [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, silentFluid, nullptr);
    return true;
  }();
  (void)silenced;
}

// An empty `soundFont` takes the configured path as it stands now; later changes of the setting do
// not reach this object. With `now`, a failed load deletes the synthesizer, which makes loaded()
// false. With `later`, loaded() is true as soon as the synthesizer exists, SoundFont or not.
GmSynth::GmSynth(double sampleRate, SoundFontLoad load, const std::string& soundFont)
    : sampleRate_(sampleRate),
      soundFont_(soundFont.empty() ? gmSoundFontPath() : soundFont),
      fluid_(std::make_unique<Fluid>()) {
  silenceFluidSynth();
  fluid_->sysex.reserve(SYSEX_CAPACITY);
  // Two floats, left and right, for each frame of the largest chunk renderSpan asks for.
  fluid_->scratch.resize(2 * RENDER_CHUNK);
  fluid_->settings = new_fluid_settings();
  if (fluid_->settings == nullptr) return;
  fluid_settings_setnum(fluid_->settings, "synth.sample-rate", sampleRate);
  fluid_->synth = new_fluid_synth(fluid_->settings);
  if (fluid_->synth == nullptr || load == SoundFontLoad::later) return;
  if (!loadSoundFont()) {
    delete_fluid_synth(fluid_->synth);
    fluid_->synth = nullptr;
  }
}

bool GmSynth::soundFontLoadable() const {
  // A file that is no SoundFont is refused before FluidSynth's loader sees it: the loader's
  // libraries complain about such a file on the terminal, past FluidSynth's own log.
  return fluid_->synth != nullptr && access(soundFont_.c_str(), R_OK) == 0 && fluid_is_soundfont(soundFont_.c_str());
}

bool GmSynth::loadSoundFont() {
  // The 1 has FluidSynth reassign the channels' presets, so that they pick up the new SoundFont's
  // instruments.
  return soundFontLoadable() && fluid_synth_sfload(fluid_->synth, soundFont_.c_str(), 1) != FLUID_FAILED;
}

GmSynth::~GmSynth() {
  // The synthesizer goes first because it was built on the settings, which have to outlive it.
  if (fluid_->synth != nullptr) delete_fluid_synth(fluid_->synth);
  if (fluid_->settings != nullptr) delete_fluid_settings(fluid_->settings);
}

bool GmSynth::loaded() const { return fluid_->synth != nullptr; }

// The low four bits of the status pick the channel and the high four the call: 0x643C90 unpacks to
// 90 3C 64, a note-on on channel 0 for key 60 at velocity 100.
void GmSynth::play(std::uint32_t message) {
  fluid_synth_t* synth = fluid_->synth;
  std::uint8_t bytes[3] = {0, 0, 0};
  if (synth == nullptr || unpackShortMessage(message, bytes) == 0) return;
  const int channel = bytes[0] & 0x0F;
  switch (bytes[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, bytes[1]);
      break;
    case 0x90:
      fluid_synth_noteon(synth, channel, bytes[1], bytes[2]);  // velocity 0 is a note-off there
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, bytes[1], bytes[2]);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, bytes[1], bytes[2]);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, bytes[1]);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, bytes[1]);
      break;
    case 0xE0:
      // The bend is 14 bits, low seven first: data bytes 00 40 give 0x40 << 7 = 8192, the centre.
      fluid_synth_pitch_bend(synth, channel, bytes[1] | bytes[2] << 7);
      break;
    default:
      if (bytes[0] == 0xFF) fluid_synth_system_reset(synth);
      break;  // clock, transport and the rest mean nothing to a synthesizer
  }
}

// The message may be cut anywhere, because the bytes gathered so far stay in the Fluid between
// calls: F0 7E 7F, then 09 01 F7, hands over 7E 7F 09 01. F0 and F7 are left out since FluidSynth
// expects the data without them. Other bytes from 0x80 up are skipped, so a clock byte in the
// middle does no harm to the message.
void GmSynth::playLong(const std::uint8_t* bytes, std::size_t count) {
  Fluid& f = *fluid_;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte == SYSEX_START) {
      f.sysex.clear();
      f.sysexOverflow = false;
    } else if (byte == SYSEX_END) {
      if (f.synth != nullptr && !f.sysexOverflow && !f.sysex.empty()) {
        fluid_synth_sysex(f.synth, reinterpret_cast<const char*>(f.sysex.data()), static_cast<int>(f.sysex.size()),
                          nullptr, nullptr, nullptr, 0);
      }
      f.sysex.clear();
    } else if (byte < 0x80) {
      // 4096 data bytes still fit; one more sets the overflow flag, and F7 then drops the whole
      // message instead of passing on a cut one.
      if (f.sysex.size() < SYSEX_CAPACITY) {
        f.sysex.push_back(byte);  // within the reserved capacity: no allocation
      } else {
        f.sysexOverflow = true;
      }
    }
  }
}

namespace {

// Works through the span in pieces that fit the scratch buffer: 2500 frames become 1024, 1024 and
// 452. Without a synthesizer the output is silence, so `out` is filled either way.
void renderSpan(GmSynth& synth, std::int16_t* out, std::uint32_t frames) {
  GmSynth::Fluid& f = synth.fluid();
  while (frames > 0) {
    const std::uint32_t chunk = std::min(frames, RENDER_CHUNK);
    float* scratch = f.scratch.data();
    if (f.synth != nullptr) {
      // Both channels go to the same buffer, left from index 0 and right from index 1 with a step
      // of 2, which gives the interleaved order of `out`.
      fluid_synth_write_float(f.synth, static_cast<int>(chunk), scratch, 0, 2, scratch, 1, 2);
    } else {
      std::fill(scratch, scratch + 2 * chunk, 0.0f);
    }
    for (std::uint32_t i = 0; i < 2 * chunk; ++i) out[i] = toSample(scratch[i]);
    out += 2 * chunk;
    frames -= chunk;
  }
}

void playEvent(GmSynth& synth, const SynthEvent& event) {
  if (event.message != 0) {
    synth.play(event.message);
  } else if (event.longData != nullptr) {
    synth.playLong(event.longData, event.longLength);
  }
}

}  // namespace

void renderGmSynth(GmSynth& synth, const SynthEvent* events, std::size_t count, std::int16_t* out,
                   std::uint32_t frames) {
  std::size_t next = 0;
  std::uint32_t rendered = 0;
  while (rendered < frames) {
    while (next < count && events[next].frame <= rendered) playEvent(synth, events[next++]);
    // The loop above has played all events due by now, so the next one lies past `rendered` and
    // each pass moves forward. With 1024 frames and events at 0, 100 and 5000, the spans are 0 to
    // 100 and 100 to 1024, and the last event is played after them.
    const std::uint32_t until = next < count ? std::min(events[next].frame, frames) : frames;
    renderSpan(synth, out + 2 * static_cast<std::size_t>(rendered), until - rendered);
    rendered = until;
  }
  while (next < count) playEvent(synth, events[next++]);
}
