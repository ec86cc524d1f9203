// vlmtool record FILE: records from an input device into a track of a song file (a new song when
// the file does not exist yet), in real time, and saves the song when the recording ends: after
// --seconds, at Ctrl+C, at the punch-out of --punch, or when the recording memory is full. With
// --out, what is played goes through MIDI thru (with the track's channel and transposition) to
// that output. Questions take the answers the options give: --overdub answers "Use overdub
// instead?" with Yes (otherwise No, replace), and the file is replaced when it is saved.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "model/engine_state.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/transport.h"
#include "platform/multimedia/posted_messages.h"
#include "platform/windowing/console_backend.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "shell/engine_link.h"
#include "tools/vlmtool/song_playback.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);  // the program's timer
constexpr int SONG_FILE_PATTERNS = 17;                          // the take pattern is not stored

std::atomic<bool> interrupted{false};
void onInterrupt(int) { interrupted.store(true); }

int usage() {
  std::fputs("Usage: vlmtool record FILE [--in N] [--out N] [--track T] [--pattern P] [--overdub] "
             "[--punch LEFT RIGHT] [--cycle LEFT RIGHT] [--seconds S]\n",
             stderr);
  return 2;
}

struct RecordOptions {
  std::string file;
  int input = 1;
  int output = 0;  // 0: no thru
  int track = 1;
  int pattern = 0;  // 0: the song's current pattern
  bool overdub = false;
  const char* punch[2] = {nullptr, nullptr};
  const char* cycle[2] = {nullptr, nullptr};
  double seconds = 0;
};

bool number(const char* option, const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) {
    std::fprintf(stderr, "vlmtool: %s %s: give a number from %d to %d\n", option, text, low, high);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

// 0 parsed, 2 bad usage.
int parseOptions(int argc, char** argv, RecordOptions& o) {
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    auto has = [&](int values) { return i + values < argc; };
    if (std::strcmp(a, "--in") == 0 || std::strcmp(a, "--out") == 0) {
      if (!has(1)) return usage();
      if (!number(a, argv[++i], a[2] == 'i' ? 1 : 0, 99, a[2] == 'i' ? o.input : o.output)) return 2;
    } else if (std::strcmp(a, "--track") == 0) {
      if (!has(1) || !number(a, argv[++i], 1, TRACKS_PER_PATTERN, o.track)) return 2;
    } else if (std::strcmp(a, "--pattern") == 0) {
      if (!has(1) || !number(a, argv[++i], 1, SONG_FILE_PATTERNS, o.pattern)) return 2;
    } else if (std::strcmp(a, "--overdub") == 0) {
      o.overdub = true;
    } else if (std::strcmp(a, "--punch") == 0 || std::strcmp(a, "--cycle") == 0) {
      if (!has(2)) return usage();
      const char** pair = a[2] == 'p' ? o.punch : o.cycle;
      pair[0] = argv[++i];
      pair[1] = argv[++i];
    } else if (std::strcmp(a, "--seconds") == 0) {
      if (!has(1)) return usage();
      char* end = nullptr;
      o.seconds = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || o.seconds <= 0) {
        std::fprintf(stderr, "vlmtool: --seconds %s: give a time above 0\n", argv[i]);
        return 2;
      }
    } else if (!takeConsoleOption(a)) {
      if (a[0] == '-' || !o.file.empty()) return usage();
      o.file = a;
    }
  }
  if (o.file.empty()) return usage();
  if (o.punch[0] && o.cycle[0]) {
    std::fputs("vlmtool: --punch and --cycle do not go together\n", stderr);
    return 2;
  }
  return 0;
}

bool parseLocators(const char* const pair[2]) {
  Tick left = 0, right = 0;
  if (!parsePosition(pair[0], left) || !parsePosition(pair[1], right)) return false;
  EngineState& s = engineState();
  s.leftLocator = left;
  s.rightLocator = right;
  return true;
}

// The poll's calls into the program: the transport stops (memory full, largest position), and a
// punch-out ends the recording.
class RecordHooks : public EngineLinkHooks {
 public:
  bool done = false;
  void stopTransport() override {
    transportStop();
    done = true;
  }
  void stopEngineBookkeeping() override {
    transportStopEngine(true);
    done = true;
  }
  void finishPunch() override {
    finishRecording();
    done = true;
  }
};

