// vlmtool render FILE OUT.wav: plays a song through the built-in synthesizer into a 44.1 kHz
// stereo WAV file, faster than real time.
//
// The engine's clock is the audio clock: the engine runs on the test devices' manual clock, one
// 2-ms step per 88.2 frames of audio, and what ports A and B are sent is played into the
// synthesizer at the exact frame of its ideal time (what playback stamps), or, for what goes at
// once, at the frame of the step that sent it. Nothing depends on the machine's clock, so every
// render of a song gives the same file.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "model/engine_state.h"
#include "model/engine_requests.h"
#include "model/transport.h"
#include "platform/multimedia/gm_synth.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/console_backend.h"
#include "platform/windowing/file_access.h"
#include "shell/engine_link.h"
#include "model/position_format.h"
#include "model/time_base.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/progress_bar.h"
#include "tools/vlmtool/song_playback.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr std::uint32_t SAMPLE_RATE = 44100;
constexpr std::uint32_t STEP_MS = 2;
constexpr std::uint32_t BLOCK_MS = 100;   // audio rendered per turn
constexpr std::uint32_t TAIL_MS = 1500;   // after the end, for the last notes to die away
constexpr int DEVICE_A = 1;               // "Loopback Out 1" in the engine's list
constexpr int DEVICE_B = 2;
constexpr std::uint64_t WAV_DATA_LIMIT = 0xFFFFFFFFull - 36;  // the RIFF size field counts these too

void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit stereo PCM WAV file written as it goes through the file access layer, so that it
// takes the place of an older file only when it is whole; the sizes are filled in at the end.
class WavWriter {
 public:
  bool open(const char* path) {
    handle_ = fileCreate(path);
    if (handle_ == FILE_ERROR) return false;
    std::vector<std::uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLe(header, 0, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(header, 16, 4);
    putLe(header, 1, 2);  // PCM
    putLe(header, 2, 2);  // stereo
    putLe(header, SAMPLE_RATE, 4);
    putLe(header, SAMPLE_RATE * 4, 4);
    putLe(header, 4, 2);
    putLe(header, 16, 2);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLe(header, 0, 4);
    return put(header);
  }
  // False also when the file would outgrow the 32-bit sizes of its header.
  bool write(const std::int16_t* samples, std::size_t count) {
    if (static_cast<std::uint64_t>(dataBytes_) + 2 * count > WAV_DATA_LIMIT) return false;
    bytes_.clear();
    bytes_.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) putLe(bytes_, static_cast<std::uint16_t>(samples[i]), 2);
    dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
    return put(bytes_);
  }
  // Fills in the sizes and puts the file in place; false when that failed (the old file stays).
  bool close() {
    if (handle_ == FILE_ERROR) return false;
    std::vector<std::uint8_t> riff, data;
    putLe(riff, 36 + dataBytes_, 4);
    putLe(data, dataBytes_, 4);
    // A device or a pipe written in place has no header to go back to.
    const bool seekable = fileSeek(handle_, 0, FILE_CURRENT) != FILE_ERROR;
    bool ok = !seekable || (fileSeek(handle_, 4, FILE_BEGIN) == 4 && put(riff) && fileSeek(handle_, 40, FILE_BEGIN) == 40 &&
                            put(data));
    ok = (ok ? fileClose(handle_) : fileDiscard(handle_)) == 0 && ok;
    handle_ = FILE_ERROR;
    return ok;
  }
  // Leaves the old file, if any, as it was.
  void discard() {
    if (handle_ != FILE_ERROR) fileDiscard(handle_);
    handle_ = FILE_ERROR;
  }
  ~WavWriter() { discard(); }

