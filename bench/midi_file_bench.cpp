// Standard MIDI File import and export of a large file, against independent programs in the same
// run. The file is generated here: format 1, a conductor with tempo changes and 64 tracks of notes
// (running status) and controllers, 320,000 events in all.
//
// Import is timed against reading the file's bytes alone (8192-byte blocks, as our reader reads
// them), Debian's midicsv converting it to CSV, and libsmf loading it. Export (the imported song's
// three patterns, 64 tracks) is timed against writing the same number of bytes, csvmidi writing
// the file from midicsv's CSV, and libsmf saving what it loaded. Each figure is the best of
// several runs; the ratios are ours against each reference.
//
//   build-*/bench/vlm_bench_midi_file
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/engine_state.h"
#include "engine/pool.h"
#include "files/file_buffer.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/chain_walk.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "platform/memory/global_memory.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/windowing_backend.h"

#if defined(VLM_BENCH_HAVE_SMF)
#include <smf.h>
#endif

namespace {

constexpr int TRACKS = 64;
// Note ons and note offs together, so 2,500 notes. The controllers come on top, one at every 50th
// event: 100 a track.
constexpr int EVENTS_PER_TRACK = 5000;
constexpr int RUNS = 7;
constexpr int POOL_BLOCKS = 40;  // 12,800 chunks: room for 409,600 slots

// Answers every box and dialog without a word: the figures are the only output.
class QuietBackend : public WindowingBackend {
 public:
  // The path the next file dialog returns; it has to be set before each export.
  std::string nextPath;
  // Answers Yes to a question and Ok to anything else, so that no run stops to wait for a user.
  BoxAnswer showMessageBox(std::string_view, BoxIcon, BoxButtons buttons) override {
    return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  }
  std::optional<std::string> runFileDialog(const FileDialogRequest&) override { return nextPath; }
  void showCursor(CursorShape) override {}
  void showWindowTitle(std::string_view) override {}
};

void put(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
  out.insert(out.end(), bytes);
}
// Writes the low n bytes of v, highest first, as MIDI files store numbers: 480 in two bytes is 01
// E0.
void putBig(std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Writes a delta time in groups of seven bits. They are collected lowest first and written in
// reverse, with the top bit set on all but the last: 1920 becomes 8F 00, and 0 is a single 00.
// Five bytes are enough for 32 bits.
void putVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[5];
  int n = 0;
  b[n++] = v & 0x7F;
  while (v >>= 7) b[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n) out.push_back(b[--n]);
}
// The length stands before the contents, so the body must be complete before it is added.
void putChunk(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& body) {
  put(file, {'M', 'T', 'r', 'k'});
  putBig(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> makeFile() {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  // One more than TRACKS, for the conductor.
  putBig(file, TRACKS + 1, 2);
  putBig(file, 480, 2);
  std::vector<std::uint8_t> conductor;
  // A tempo change every 1920 ticks, four quarter notes at 480 ticks each. The tempo goes from
  // 400,000 to 499,000 microseconds per quarter note, about 150 down to 120 beats a minute.
  for (int i = 0; i < 100; ++i) {
    putVarLen(conductor, i == 0 ? 0 : 1920);
    put(conductor, {0xFF, 0x51, 0x03});
    putBig(conductor, 400000 + static_cast<std::uint32_t>(i) * 1000, 3);
  }
  put(conductor, {0x00, 0xFF, 0x2F, 0x00});
  putChunk(file, conductor);
  // A small generator with a fixed seed makes the same file every time. The shift drops the low
  // bits, which repeat after short periods in a generator of this kind.
  std::uint32_t seed = 12345;
  auto rnd = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int t = 0; t < TRACKS; ++t) {
    const auto channel = static_cast<std::uint8_t>(t % 16);
    std::vector<std::uint8_t> body;
    put(body, {0x00, 0xFF, 0x03, 0x05, 'T', 'r', 'a', 'c', 'k'});
    // The status byte in force for running status; 0 means that the next event has to write its
    // own.
    std::uint8_t status = 0;
    for (int e = 0; e < EVENTS_PER_TRACK; e += 2) {
      const auto note = static_cast<std::uint8_t>(36 + rnd() % 48);
      // A controller has a status of its own and ends the running status, so the note on after it
      // is written with its status byte.
      if (e % 50 == 0) {
        putVarLen(body, 0);
        put(body, {static_cast<std::uint8_t>(0xB0 | channel), 7, static_cast<std::uint8_t>(rnd() % 128)});
        status = 0;
        putVarLen(body, rnd() % 60);
        put(body, {static_cast<std::uint8_t>(0x90 | channel), note, 100});
        status = static_cast<std::uint8_t>(0x90 | channel);
      } else {
        putVarLen(body, rnd() % 60);
        if (status != (0x90 | channel)) body.push_back(static_cast<std::uint8_t>(0x90 | channel));
        status = static_cast<std::uint8_t>(0x90 | channel);
        // At least 1, because velocity 0 is used for the note offs.
        put(body, {note, static_cast<std::uint8_t>(1 + rnd() % 127)});
      }
      putVarLen(body, 60 + rnd() % 200);
      put(body, {note, 0});  // note off as note on with velocity 0, running status
    }
    put(body, {0x00, 0xFF, 0x2F, 0x00});
    putChunk(file, body);
  }
  return file;
}

// Only run is timed; prepare does its work before the clock starts.
double bestSeconds(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < RUNS; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void setUpSong() {
  std::memset(&engineState(), 0, sizeof(EngineState));
  EngineState& st = engineState();
  st.stopped = 1;
  st.memBlocksWanted = POOL_BLOCKS;
  // A pool that was built but has fewer blocks than asked for is refused too, as the imported song
  // might not fit.
  if (buildPool() != 0 || poolBlockCount() < POOL_BLOCKS) {
    std::fprintf(stderr, "no pool of %d blocks\n", POOL_BLOCKS);
    std::exit(1);
  }
  st.trackTable = globalLock(globalAlloc(sizeof(PatternRecord) * PATTERN_COUNT, true));
  // The pointer is set one entry into the block, so that the entry just before the first one is
  // still inside the allocation.
  st.arrangement = globalLock(globalAlloc(sizeof(ArrangementEntry) * ARRANGEMENT_ALLOCATED, true)) +
                   sizeof(ArrangementEntry);
  if (!startUpSongStructure()) std::exit(1);
}

// Run before each import, so that every import starts from an empty song and the pool doesn't have
// to hold two.
void releaseAllTracks() {
  for (int p = 0; p < PATTERN_COUNT; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) releaseTrack(p, t);
}

// Follows each track's chain until a slot that is not an event, which ends it.
int countEvents() {
  int events = 0;
  for (int p = 0; p < PATTERN_COUNT; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (trackRecord(p, t).hasData)
        for (FarPtr s = trackRecord(p, t).firstEvent; isEventKind(getKind(s)); s = nextEvent(s)) ++events;
  return events;
}

// Takes both times in seconds. A ratio below 1 means that ours was faster.
void report(double ours, const char* reference, double theirs) {
  std::printf("  %-30s %8.2f ms   ours / theirs = %.2f\n", reference, theirs * 1000, ours / theirs);
}

}  // namespace

int main() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char dirTemplate[] = "/tmp/vlmbenchXXXXXX";
  if (!mkdtemp(dirTemplate)) return 1;
  const std::string dir = dirTemplate;
  const std::string midi = dir + "/big.mid", csv = dir + "/big.csv";
  const std::vector<std::uint8_t> bytes = makeFile();
  if (FILE* f = std::fopen(midi.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  QuietBackend quiet;
  setWindowingBackend(&quiet);
  setUpSong();

  // Import.
  const double ours = bestSeconds(releaseAllTracks, [&] {
    // The import takes its path from this global and not from an argument.
    filePath = midi;
    if (!importMidiFile(1, 0, 1)) std::exit(1);
  });
  // The last import is still in memory here; it is counted now and exported below.
  std::printf("Import of %zu bytes, %d tracks, %d events: %.2f ms\n", bytes.size(), TRACKS, countEvents(),
              ours * 1000);
  const double readOnly = bestSeconds([] {}, [&] {
    const int h = fileOpen(midi.c_str(), FILE_READ);
    std::uint8_t block[8192];
    // The bytes are dropped; the loop ends at the end of the file or on an error.
    while (fileRead(h, block, sizeof block) > 0) {
    }
    fileClose(h);
  });
  report(ours, "reading the bytes alone", readOnly);
  // The CSV file stays behind as the input of csvmidi further down. The time includes starting the
  // shell and the program.
  const std::string toCsv = "midicsv '" + midi + "' '" + csv + "'";
  const double midicsv = bestSeconds([] {}, [&] {
    if (std::system(toCsv.c_str()) != 0) std::exit(1);
  });
  report(ours, "midicsv converting it", midicsv);
#if defined(VLM_BENCH_HAVE_SMF)
  smf_t* loaded = nullptr;
  // The song from the previous run is freed outside the timing. The one from the last run is kept
  // for smf_save.
  const double smfLoad = bestSeconds([&] {
    if (loaded) smf_delete(loaded);
    loaded = nullptr;
  }, [&] { loaded = smf_load(midi.c_str()); });
  if (!loaded) return 1;
  report(ours, "libsmf loading it", smfLoad);
#endif

  // Export of the imported song: its three patterns.
  std::size_t written = 0;
  const double exported = bestSeconds([] {}, [&] {
    // Reset in each run, so that it ends up as the size of one export and not the sum of all runs.
    written = 0;
    for (int p = 0; p < 3; ++p) {
      quiet.nextPath = dir + "/out" + std::to_string(p) + ".mid";
      // Removed first, so that every run creates its file instead of finding the one from the run
      // before.
      std::remove(quiet.nextPath.c_str());
      if (!exportMidiFile(p)) std::exit(1);
      written += std::filesystem::file_size(quiet.nextPath);
    }
  });
  std::printf("Export of the same song, 3 patterns, %zu bytes: %.2f ms\n", written, exported * 1000);
  const std::string rewritten = dir + "/rewritten.mid";
  // Writes the size of the export in blocks of 8192 bytes, the last one shortened: 20,000 bytes
  // would go out as 8192, 8192 and 3616.
  const double writeOnly = bestSeconds([] {}, [&] {
    static const std::uint8_t block[8192] = {};
    const int h = fileCreate(rewritten.c_str());
    for (std::size_t at = 0; at < written; at += sizeof block)
      fileWrite(h, block, std::min(sizeof block, written - at));
    fileClose(h);
  });
  report(exported, "writing as many bytes alone", writeOnly);
  const std::string fromCsv = "csvmidi '" + csv + "' '" + rewritten + "'";
  const double csvmidi = bestSeconds([] {}, [&] {
    if (std::system(fromCsv.c_str()) != 0) std::exit(1);
  });
  report(exported, "csvmidi writing it from CSV", csvmidi);
#if defined(VLM_BENCH_HAVE_SMF)
  const double smfSave = bestSeconds([] {}, [&] {
    if (smf_save(loaded, rewritten.c_str()) != 0) std::exit(1);
  });
  report(exported, "libsmf saving it", smfSave);
  smf_delete(loaded);
#endif
  // quiet is a local of main, so the backend is taken out before it is destroyed.
  setWindowingBackend(nullptr);
  std::string clean = "rm -rf '" + dir + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
