// Song files from outside: loaded as `vlmtool` loads them. A song that loads must keep every
// chain invariant, survive every position a user can move to, play in both modes and export,
// and come back the same through a save and a second load.
#include <cstddef>
#include <cstdint>

#include "files/midi_export.h"
#include "files/song_file.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/console_backend.h"
#include "fuzz/fuzz_session.h"
#include "tools/vlmtool/song_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  beginInput();
  const std::string input = scratchPath("input.sng");
  writeScratch(input, data, size);
  const bool loaded = loadSongFile(input.c_str());
  requireSoundPool("loading");
  if (!loaded) return 0;
  visitSongPositions();
  // Two seconds of playback in each mode, and every pattern written as a Standard MIDI File.
  for (std::uint8_t songMode : {std::uint8_t{0}, std::uint8_t{1}}) {
    engineState().songMode = songMode;
    playAWhile(1000);
  }
  for (int p = 0; p < PATTERN_COUNT - 1; ++p) {
    const std::string midi = scratchPath("pattern.mid");
    std::remove(midi.c_str());
    consoleBackend().clear();
    consoleBackend().queueFilePath(midi);
    exportMidiFile(p);
  }
  consoleBackend().clear();

  const std::string first = scratchPath("first.sng"), second = scratchPath("second.sng");
  std::remove(first.c_str());
  std::remove(second.c_str());
  if (!saveSongFile(first.c_str())) finding("a loaded song was not saved");
  if (!loadSongFile(first.c_str())) finding("a song we saved does not load");
  requireSoundPool("loading our own save");
  if (!saveSongFile(second.c_str())) finding("a reloaded song was not saved");
  if (readScratch(first) != readScratch(second)) finding("save, load and save again gave other bytes");
  return 0;
}
