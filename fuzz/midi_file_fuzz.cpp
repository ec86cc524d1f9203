// Standard MIDI Files from outside: imported into a new song as `vlmtool import` does. What was
// imported must keep every chain invariant and survive every position a user can move to; the
// first pattern exported and imported again must export to the same bytes.
#include <cstddef>
#include <cstdint>

#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "fuzz/fuzz_session.h"
#include "model/engine_state.h"
#include "platform/windowing/console_backend.h"
#include "tools/vlmtool/song_session.h"

namespace {

bool importInto(const std::string& path) {
  clearSong();
  engineState().currentPattern = 0;
  setSongPath(path);
  return importMidiFile(1, 0, 1) == 1;
}

bool exportPattern0(const std::string& path) {
  std::remove(path.c_str());
  consoleBackend().queueFilePath(path);
  return exportMidiFile(0) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  beginInput();
  const std::string input = scratchPath("input.mid");
  writeScratch(input, data, size);
  const bool imported = importInto(input);
  requireSoundPool("importing");
  if (!imported) return 0;
  visitSongPositions();
  playAWhile(500);

  const std::string first = scratchPath("first.mid"), second = scratchPath("second.mid");
  if (!exportPattern0(first)) return 0;  // nothing landed in the first pattern
  if (!importInto(first)) finding("a file we exported does not import");
  requireSoundPool("importing our own export");
  if (!exportPattern0(second)) finding("a pattern imported from our export was not exported");
  if (readScratch(first) != readScratch(second)) finding("export, import and export again gave other bytes");
  return 0;
}
