// vlmtool play FILE: plays a song (or an imported Standard MIDI File) on an output device from
// the start position, in pattern or song mode, until the song ends, an entry marked stop is
// reached, the time given has passed or Ctrl+C; every sounding note is released at the end.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "model/engine_state.h"
#include "model/position_format.h"
#include "model/transport.h"
#include "platform/windowing/console_backend.h"
#include "shell/engine_link.h"
#include "platform/multimedia/gm_synth.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/device_choice.h"
#include "tools/vlmtool/song_playback.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);  // the program's timer

std::atomic<bool> interrupted{false};
void onInterrupt(int) { interrupted.store(true); }

// The poll's calls into the program: stopping is the transport's, and nothing is drawn.
class PlayHooks : public EngineLinkHooks {
 public:
  void stopTransport() override { transportStop(); }
  void stopEngineBookkeeping() override { transportStopEngine(true); }
};

// "bar:beat:note:tick 2:1:1:1  time 0:02 / 0:45": the transport's position and time displays
// with what their fields are, on one line that the next one overwrites.
void showPosition(Tick position, Tick end) {
  std::string fields;
  for (char c : formatPosition(position)) {
    if (c != ' ') fields += c;
    else if (!fields.empty() && fields.back() != ':') fields += ':';
  }
  auto trimmed = [](std::string text) { return text.substr(text.find_first_not_of(' ')); };
  std::printf("\rbar:beat:note:tick %s  time %s", fields.c_str(), trimmed(formatClock(position)).c_str());
  if (end >= 0) std::printf(" / %s", trimmed(formatClock(end)).c_str());
  std::fputs("   ", stdout);
  std::fflush(stdout);
}

}  // namespace

const CommandHelp playHelp = {
    "play", "play a song or MIDI file on a MIDI output",
    "FILE", 1, 1,
    "Plays a song file, or a Standard MIDI File imported into a new song, on a MIDI output device in\n"
    "real time, from the start position until the song ends, an arrangement entry marked stop, the\n"
    "time given or Ctrl+C. On a terminal the position is shown as it plays. At the end every note\n"
    "and the pedal are released (also after Ctrl+C, kill or a closed terminal). A MIDI file of more\n"
    "than 24 tracks plays whole: the tracks its import puts in the following patterns are merged\n"
    "into the first pattern's (not with --pattern).",
    playbackOptionHelp({
        {"--device", "D", "the output: its number in 'vlmtool devices' or (a unique part of) its name, e.g. synth "
                          "(default: the built-in GM synth, else device 1)"},
    }),
    false,
    "vlmtool play tune.mid --device synth",
};

int playRun(const CommandLine& line) {
  PlaybackOptions options;
  if (!readPlaybackOptions(line, options)) return 2;
  if (!inputFileOpens(options.file)) return 1;
  const std::vector<std::string> names = deviceEntryNames(DeviceDirection::Output);
  int device = defaultOutputEntry(names);
  if (const char* d = line.value("--device"))
    if (!chooseDevice("--device", d, names, device)) return 2;
  if (device == 0) {
    std::fputs("vlmtool: --device 0 is \"No device\": choose an output to play to (see vlmtool devices)\n", stderr);
    return 2;
  }

  if (startEngine([device, &options] {
        EngineState& s = engineState();
        s.memBlocksWanted = static_cast<std::int16_t>(poolBlocksFor(options.file, s.memBlocksWanted));
        s.deviceA = static_cast<std::int16_t>(device);
        s.deviceB = 0;
        s.deviceIn = 0;
      }) != 0)
    return 1;
  const EngineState& s = engineState();
  if (device >= s.outNameCount || s.hMidiOutA == 0) {
    const std::string name = device < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(device)] : "";
    std::fprintf(stderr, "vlmtool: output %d (%s) cannot be opened", device, name.c_str());
    if (name == GM_SYNTH_DEVICE_NAME)
      std::fputs(": no audio output (is the sound server running?); 'vlmtool render' needs none\n", stderr);
    else
      std::fputs(" (see vlmtool devices)\n", stderr);
    stopEngine();
    return 1;
  }
  if (!loadPlaybackSong(options)) {
    stopEngine();
    return 1;
  }
  // A song with tracks missing is played only on request, and never reads as a success.
  const bool missing = reportTracksLeftOut(options, "nothing played (--partial plays the rest)");
  if ((missing && !options.partial) || !startPlayback(options)) {
    stopEngine();
    return 1;
  }

  interrupted.store(false);
  // Closing the terminal ends playing as Ctrl+C does: with every note released.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, onInterrupt);
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  const Tick end = songEndTick();
  const auto started = std::chrono::steady_clock::now();
  auto nextShow = started;
  PlayHooks hooks;
  while (!interrupted.load()) {
    std::this_thread::sleep_for(POLL_INTERVAL);
    pollEngine(hooks);
    if (sharedLoad(&s.stopped)) break;  // an entry marked stop, the largest position, the takes
    const Tick now = sharedLoad(&s.tickPos);
    if (end >= 0 && now >= end) break;
    const auto elapsed = std::chrono::steady_clock::now() - started;
    if (options.seconds > 0 && std::chrono::duration<double>(elapsed).count() >= options.seconds) break;
    if (terminal && std::chrono::steady_clock::now() >= nextShow) {
      showPosition(now, end);
      nextShow += std::chrono::seconds(1);
    }
  }
  transportStopEngine(true);
  if (terminal) {
    showPosition(sharedLoad(&s.tickPos), end);
    std::fputc('\n', stdout);
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  stopEngine();
  return missing ? 1 : 0;
}
