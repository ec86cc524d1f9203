// For the file tests: fixtures, scratch files and a picture of the whole song in memory.
//
// The hand-written fixtures live in tests/files/fixtures/NAME.hex (annotated byte by byte); the
// build turns each into NAME.bin (hex_to_bin.py), which fixtureBytes reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scripted_windowing.h"
#include "tests/support/test_song.h"

using Bytes = std::vector<std::uint8_t>;

Bytes fixtureBytes(const std::string& name);
// The raw bytes of a chain's slots from `first` up to, not including, END.
Bytes rawSlotBytes(std::uint32_t first);
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);

// A directory of its own under the system's temporary directory, removed with its files.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Everything a song is made of: the state record, the pattern table, the arrangement list, every
// chunk of the pool (one block) and the program's song settings.
struct SongMemory {
  Bytes state, patterns, arrangement, pool, settings;
  static SongMemory take();
  bool operator==(const SongMemory&) const = default;
};
// Names the first part that differs, for a readable failure.
::testing::AssertionResult sameSongMemory(const SongMemory& before, const SongMemory& after);

// Song memory of one pool block with the new-song state of the program's start (tempo and
// signature tracks, song structure, default settings), and a scripted windowing backend that
// fails the test on any message box or dialog it was not told to expect.
class SongFileTest : public TestSongFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // loadSong without dialog, as the command line and the recent-file list call it.
  int loadPath(const std::string& path);
  int loadBytes(const Bytes& bytes);
  // saveSong with the save dialog answered `path`; returns what saveSong returned.
  int savePath(const std::string& path);
  Bytes saveBytes();
  void expectBox(const std::string& text, BoxIcon icon);

  ScriptedWindowing windowing;
  ScratchDir scratch;
};
