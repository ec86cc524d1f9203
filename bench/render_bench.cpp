// Rendering speed: vlmtool render of a five-minute song against FluidSynth's own command line
// rendering the same song as a Standard MIDI File with the same SoundFont, in the same run.
//
// The song is built here in song memory (eight tracks at 120 beats per minute: chords, bass,
// drums, strings, a melody and three more parts, about 25,000 events), saved as a song file and
// exported as a Standard MIDI File by the program's own writers. Each command runs three times,
// in turns; the best time of each is kept and the ratio given. Goal: vlmtool within 1.05 times
// FluidSynth's time.
//
//   build-*/bench/vlm_bench_render [SOUNDFONT]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_export.h"
#include "files/song_file.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/time_base.h"
#include "platform/multimedia/gm_synth.h"
#include "platform/windowing/console_backend.h"
#include "shell/engine_link.h"

namespace {

constexpr int BEATS = 600;  // five minutes at 120 beats per minute
constexpr int RUNS = 3;

struct Event {
  Tick time;
  int kind;  // status with channel
  int data1;
  int data2;
};

bool writeTrack(int t, int channel, std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  FarPtr at = beginChain();
  for (const Event& e : events) {
    const EventSlot slot = makeEventSlot(static_cast<std::uint8_t>(e.data1), static_cast<std::uint8_t>(e.data2),
                                         static_cast<std::uint32_t>(e.time), static_cast<std::uint8_t>(e.kind));
    if (!putSlot(at, slot)) return false;
  }
  if (!terminateChain(at)) return false;
  const FarPtr lastChunk = engineState().writeChunk;
  const FarPtr first = engineState().recStart;
  detachChain();
  TrackRecord& track = trackRecord(0, t);
  countChain(lastChunk, 0, t);
  track.firstEvent = track.playEvent = first;
  track.hasData = 1;
  track.channel = static_cast<std::uint8_t>(channel);
  return true;
}

// Notes of `length` ticks at every `every` ticks, pitches from `pitches` in turn.
std::vector<Event> part(int channel, int program, Tick every, Tick length, const std::vector<int>& pitches,
                        int velocity, int voices = 1) {
  std::vector<Event> events = {{SONG_START, 0xC0 | channel, program, 0}, {SONG_START, 0xB0 | channel, 7, 100}};
  int n = 0;
  for (Tick t = SONG_START; t < SONG_START + BEATS * 192; t += every, ++n) {
    for (int v = 0; v < voices; ++v) {
      const int pitch = pitches[(n + v * 2) % pitches.size()] + v * 4;
      events.push_back({t, 0x90 | channel, pitch, velocity - 8 * v});
      events.push_back({t + length, 0x80 | channel, pitch, 64});
    }
  }
  return events;
}

bool buildSong() {
  const std::vector<int> scale = {60, 62, 64, 65, 67, 69, 71, 72};
  const std::vector<int> bass = {36, 36, 43, 41};
  struct Part {
    int channel;
    std::vector<Event> events;
  };
  std::vector<Part> parts;
  parts.push_back({0, part(0, 0, 192, 180, scale, 90, 3)});       // piano chords, every beat
  parts.push_back({1, part(1, 33, 96, 90, bass, 100)});            // bass, eighths
  parts.push_back({9, part(9, 0, 48, 24, {36, 42, 38, 42}, 100)});  // drums, sixteenths
  parts.push_back({2, part(2, 48, 768, 760, {48, 55, 53, 50}, 70, 2)});  // strings, a bar long
  parts.push_back({3, part(3, 73, 96, 80, {72, 74, 76, 79, 77, 76, 74, 72}, 85)});  // flute melody
  parts.push_back({4, part(4, 24, 192, 100, {55, 59, 62, 67}, 75, 2)});  // guitar
  parts.push_back({5, part(5, 61, 384, 300, {60, 64, 67}, 80)});          // brass
  parts.push_back({6, part(6, 11, 144, 60, {84, 79, 76, 72}, 60)});       // vibraphone
  for (std::size_t t = 0; t < parts.size(); ++t)
    if (!writeTrack(static_cast<int>(t), parts[t].channel, parts[t].events)) return false;
  return true;
}

double timeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string soundFont = argc > 1 ? argv[1] : DEFAULT_GM_SOUNDFONT;
  char dir[] = "/tmp/vlmrenderXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string song = std::string(dir) + "/SONG.SNG", midi = std::string(dir) + "/SONG.MID";
  const std::string ours = std::string(dir) + "/ours.wav", theirs = std::string(dir) + "/fluidsynth.wav";

  if (startEngine([] {
        EngineState& s = engineState();
        s.memBlocksWanted = 10;
        s.deviceA = s.deviceB = s.deviceIn = 0;
      }) != 0)
    return 1;
  if (!buildSong()) {
    std::fputs("the pool is too small for the song\n", stderr);
    return 1;
  }
  consoleBackend().setStandingAnswer(ConsoleAnswer::Yes);
  consoleBackend().queueFilePath(song);
  const bool saved = saveSong() == 1;
  consoleBackend().queueFilePath(midi);
  const bool exported = exportMidiFile(0) == 1;
  stopEngine();
  if (!saved || !exported) {
    std::fputs("the song could not be written\n", stderr);
    return 1;
  }

  const std::string renderCommand =
      std::string(VLMTOOL_PATH) + " render " + song + " " + ours + " --soundfont " + soundFont + " >/dev/null";
  const std::string fluidCommand =
      "fluidsynth -ni -F " + theirs + " -r 44100 " + soundFont + " " + midi + " >/dev/null 2>&1";
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int run = 0; run < RUNS; ++run) {
    bestOurs = std::min(bestOurs, timeCommand(renderCommand));
    bestTheirs = std::min(bestTheirs, timeCommand(fluidCommand));
  }
  std::printf("Rendering a %d-beat song (5:00 at 120 beats per minute) to 44.1 kHz stereo WAV, best of %d:\n", BEATS,
              RUNS);
  std::printf("  vlmtool render        %.3f s\n", bestOurs);
  std::printf("  fluidsynth -ni -F     %.3f s\n", bestTheirs);
  std::printf("  ratio %.3f (goal: at most 1.05)\n", bestOurs / bestTheirs);
  // What each wrote, so that the two renders can be seen to cover the same song.
  for (const std::string& wav : {ours, theirs}) {
    std::FILE* f = std::fopen(wav.c_str(), "rb");
    long bytes = 0;
    if (f && std::fseek(f, 0, SEEK_END) == 0) bytes = std::ftell(f);
    if (f) std::fclose(f);
    std::printf("  %-20s %.1f s of audio\n", wav.substr(wav.rfind('/') + 1).c_str(), (bytes - 44) / 4.0 / 44100.0);
  }
  std::system(("rm -rf " + std::string(dir)).c_str());
  return 0;
}
