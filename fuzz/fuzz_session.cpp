#include "fuzz/fuzz_session.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "model/engine_state.h"
#include "model/locate.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "model/transport.h"
#include "platform/multimedia/loopback_backend.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/console_backend.h"
#include "tests/support/chain_checker.h"
#include "shell/engine_link.h"

namespace {

constexpr int FUZZ_POOL_BLOCKS = 3;
bool started = false;
std::string scratchDir;

// The engine runs on the test devices' manual clock, stepped by this thread whenever the program
// side waits for an awaited request: a locate is then served at once instead of at the next
// housekeeping pass of a real timer, some 22 ms later.
bool awaitedRequestPending() {
  EngineState& s = engineState();
  return sharedLoad(&s.reqAllNotesOff) || sharedLoad(&s.reqAllNotesOffCc) || sharedLoad(&s.reqResetControllers) ||
         sharedLoad(&s.reqThruNotesOff) || sharedLoad(&s.reqTrackNotesOff);
}

std::mutex clockLock;  // one timer pass at a time, as the real timer runs them

void stepClock() {
  std::lock_guard<std::mutex> hold(clockLock);
  setLoopbackClock(loopbackClock() + 2);
  tickLoopbackTimers();
}

void serveRequests() {
  for (;;) {
    if (awaitedRequestPending()) {
      stepClock();
    } else {
      std::this_thread::yield();
    }
  }
}

void removeScratchDir() {
  if (!scratchDir.empty()) {
    const std::string command = "rm -rf '" + scratchDir + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz: %s was not removed\n", scratchDir.c_str());
  }
}

}  // namespace

void beginInput() {
  // A dialog path or answer one input queued and did not use must not reach the next.
  consoleBackend().clear();
  if (started) return;
  char pattern[] = "/tmp/vlmfuzz-XXXXXX";
  if (!mkdtemp(pattern)) finding("no scratch directory");
  scratchDir = pattern;
  std::atexit(removeScratchDir);
  if (!setMultimediaBackend(MultimediaBackend::loopback)) finding("the manual clock cannot be chosen");
  // A small pool, as a user's default, so that each check walks few chunks and songs that do not
  // fit are met often. The engine stays up to the process's end: its memory is the song's.
  if (startEngine([] {
        EngineState& s = engineState();
        s.memBlocksWanted = FUZZ_POOL_BLOCKS;
        s.deviceA = s.deviceB = s.deviceIn = 0;
      }) != 0)
    finding("the engine did not start");
  started = true;
  std::thread(serveRequests).detach();
}

std::string scratchPath(const std::string& name) { return scratchDir + "/" + name; }

void writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) finding("cannot write " + path);
}

Bytes readScratch(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void requireSoundPool(const char* after) {
  const ::testing::AssertionResult sound = poolIsConsistent();
  if (!sound) finding(std::string("after ") + after + ": " + sound.message());
}

void visitSongPositions() {
  EngineState& s = engineState();
  const std::uint8_t mode = s.songMode;
  for (std::uint8_t songMode : {std::uint8_t{0}, std::uint8_t{1}}) {
    s.songMode = songMode;
    locate(startPosition(true));
    locate(s.leftLocator);
    locate(s.rightLocator);
    for (int e = 0; e <= ARRANGEMENT_END; ++e) {
      locate(entryStart(e));
      locate(entryRecord(e).endTick - 1);
    }
    prepareCycle();
  }
  s.songMode = mode;
  locate(startPosition(false));
  requireSoundPool("locating");
}

void playAWhile(int steps) {
  transportPlay();
  for (int i = 0; i < steps; ++i) stepClock();
  transportStop();
  requireSoundPool("playing");
}

void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}
