// The settings file: its exact layout, the round trip, the recent-file and directory bounds, the
// defaults kept for a missing, foreign or cut-off file, and the remembered window's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/settings_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vlm_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/VELMORA.SET";
  }
  void TearDown() override {
    std::remove(path.c_str());
    std::remove((dir + "/image.bin").c_str());
    std::remove(dir.c_str());
  }
  // An image as the file it writes: compares every field, not the padding between them.
  Bytes bytesOf(const SettingsImage& s) const {
    const std::string at = dir + "/image.bin";
    EXPECT_TRUE(writeSettingsFile(at.c_str(), s));
    std::ifstream in(at, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  Bytes fileBytes() const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const Bytes& b) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static SettingsImage sample() {
    SettingsImage s;
    s.deviceA = 2;
    s.deviceB = 3;
    s.deviceIn = 1;
    s.memBlocksWanted = 25;
    for (int c = 0; c < 16; ++c) {
      s.gmFlags[0][c] = c == 9 ? 0 : 1;
      s.gmFlags[1][c] = static_cast<std::int16_t>(c % 3 == 0);
    }
    s.timerInterval = 4;
    s.windowLeft = -4;
    s.windowTop = 30;
    s.windowWidth = 1024;
    s.windowHeight = 700;
    s.simpleBarDisplay = 1;
    s.clickPlaying = 1;
    s.clickOn = 0;
    s.clockOut = 1;
    s.actualPosition = 1;
    s.countIn2Bars = 1;
    s.chaseEvents = 1;
    s.resetOnStop = 1;
    s.ccVolume = 11;
    for (int i = 0; i < 8; ++i) s.recentFiles[i] = "/music/song" + std::to_string(i + 1) + ".SNG";
    s.zoomProgram = 3;
    s.showRealTimeClock = 1;
    s.allowDoubleClicks = 0;
    s.rememberPaths = 0;
    s.songLoadDir = "/music/load/";
    s.midiLoadDir = "/midi/in/";
    s.songSaveDir = "/music/save/";
    s.midiSaveDir = "/midi/out/";
    std::strcpy(s.deviceNames[SETTINGS_DEVICE_A], "JACK: synth-two:midi_in");
    std::strcpy(s.deviceNames[SETTINGS_DEVICE_B], "Built-in GM Synth");
    std::strcpy(s.deviceNames[SETTINGS_DEVICE_IN], "JACK: keyboard:out");
    return s;
  }

  std::string dir, path;
};

void add16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void addText(Bytes& b, const char* s) {
  b.insert(b.end(), s, s + std::strlen(s));
  b.push_back(0);
}

// The file of the layout, byte by byte, for an image with two recent files.
Bytes handMadeFile(const char* recent1, const char* recent2, int zoom) {
  Bytes b = {0x9E, 0x6A, 0xC2, 0x00};          // 0: tag
  add16(b, 2); add16(b, 3); add16(b, 1);       // 4: deviceA, deviceB, deviceIn
  add16(b, 25);                                // 10: memBlocksWanted
  for (int c = 0; c < 16; ++c) add16(b, c == 9 ? 0 : 1);  // 12: GM flags, port A
  for (int c = 0; c < 16; ++c) add16(b, c % 3 == 0);      // 44: port B
  add16(b, 4);                                 // 76: timerInterval
  add16(b, 0);                                 // 78: zero
  add16(b, -4); add16(b, 30); add16(b, 1024); add16(b, 700);  // 80: window
  for (std::uint8_t v : {1, 1, 0, 1, 1, 1, 1, 1, 11}) b.push_back(v);  // 88..96
  addText(b, recent1);                         // 97: recent files
  addText(b, recent2);
  for (int i = 2; i < 8; ++i) b.push_back(0);
  add16(b, zoom);                              // zoomProgram
  b.push_back(1); b.push_back(0); b.push_back(0);  // clock, double clicks, paths
  // The spare area: the three device names, 32 bytes each, zero-padded, then zeros.
  for (const char* name : {"JACK: synth-two:midi_in", "Built-in GM Synth", "JACK: keyboard:out"}) {
    b.insert(b.end(), name, name + std::strlen(name));
    b.insert(b.end(), 32 - std::strlen(name), 0);
  }
  b.insert(b.end(), 195 - 96, 0);
  addText(b, "/music/load/");
  addText(b, "/midi/in/");
  addText(b, "/music/save/");
  addText(b, "/midi/out/");
  b.insert(b.end(), {0x9E, 0x6A, 0xC2, 0x00});
  return b;
}