void drainPostedMessages() {
  PostedMessage m;
  while (takePostedMessage(m)) handleEngineMessage(m);
}

int countEvents(const TrackRecord& t) {
  if (!t.hasData) return 0;
  int n = 0;
  FarPtr e = t.firstEvent;
  if (!isChainEnd(e) && !isEventKind(getKind(e))) e = nextEvent(e);
  for (; !isChainEnd(e); e = nextEvent(e)) ++n;
  return n;
}

}  // namespace

int runRecord(int argc, char** argv) {
  RecordOptions o;
  if (const int bad = parseOptions(argc, argv, o)) return bad;

  if (startEngine([&o] {
        EngineState& s = engineState();
        s.deviceA = static_cast<std::int16_t>(o.output);
        s.deviceB = 0;
        s.deviceIn = static_cast<std::int16_t>(o.input);
      }) != 0)
    return 1;
  EngineState& s = engineState();
  if (o.input >= s.inNameCount || s.hMidiIn == 0) {
    std::fprintf(stderr, "vlmtool: input %d cannot be opened (see vlmtool devices)\n", o.input);
    stopEngine();
    return 1;
  }
  if (o.output > 0 && (o.output >= s.outNameCount || s.hMidiOutA == 0)) {
    std::fprintf(stderr, "vlmtool: output %d cannot be opened (see vlmtool devices)\n", o.output);
    stopEngine();
    return 1;
  }
  struct stat info {};
  if (stat(o.file.c_str(), &info) == 0) {
    if (!setSongPath(o.file.c_str()) || !loadSong(1)) {
      std::fprintf(stderr, "vlmtool: %s was not loaded\n", o.file.c_str());
      stopEngine();
      return 1;
    }
  }

  s.songMode = 0;
  if (o.pattern > 0) s.currentPattern = static_cast<std::int16_t>(o.pattern - 1);
  s.currentTrack = static_cast<std::int16_t>(o.track - 1);
  const int pattern = recordingPattern();
  const TrackRecord& record = trackRecord(pattern, s.currentTrack);
  // MIDI thru plays with the selected track's parameters.
  s.midiThru = o.output > 0 ? 1 : 0;
  s.thruPort = 0;
  s.thruChannel = record.channel;
  s.thruTranspose = record.transpose;
  s.thruVelocity = record.velocity;
  s.thruCompress = record.compress;
  setTransportHooks({nullptr, &takeOverRecording, nullptr});

  bool started = false;
  if (o.punch[0]) {
    if (parseLocators(o.punch)) {
      s.cycle = 0;
      s.punch = 1;
      transportPlay();
      started = true;
    }
  } else {
    s.cycle = 0;
    if (!o.cycle[0] || parseLocators(o.cycle)) {
      if (o.cycle[0]) s.cycle = 1;
      if (record.hasData) consoleBackend().queueAnswer(o.overdub ? ConsoleAnswer::Yes : ConsoleAnswer::No);
      started = startRecording(askRecordMode()) == 1;
    }
  }
  if (!started) {
    setTransportHooks({});
    stopEngine();
    return 1;
  }
  std::printf("Recording into pattern %d track %d\n", pattern + 1, o.track);
  std::fflush(stdout);

  interrupted.store(false);
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
  const auto begin = std::chrono::steady_clock::now();
  RecordHooks hooks;
  while (!interrupted.load() && !hooks.done) {
    std::this_thread::sleep_for(POLL_INTERVAL);
    drainPostedMessages();
    pollEngine(hooks);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    if (o.seconds > 0 && std::chrono::duration<double>(elapsed).count() >= o.seconds) break;
  }
  transportStopEngine(true);  // takes the recording over unless the poll did
  drainPostedMessages();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::printf("Recorded %d events into pattern %d track %d\n", countEvents(trackRecord(pattern, s.currentTrack)),
              pattern + 1, o.track);

  int status = 0;
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);  // replace the file
  consoleBackend().queueFilePath(o.file);
  if (!saveSong()) {
    std::fprintf(stderr, "vlmtool: %s was not written\n", o.file.c_str());
    status = 1;
  }
  consoleBackend().clear();
  setTransportHooks({});
  stopEngine();
  return status;
}