 private:
  bool put(const std::vector<std::uint8_t>& bytes) {
    return fileWrite(handle_, bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
  }
  int handle_ = FILE_ERROR;
  std::uint32_t dataBytes_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// The manual clock as the engine's timer: each step moves it 2 ms and runs the timer callback.
// Program operations that wait for the engine run through serve(): meanwhile a helper thread
// steps the clock while an awaited request is pending (the program thread is then spinning, so
// the steps are the same on every run).
class EngineClock {
 public:
  void step() {
    std::lock_guard<std::mutex> hold(lock_);
    stepLocked();
  }
  void advance(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += STEP_MS) step();
  }
  template <class Operation>
  void serve(Operation operation) {
    std::atomic<bool> done{false};
    std::thread helper([&] {
      while (!done.load()) {
        if (awaitedRequestPending()) step();
        else std::this_thread::yield();
      }
    });
    operation();
    done.store(true);
    helper.join();
  }
  std::uint32_t now() const { return loopbackClock(); }

 private:
  void stepLocked() {
    setLoopbackClock(loopbackClock() + STEP_MS);
    tickLoopbackTimers();
  }
  static bool awaitedRequestPending() {
    EngineState& s = engineState();
    return sharedLoad(&s.reqAllNotesOff) || sharedLoad(&s.reqAllNotesOffCc) || sharedLoad(&s.reqResetControllers) ||
           sharedLoad(&s.reqThruNotesOff) || sharedLoad(&s.reqTrackNotesOff);
  }
  std::mutex lock_;
};

EngineClock* clockForDelays = nullptr;
void delayOnEngineClock(int ms) {
  if (clockForDelays) clockForDelays->advance(static_cast<std::uint32_t>(ms));
}

std::uint64_t frameAt(std::uint32_t ms) { return static_cast<std::uint64_t>(ms) * SAMPLE_RATE / 1000; }

// The frame of a stamped time, rounded to the nearest (`since` is where frame 0 is).
std::uint64_t frameAt(MidiTime due, MidiTime since) {
  if (static_cast<std::int64_t>(due - since) <= 0) return 0;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(due - since) * SAMPLE_RATE;
  const unsigned __int128 unit = static_cast<unsigned __int128>(1000) << 32;
  return static_cast<std::uint64_t>((scaled + unit / 2) / unit);
}

// Plays what both ports were sent into the synthesizer and renders the audio up to the clock.
class Renderer {
 public:
  Renderer(GmSynth& synth, WavWriter& wav, std::uint32_t startMs) : synth_(synth), wav_(wav), startMs_(startMs) {}

  bool renderUntil(std::uint32_t ms) {
    messages_.clear();
    for (int device : {DEVICE_A - 1, DEVICE_B - 1}) {
      std::vector<LoopbackMessage> sent = loopbackSent(device);
      messages_.insert(messages_.end(), std::make_move_iterator(sent.begin()), std::make_move_iterator(sent.end()));
    }
    clearLoopbackSent();
    const std::uint64_t endFrame = frameAt(ms - startMs_);
    events_.clear();
    for (const LoopbackMessage& m : messages_) {
      std::uint64_t at = 0;
      if (m.timing == LoopbackTiming::stamped) {
        at = frameAt(m.due, midiTimeOfMs(startMs_));
        lastStamped_ = std::max(lastStamped_, at);
      } else {
        at = m.timeMs > startMs_ ? frameAt(m.timeMs - startMs_) : 0;
        if (m.timing == LoopbackTiming::behindStamped) at = std::max(at, lastStamped_);
      }
      const std::uint64_t inBlock = std::min(at > framesDone_ ? at - framesDone_ : 0, endFrame - framesDone_);
      const auto frame = static_cast<std::uint32_t>(inBlock);
      if (m.longData.empty()) {
        events_.push_back({frame, m.shortMessage, nullptr, 0});
      } else {
        events_.push_back({frame, 0, m.longData.data(), static_cast<std::uint32_t>(m.longData.size())});
      }
    }
    // In the order sent within a frame (port A's before port B's).
    std::stable_sort(events_.begin(), events_.end(),
                     [](const SynthEvent& a, const SynthEvent& b) { return a.frame < b.frame; });
    const auto frames = static_cast<std::uint32_t>(endFrame - framesDone_);
    samples_.assign(2 * static_cast<std::size_t>(frames), 0);
    renderGmSynth(synth_, events_.data(), events_.size(), samples_.data(), frames);
    framesDone_ = endFrame;
    return wav_.write(samples_.data(), samples_.size());
  }

 private:
  GmSynth& synth_;
  WavWriter& wav_;
  std::uint32_t startMs_;
  std::uint64_t framesDone_ = 0;
  std::uint64_t lastStamped_ = 0;
  std::vector<LoopbackMessage> messages_;
  std::vector<SynthEvent> events_;
  std::vector<std::int16_t> samples_;
};

}  // namespace

const CommandHelp renderHelp = {
    "render", "render a song or MIDI file into a WAV file",
    "FILE OUT.wav", 2, 2,
    "Plays a song file, or a Standard MIDI File imported into a new song, through the built-in\n"
    "General MIDI synthesizer into OUT.wav (44.1 kHz, 16-bit stereo), faster than real time and the\n"
    "same on every run. It renders to the song's end and a short tail after it. An existing OUT.wav\n"
    "is replaced only with --yes. A MIDI file of more than 24 tracks is rendered whole, as play\n"
    "plays it. On a terminal a bar shows the progress.",
    playbackOptionHelp({
        {"--soundfont", "SF2", "the SoundFont to play with (default: the system's General MIDI SoundFont)"},
    }),
    true,
    "vlmtool render --song song.sng song.wav",
};