TEST_F(SettingsFile, WritesTheLayoutByteForByte) {
  SettingsImage s = sample();
  s.recentFiles[0] = "/a/ONE.SNG";
  s.recentFiles[1] = "/b/two.mid";
  for (int i = 2; i < 8; ++i) s.recentFiles[i].clear();
  ASSERT_TRUE(writeSettingsFile(path.c_str(), s));
  EXPECT_EQ(fileBytes(), handMadeFile("/a/ONE.SNG", "/b/two.mid", 3));
}

TEST_F(SettingsFile, ReadsBackEveryValueWritten) {
  const SettingsImage written = sample();
  ASSERT_TRUE(writeSettingsFile(path.c_str(), written));
  SettingsImage read;
  ASSERT_TRUE(readSettingsFile(path.c_str(), read));
  EXPECT_EQ(bytesOf(read), bytesOf(written));
  EXPECT_EQ(read.recentFiles[0], "/music/song1.SNG");
  EXPECT_EQ(read.recentFiles[7], "/music/song8.SNG");
  EXPECT_EQ(read.zoomProgram, 3);
  EXPECT_EQ(read.windowLeft, -4);
  EXPECT_EQ(read.midiSaveDir, "/midi/out/");
}

TEST_F(SettingsFile, DeviceNamesComeBackAndAnOlderFileHasNone) {
  ASSERT_TRUE(writeSettingsFile(path.c_str(), sample()));
  SettingsImage read;
  ASSERT_TRUE(readSettingsFile(path.c_str(), read));
  EXPECT_STREQ(read.deviceNames[SETTINGS_DEVICE_A], "JACK: synth-two:midi_in");
  EXPECT_STREQ(read.deviceNames[SETTINGS_DEVICE_B], "Built-in GM Synth");
  EXPECT_STREQ(read.deviceNames[SETTINGS_DEVICE_IN], "JACK: keyboard:out");

  // The spare area all zero, as an older file has it: no names, every other value as before.
  Bytes older = handMadeFile("/a/ONE.SNG", "/b/two.mid", 3);
  const std::size_t spare = 97 + std::strlen("/a/ONE.SNG") + std::strlen("/b/two.mid") + 2 + 6 + 2 + 3;
  std::fill_n(older.begin() + static_cast<long>(spare), 96, 0);
  writeFile(older);
  SettingsImage fromOlder = sample();
  ASSERT_TRUE(readSettingsFile(path.c_str(), fromOlder));
  for (const char* name : fromOlder.deviceNames) EXPECT_STREQ(name, "");
  EXPECT_EQ(fromOlder.deviceA, 2);
  EXPECT_EQ(fromOlder.songLoadDir, "/music/load/");

  // 32 characters without their zero stay inside the name: the last one gives way to it.
  std::fill_n(older.begin() + static_cast<long>(spare), 32, 'x');
  writeFile(older);
  ASSERT_TRUE(readSettingsFile(path.c_str(), fromOlder));
  EXPECT_EQ(std::string(fromOlder.deviceNames[SETTINGS_DEVICE_A]), std::string(31, 'x'));
  EXPECT_STREQ(fromOlder.deviceNames[SETTINGS_DEVICE_B], "");
}

// Paths are zero-terminated, so a long one fits the layout unchanged: it round-trips whole, and
// the fields behind it still line up. One longer than any path the system allows names no file:
// the reader takes it as none and stays bounded.
TEST_F(SettingsFile, PathsOfAnyLengthTheSystemAllowsRoundTripWhole) {
  SettingsImage s = sample();
  const std::string deep = "/home/me" + std::string(300, 'd') + "/";
  s.recentFiles[0] = deep + "A SONG.SNG";
  s.recentFiles[1] = deep + std::string(255, 'n') + ".mid";
  s.songLoadDir = deep;
  s.midiSaveDir = deep + std::string(3000, 'e') + "/";
  ASSERT_TRUE(writeSettingsFile(path, s));
  SettingsImage read;
  ASSERT_TRUE(readSettingsFile(path, read));
  EXPECT_EQ(bytesOf(read), bytesOf(s));
  EXPECT_EQ(read.recentFiles[0], s.recentFiles[0]);
  EXPECT_EQ(read.recentFiles[1], s.recentFiles[1]);
  EXPECT_EQ(read.recentFiles[2], "/music/song3.SNG");
  EXPECT_EQ(read.songLoadDir, deep);
  EXPECT_EQ(read.midiSaveDir, s.midiSaveDir);
  EXPECT_EQ(read.zoomProgram, 3);

  const std::string beyond = "/" + std::string(SETTINGS_PATH_MAX, 'x') + ".SNG";
  writeFile(handMadeFile(beyond.c_str(), "/second.SNG", 4));
  ASSERT_TRUE(readSettingsFile(path, read));
  EXPECT_EQ(read.recentFiles[0], "");
  EXPECT_EQ(read.recentFiles[1], "/second.SNG");
  EXPECT_EQ(read.zoomProgram, 4);
  EXPECT_EQ(read.songLoadDir, "/music/load/");
  // And such a path is written as none, never cut into another one.
  read.songSaveDir = beyond;
  ASSERT_TRUE(writeSettingsFile(path, read));
  ASSERT_TRUE(readSettingsFile(path, read));
  EXPECT_EQ(read.songSaveDir, "");
  EXPECT_EQ(read.midiSaveDir, "/midi/out/");
}

