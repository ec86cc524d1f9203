/*
 * Lets song file tests drive loading and saving through real files on disk and compare the song's
 * memory byte by byte. Bytes to load are written into a scratch directory and opened by path; a
 * save is answered through a scripted dialog and its output read back. Snapshots taken before and
 * after an operation are independent copies, so a comparison can name the first region that
 * changed and the offset within it.
 */
#include "tests/files/song_test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/engine_state.h"
#include "files/song_file.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "platform/memory/global_memory.h"
#include "tests/support/chain_builder.h"

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take every byte as it is, whitespace included. A file that can't be
  // opened yields an empty result, not an error.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fixtureBytes(const std::string& name) {
  Bytes bytes = readFileBytes(std::string(VLM_FILES_FIXTURE_DIR) + "/" + name + ".bin");
  // EXPECT, not ASSERT: the fatal form needs a function returning void.
  EXPECT_FALSE(bytes.empty()) << "fixture " << name << " was not built";
  return bytes;
}

Bytes rawSlotBytes(FarPtr first) {
  Bytes bytes;
  for (const EventSlot& slot : rawSlots(first)) bytes.insert(bytes.end(), slot.bytes, slot.bytes + SLOT_SIZE);
  return bytes;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vlm-files-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. On failure dir_
  // stays empty, which the destructor checks before removing anything.
  if (mkdtemp(pattern.data())) dir_ = pattern;
  EXPECT_FALSE(dir_.empty()) << "no scratch directory";
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure here instead of throwing a filesystem error out
  // of the destructor.
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

namespace {

Bytes copyOf(const void* at, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(at);
  return Bytes(p, p + n);
}

}  // namespace

SongMemory SongMemory::take() {
  const EngineState& s = engineState();
  SongMemory m;
  m.state = copyOf(&s, sizeof s);
  m.patterns = copyOf(farToHost(s.trackTable), sizeof(PatternRecord) * PATTERN_COUNT);
  m.arrangement = copyOf(farToHost(entryAt(ARRANGEMENT_FIRST)),
                         sizeof(ArrangementEntry) * ARRANGEMENT_ALLOCATED);
  // The test song's pool is one block: every chunk lies in the frame of the first free one.
  m.pool = copyOf(farToHost(makeFar(farSelector(s.recStart), 0)), FRAME_SIZE);
  m.settings = copyOf(&songSettings(), sizeof(SongSettings));
  return m;
}

::testing::AssertionResult sameSongMemory(const SongMemory& before, const SongMemory& after) {
  // Stops at the shorter length when one side is a prefix of the other: sizes 4 and 6 with equal
  // starts give 4.
  auto firstDifference = [](const Bytes& a, const Bytes& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
  };
  const struct {
    const char* name;
    const Bytes& a;
    const Bytes& b;
  } parts[] = {{"state record", before.state, after.state},
               {"pattern table", before.patterns, after.patterns},
               {"arrangement", before.arrangement, after.arrangement},
               {"pool", before.pool, after.pool},
               {"song settings", before.settings, after.settings}};
  for (const auto& part : parts)
    if (part.a != part.b)
      return ::testing::AssertionFailure()
             << part.name << " changed at byte " << firstDifference(part.a, part.b);
  return ::testing::AssertionSuccess();
}

void SongFileTest::SetUp() {
  TestSongFixture::SetUp();
  songSettings() = SongSettings();
  ASSERT_EQ(startUpSongStructure(), 1);
  songFileName = "UNTITLED.SNG";
  songLoadDir.clear();
  songSaveDir.clear();
  filePath.clear();
  fileTitle.clear();
}

void SongFileTest::TearDown() {
  // Runs before the base teardown, so a scripted dialog or box that never appeared is reported
  // while the fixture is still up.
  windowing.checkAllConsumed();
  TestSongFixture::TearDown();
}

int SongFileTest::loadPath(const std::string& path) {
  filePath = path;
  return loadSong(1);
}

int SongFileTest::loadBytes(const Bytes& bytes) {
  std::string path = scratch.path("IN.SNG");
  writeFileBytes(path, bytes);
  return loadPath(path);
}

int SongFileTest::savePath(const std::string& path) {
  // The answer must be queued before saveSong runs, since the dialog is requested during that
  // call.
  windowing.expectSaveDialog(path);
  return saveSong();
}

Bytes SongFileTest::saveBytes() {
  std::string path = scratch.path("OUT.SNG");
  EXPECT_EQ(savePath(path), 1);
  return readFileBytes(path);
}

void SongFileTest::expectBox(const std::string& text, BoxIcon icon) {
  windowing.expectBox(text, icon, BoxButtons::Ok, BoxAnswer::Ok);
}
