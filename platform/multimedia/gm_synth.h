// The built-in General MIDI synthesizer: FluidSynth playing the GM SoundFont. It is an output
// device of the system backend ("Built-in GM Synth", through the desktop's audio) and, driven by
// the caller instead of an audio driver, renders faster than real time into a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr const char* GM_SYNTH_DEVICE_NAME = "Built-in GM Synth";
constexpr const char* DEFAULT_GM_SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The SoundFont the synthesizer loads. Without a readable file there is no such device.
void setGmSoundFontPath(const std::string& path);
std::string gmSoundFontPath();
bool gmSoundFontPresent();

// The audio drivers the device tries, in order, until one starts (empty = the desktop's:
// pipewire, pulseaudio, jack while a JACK server runs, alsa); `fileName` is where FluidSynth's
// "file" driver writes. For tests.
void setGmSynthAudioDrivers(const std::vector<std::string>& drivers, const std::string& fileName = "");

class GmSynth {
 public:
  enum class SoundFontLoad { now, later };
  // Loads the SoundFont (this takes a while: it is large); loaded() tells whether it could. With
  // `later`, the synthesizer is made silent and loadSoundFont() loads the SoundFont given, or the
  // one of this moment.
  explicit GmSynth(double sampleRate, SoundFontLoad load = SoundFontLoad::now, const std::string& soundFont = "");
  ~GmSynth();
  GmSynth(const GmSynth&) = delete;
  GmSynth& operator=(const GmSynth&) = delete;

  bool loaded() const;
  // The SoundFont of its making.
  const std::string& soundFontPath() const { return soundFont_; }
  // Made `later`: whether the synthesizer exists and its file looks like a SoundFont (its header
  // only, which is quick).
  bool soundFontLoadable() const;
  // Made `later`: loads the SoundFont, from any one thread; the synthesizer may render meanwhile.
  // False when it could not (the synthesizer stays, silent).
  bool loadSoundFont();
  double sampleRate() const { return sampleRate_; }

  // A short message (status | data1 << 8 | data2 << 16), effective from the next block.
  void play(std::uint32_t message);
  // A piece of a system exclusive message; the message is acted on when its F7 arrives (up to
  // 4096 bytes; longer ones are ignored).
  void playLong(const std::uint8_t* bytes, std::size_t count);

  struct Fluid;
  Fluid& fluid() { return *fluid_; }

 private:
  double sampleRate_;
  std::string soundFont_;
  std::unique_ptr<Fluid> fluid_;
};

// One message for renderGmSynth: a short message, or (message 0) a system exclusive piece.
struct SynthEvent {
  std::uint32_t frame;  // counted from the first frame of this render call
  std::uint32_t message;
  const std::uint8_t* longData;
  std::uint32_t longLength;
};

// Renders `frames` stereo frames into `out` (2 * frames samples, interleaved, 16-bit), playing
// each event when the rendering reaches its frame; events are sorted by frame, and those at or
// past `frames` are played after the last frame. An event takes effect from the synthesizer's next
// block of 64 frames. Deterministic: the same calls on a fresh synthesizer give the same samples.
void renderGmSynth(GmSynth& synth, const SynthEvent* events, std::size_t count, std::int16_t* out,
                   std::uint32_t frames);