TEST_F(SettingsFile, AMissingForeignOrCutOffFileLeavesTheDefaults) {
  const SettingsImage defaults;
  SettingsImage read;
  EXPECT_FALSE(readSettingsFile(path.c_str(), read)) << "no file";
  EXPECT_EQ(bytesOf(read), bytesOf(defaults));

  Bytes foreign = handMadeFile("/x.SNG", "", 2);
  foreign[3] = 0x01;
  writeFile(foreign);
  EXPECT_FALSE(readSettingsFile(path.c_str(), read));
  EXPECT_EQ(read.zoomProgram, -1);
  EXPECT_EQ(bytesOf(read), bytesOf(defaults));

  const Bytes whole = handMadeFile("/x.SNG", "/y.SNG", 2);
  // Cut inside the header, inside a recent path, before the zoom program, inside the last
  // directory; only the closing tag may be missing.
  for (std::size_t cut : {std::size_t{2}, std::size_t{50}, std::size_t{100}, std::size_t{111},
                          whole.size() - 8}) {
    writeFile(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_FALSE(readSettingsFile(path.c_str(), read)) << cut;
    EXPECT_EQ(bytesOf(read), bytesOf(defaults)) << cut;
  }
  writeFile(Bytes(whole.begin(), whole.end() - 4));
  EXPECT_TRUE(readSettingsFile(path.c_str(), read)) << "the closing tag is not read";
  EXPECT_EQ(read.zoomProgram, 2);
}

TEST_F(SettingsFile, AFileThatCannotBeCreatedIsNotWritten) {
  EXPECT_FALSE(writeSettingsFile((dir + "/no/such/dir/VELMORA.SET").c_str(), sample()));
}

TEST(SettingsPath, TheStartDirectoryWithOneSeparatorAndTheFileName) {
  EXPECT_EQ(composeSettingsPath("/home/me"), "/home/me/VELMORA.SET");
  EXPECT_EQ(composeSettingsPath("/home/me/"), "/home/me/VELMORA.SET");
  EXPECT_EQ(composeSettingsPath("/"), "/VELMORA.SET");
  const std::string deep = "/" + std::string(400, 'd');
  EXPECT_EQ(composeSettingsPath(deep), deep + "/VELMORA.SET");
}

TEST(RememberedWindow, IsPulledOntoTheScreenAndKeptAtTheMinimumSize) {
  struct Case {
    WindowPlacement in;
    WindowPlacement out;
  };
  const Case cases[] = {
      {{100, 50, 800, 600}, {100, 50, 800, 600}},
      {{1500, 50, 800, 600}, {1024 - MIN_WINDOW_WIDTH, 50, 800, 600}},  // off to the right
      {{10, 900, 800, 600}, {10, 768 - MIN_WINDOW_HEIGHT, 800, 600}},   // below
      {{-3, -3, 800, 600}, {-3, -3, 800, 600}},
      {{-4, -50, 800, 600}, {-4, -4, 800, 600}},
      {{0, 0, 10, 5}, {0, 0, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT}},
  };
  for (const Case& c : cases) {
    const WindowPlacement p = placeRememberedWindow(c.in, 1024, 768);
    EXPECT_EQ(p.left, c.out.left);
    EXPECT_EQ(p.top, c.out.top);
    EXPECT_EQ(p.width, c.out.width);
    EXPECT_EQ(p.height, c.out.height);
  }
}

}  // namespace
