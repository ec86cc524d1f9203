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
#include "tools/vlmtool/song_playback.h"

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);  // the program's timer

std::atomic<bool> interrupted{false};
void onInterrupt(int) { interrupted.store(true); }

int usage() {
  std::fputs("Usage: vlmtool play FILE [--device N] [--song] [--pattern P] [--from POSITION] [--cycle] "
             "[--seconds S]\n",
             stderr);
  return 2;
}

// The poll's calls into the program: stopping is the transport's, and nothing is drawn.
class PlayHooks : public EngineLinkHooks {
 public:
  void stopTransport() override { transportStop(); }
  void stopEngineBookkeeping() override { transportStopEngine(true); }
};

void showPosition(Tick position) {
  std::printf("\r%s  %s", formatPosition(position).c_str(), formatClock(position).c_str());
  std::fflush(stdout);
}

}  // namespace

int runPlay(int argc, char** argv) {
  PlaybackOptions options;
  int device = 1;
  for (int i = 0; i < argc; ++i) {
    bool bad = false;
    if (takePlaybackOption(argc, argv, i, options, bad)) {
      if (bad) return 2;
    } else if (std::strcmp(argv[i], "--device") == 0) {
      char* end = nullptr;
      if (++i == argc) return usage();
      device = static_cast<int>(std::strtol(argv[i], &end, 10));
      if (end == argv[i] || *end != '\0' || device < 1) {
        std::fprintf(stderr, "vlmtool: --device %s: give an output number of vlmtool devices (1 or more)\n", argv[i]);
        return 2;
      }
    } else if (!takeConsoleOption(argv[i])) {
      if (argv[i][0] == '-' || !options.file.empty()) return usage();
      options.file = argv[i];
    }
  }
  if (options.file.empty()) return usage();

  if (startEngine([device] {
        EngineState& s = engineState();
        s.deviceA = static_cast<std::int16_t>(device);
        s.deviceB = 0;
        s.deviceIn = 0;
      }) != 0)
    return 1;
  const EngineState& s = engineState();
  if (device >= s.outNameCount || s.hMidiOutA == 0) {
    std::fprintf(stderr, "vlmtool: output %d cannot be opened (see vlmtool devices)\n", device);
    stopEngine();
    return 1;
  }
  if (!loadPlaybackSong(options) || !startPlayback(options)) {
    stopEngine();
    return 1;
  }

  interrupted.store(false);
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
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
      showPosition(now);
      nextShow += std::chrono::seconds(1);
    }
  }
  transportStopEngine(true);
  if (terminal) {
    showPosition(sharedLoad(&s.tickPos));
    std::fputc('\n', stdout);
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  stopEngine();
  return 0;
}
