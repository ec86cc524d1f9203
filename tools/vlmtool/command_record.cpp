// vlmtool record FILE: records from an input device into a track of a song file (a new song when
// the file does not exist yet), in real time, and saves the song when the recording ends: after
// --seconds, at Ctrl+C, at the punch-out of --punch, or when the recording memory is full. With
// --out, what is played goes through MIDI thru (with the track's channel and transposition) to
// that output. Questions take the answers the options give: --overdub answers "Use overdub
// instead?" with Yes (otherwise No, replace), and the file is replaced when it is saved.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "model/engine_state.h"
#include "files/song_file.h"
#include "model/transport.h"
#include "platform/multimedia/multimedia.h"
#include "platform/multimedia/posted_messages.h"
#include "platform/windowing/console_backend.h"
#include "processing/recording.h"
#include "processing/take_over.h"
#include "shell/engine_link.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/device_choice.h"
#include "tools/vlmtool/song_playback.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);  // the program's timer
constexpr int SONG_FILE_PATTERNS = 17;                          // the take pattern is not stored

std::atomic<bool> interrupted{false};
void onInterrupt(int) { interrupted.store(true); }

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

// 0 read, 2 bad usage (the message was printed).
int readOptions(const CommandLine& line, RecordOptions& o) {
  o.file = line.operands().front();
  if (const char* v = line.value("--track"); v && !number("--track", v, 1, TRACKS_PER_PATTERN, o.track)) return 2;
  if (const char* v = line.value("--pattern"); v && !number("--pattern", v, 1, SONG_FILE_PATTERNS, o.pattern)) return 2;
  o.overdub = line.has("--overdub");
  for (const char* option : {"--punch", "--cycle"}) {
    const std::vector<std::string>& pair = line.values(option);
    if (pair.empty()) continue;
    const char** into = option[2] == 'p' ? o.punch : o.cycle;
    into[0] = pair[0].c_str();
    into[1] = pair[1].c_str();
  }
  if (const char* v = line.value("--seconds")) {
    char* end = nullptr;
    o.seconds = std::strtod(v, &end);
    if (end == v || *end != '\0' || !(o.seconds > 0)) {
      std::fprintf(stderr, "vlmtool: --seconds %s: give a time above 0\n", v);
      return 2;
    }
  }
  if (o.punch[0] && o.cycle[0]) {
    std::fputs("vlmtool: --punch and --cycle do not go together\n", stderr);
    return 2;
  }
  const std::vector<std::string> inputs = deviceEntryNames(DeviceDirection::Input);
  if (const char* v = line.value("--in"); v && !chooseDevice("--in", v, inputs, o.input)) return 2;
  if (const char* v = line.value("--out")) {
    if (!chooseDevice("--out", v, deviceEntryNames(DeviceDirection::Output), o.output)) return 2;
  }
  if (o.input == 0) {
    std::fputs("vlmtool: --in 0 is \"No device\": choose an input to record from (see vlmtool devices)\n", stderr);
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


}  // namespace

const CommandHelp recordHelp = {
    "record", "record from a MIDI input into a song file",
    "FILE", 1, 1,
    "Records from a MIDI input into a track of the song file FILE (a new song when it does not exist\n"
    "yet), in real time, and saves the song when the recording ends: after --seconds, at Ctrl+C (or\n"
    "kill, or a closed terminal), at the punch-out of --punch, or when the recording memory is full.\n"
    "A track that holds data is replaced unless --overdub is given.",
    {
        {"--in", "D", "the input: its number in 'vlmtool devices' or (a unique part of) its name (default: input 1)"},
        {"--out", "D", "play what comes in through MIDI thru to this output, with the track's channel and "
                       "transposition (default: no thru)"},
        {"--track", "T", "the track to record into, 1 to 24 (default: 1)"},
        {"--pattern", "P", "the pattern, 1 to 17 (default: the song's current pattern)"},
        {"--overdub", nullptr, "add to what the track holds (default: replace it)"},
        {"--punch", "LEFT RIGHT", "record only between these positions (ticks or bar:beat) while playing from the start"},
        {"--cycle", "LEFT RIGHT", "repeat between these positions; each pass becomes a take"},
        {"--seconds", "S", "stop after S seconds (default: at Ctrl+C)"},
    },
    false,
    "vlmtool record song.sng --in keyboard --track 2 --seconds 30",
};

int recordRun(const CommandLine& line) {
  RecordOptions o;
  if (const int bad = readOptions(line, o)) return bad;
  struct stat info {};
  const bool existing = stat(o.file.c_str(), &info) == 0;
  if (existing && !inputFileOpens(o.file)) return 1;
  // A recording that could not be saved would be lost: the folder must take the new file.
  const std::size_t slash = o.file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : o.file.substr(0, slash + 1);
  if (access(folder.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "vlmtool: %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }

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
  if (existing && !loadSongFile(o.file)) {
    stopEngine();
    return 1;
  }

  s.songMode = 0;
  if (o.pattern > 0) s.currentPattern = static_cast<std::int16_t>(o.pattern - 1);
  s.currentTrack = static_cast<std::int16_t>(o.track - 1);
  const int pattern = recordingPattern();
  const TrackRecord& record = trackRecord(pattern, s.currentTrack);
  // MIDI thru plays with the selected track's parameters.
  s.midiThru = o.output > 0 ? 1 : 0;
  sharedStore(&s.thruPort, std::int16_t{0});
  sharedStore(&s.thruChannel, record.channel);
  sharedStore(&s.thruTranspose, record.transpose);
  sharedStore(&s.thruVelocity, record.velocity);
  sharedStore(&s.thruCompress, record.compress);
  setTransportHooks({nullptr, &takeOverRecording, nullptr, &awaitOutputsReady});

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
  // Closing the terminal ends the recording as Ctrl+C does: released, taken over and saved.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, onInterrupt);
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
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  std::printf("Recorded %d events into pattern %d track %d\n", trackEventCount(trackRecord(pattern, s.currentTrack)),
              pattern + 1, o.track);

  int status = 0;
  consoleBackend().queueAnswer(ConsoleAnswer::Yes);  // replace the file
  if (!saveSongFile(o.file)) status = 1;
  consoleBackend().clear();
  setTransportHooks({});
  stopEngine();
  return status;
}