int renderRun(const CommandLine& line) {
  PlaybackOptions options;
  if (!readPlaybackOptions(line, options)) return 2;
  const std::string& out = line.operands()[1];
  std::string soundFont = gmSoundFontPath();
  if (const char* sf = line.value("--soundfont")) soundFont = sf;
  if (!inputFileOpens(options.file) || !inputFileOpens(soundFont)) return 1;
  // The rule of every command that writes: an existing file is replaced only when told so.
  FileDialogRequest request;
  request.mode = FileDialogMode::Save;
  consoleBackend().queueFilePath(out);
  if (!consoleBackend().runFileDialog(request)) {
    std::fprintf(stderr, "vlmtool: %s was not replaced (give --yes to replace it)\n", out.c_str());
    return 1;
  }

  setGmSoundFontPath(soundFont);
  GmSynth synth(SAMPLE_RATE);
  if (!synth.loaded()) {
    std::fprintf(stderr, "vlmtool: %s is no SoundFont that can be loaded\n", soundFont.c_str());
    return 1;
  }
  if (!setMultimediaBackend(MultimediaBackend::loopback)) {
    std::fputs("vlmtool: the engine's clock cannot be taken over\n", stderr);
    return 1;
  }
  if (startEngine([&options] {
        EngineState& s = engineState();
        s.memBlocksWanted = static_cast<std::int16_t>(poolBlocksFor(options.file, s.memBlocksWanted));
        s.deviceA = DEVICE_A;
        s.deviceB = DEVICE_B;
        s.deviceIn = 0;
      }) != 0)
    return 1;
  EngineClock clock;
  clockForDelays = &clock;
  setTransportHooks({nullptr, nullptr, delayOnEngineClock});
  int result = 0;
  WavWriter wav;
  bool missing = false;
  if (!loadPlaybackSong(options)) {
    result = 1;
  } else if ((missing = reportTracksLeftOut(options, "nothing rendered (--partial renders the rest)")) &&
             !options.partial) {
    result = 1;
  } else if (clearFileError(), !wav.open(out.c_str())) {
    reportFileError(out);
    result = 1;
  } else {
    bool started = true;
    clock.serve([&] { started = startPlayback(options); });
    if (!started) result = 1;
    const EngineState& s = engineState();
    const Tick end = songEndTick();
    if (started && end < 0 && options.seconds <= 0) {
      std::fprintf(stderr, "vlmtool: %s has no end (a looped track, the cycle or no notes): give --seconds\n",
                   options.file.c_str());
      started = false;
      result = 1;
    }
    const std::uint32_t startMs = clock.now();
    const std::uint32_t limitMs = options.seconds > 0 ? static_cast<std::uint32_t>(options.seconds * 1000) : 0;
    Renderer renderer(synth, wav, startMs);
    ProgressBar progress("rendering");
    auto clockText = [](Tick t) {
      const std::string text = formatClock(t);
      return text.substr(text.find_first_not_of(' '));
    };
    bool ok = started;
    while (ok) {
      bool finished = false;
      for (std::uint32_t t = 0; t < BLOCK_MS && !finished; t += STEP_MS) {
        clock.step();
        finished = sharedLoad(&s.stopped) != 0 || (end >= 0 && sharedLoad(&s.tickPos) >= end) ||
                   (limitMs > 0 && clock.now() - startMs >= limitMs);
      }
      ok = renderer.renderUntil(clock.now());
      if (finished) break;
      const Tick now = sharedLoad(&s.tickPos);
      if (limitMs > 0)
        progress.show(static_cast<double>(clock.now() - startMs) / limitMs);
      else
        progress.show(static_cast<double>(now - SONG_START) / std::max<Tick>(1, end - SONG_START),
                      clockText(now) + " of " + clockText(end));
    }
    progress.finish();
    if (ok) {
      clock.serve([] { transportStopEngine(true); });
      clock.advance(TAIL_MS);
      ok = renderer.renderUntil(clock.now());
    }
    if (result != 0 || !ok) {
      wav.discard();  // a render that did not end well leaves what was there before
    } else if (!wav.close()) {
      ok = false;
    }
    if (!ok && started) {
      if (!reportFileError(out)) std::fprintf(stderr, "vlmtool: %s: longer than a WAV file holds\n", out.c_str());
      result = 1;
    }
    if (missing) result = 1;  // rendered as asked, but tracks are missing
  }
  setTransportHooks({});
  clockForDelays = nullptr;
  stopEngine();
  setMultimediaBackend(MultimediaBackend::system);
  return result;
}
