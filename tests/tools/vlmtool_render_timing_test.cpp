// vlmtool render keeps time: every note's onset in the WAV file lies within one block of the
// synthesizer (64 samples) of its ideal sample, also after ten minutes, and a render is the same
// file every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/multimedia/gm_synth.h"

namespace {

constexpr int DIVISION = 96;  // file ticks per quarter note; the song has 192
constexpr double RATE = 44100;
constexpr int BLOCK = 64;  // the synthesizer applies events per block of this many samples
constexpr std::uint32_t SECTION_LEGACY = 0x300CDE97;
// The song's fixed tempo (hundredths of a beat per minute) lies this far before the section
// marker that follows the note pad.
constexpr std::size_t TEMPO_BEFORE_SECTION = 2 + 1 + 200 + 4 + 100;

void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putDelta(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) out.push_back(static_cast<std::uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A temporary directory of the test's own, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/vlmrenderXXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (!path.empty()) std::system(("rm -rf " + path).c_str());
  }
};

// A song of side-stick clicks (channel 10) at file ticks `at`, as a song file with the fixed tempo
// `hundredths`: written as a Standard MIDI File, imported without its tempo, and the tempo set in
// the song file (a MIDI file's tempo comes in whole beats per minute).
std::string writeClickSong(const TempDir& dir, const std::vector<int>& at, int hundredths) {
  std::vector<std::uint8_t> track;
  int now = 0;
  for (int t : at) {
    putDelta(track, static_cast<std::uint32_t>(t - now));
    track.insert(track.end(), {0x99, 37, 100});
    putDelta(track, 8);
    track.insert(track.end(), {0x89, 37, 64});
    now = t + 8;
  }
  putDelta(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  putBe(file, 6, 4);
  putBe(file, 0, 2);
  putBe(file, 1, 2);
  putBe(file, DIVISION, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBe(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  const std::string mid = dir.path + "/clicks.mid", song = dir.path + "/clicks.sng";
  std::ofstream(mid, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                             static_cast<std::streamsize>(file.size()));
  const std::string import = std::string(VLMTOOL_PATH) + " import --no-tempo " + mid + " " + song;
  EXPECT_EQ(std::system(import.c_str()), 0);
  std::vector<char> bytes = readFile(song);
  const char marker[4] = {static_cast<char>(SECTION_LEGACY & 0xFF), static_cast<char>((SECTION_LEGACY >> 8) & 0xFF),
                          static_cast<char>((SECTION_LEGACY >> 16) & 0xFF), static_cast<char>(SECTION_LEGACY >> 24)};
  const auto section = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
  EXPECT_NE(section, bytes.end());
  if (section == bytes.end()) return song;
  const std::size_t tempoAt = static_cast<std::size_t>(section - bytes.begin()) - TEMPO_BEFORE_SECTION;
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[tempoAt]) | static_cast<std::uint8_t>(bytes[tempoAt + 1]) << 8, 12000)
      << "the fixed tempo is where it was looked for";
  bytes[tempoAt] = static_cast<char>(hundredths & 0xFF);
  bytes[tempoAt + 1] = static_cast<char>(hundredths >> 8);
  std::ofstream(song, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return song;
}

// The left channel of a 16-bit stereo WAV file as vlmtool writes it.
std::vector<std::int16_t> leftChannel(const std::vector<char>& bytes) {
  std::vector<std::int16_t> left;
  if (bytes.size() < 44 || std::string(bytes.data() + 36, 4) != "data") return left;
  left.resize((bytes.size() - 44) / 4);
  for (std::size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + 44 + 4 * i, 2);
  return left;
}

// The first sample at or after `from` (and before `to`) whose level reaches `threshold`; -1 if none.
long onsetIn(const std::vector<std::int16_t>& left, long from, long to, int threshold) {
  for (long i = std::max(from, 0L); i < std::min<long>(to, static_cast<long>(left.size())); ++i)
    if (std::abs(static_cast<int>(left[i])) >= threshold) return i;
  return -1;
}

struct Errors {
  int found = 0;
  double min = 0, max = 0;
};

// Each click's onset against its ideal sample, counted from the first click's onset: ticks `at`
// (file ticks) at `hundredths`.
Errors onsetErrors(const std::vector<std::int16_t>& left, const std::vector<int>& at, int hundredths) {
  Errors e;
  const double samplesPerTick = RATE * 60.0 * 100.0 / (hundredths * DIVISION);
  const long first = onsetIn(left, 0, static_cast<long>(left.size()), 1000);
  if (first < 0) return e;
  e.min = 1e9;
  e.max = -1e9;
  for (int t : at) {
    const double ideal = first + (t - at.front()) * samplesPerTick;
    const long onset = onsetIn(left, static_cast<long>(ideal) - 2000, static_cast<long>(ideal) + 2000, 1000);
    if (onset < 0) continue;
    ++e.found;
    e.min = std::min(e.min, onset - ideal);
    e.max = std::max(e.max, onset - ideal);
  }
  return e;
}

class RenderClicks : public ::testing::TestWithParam<int> {};

TEST_P(RenderClicks, EveryClickOfTenMinutesLiesWithinOneSynthBlockOfItsIdealSample) {
  if (!gmSoundFontPresent()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  const int hundredths = GetParam();
  TempDir dir;
  std::vector<int> at;
  const int beats = hundredths * 10 / 100 + 1;  // ten minutes and the click after them
  for (int b = 0; b <= beats; ++b) at.push_back(DIVISION + b * DIVISION);
  const std::string song = writeClickSong(dir, at, hundredths);
  const std::string wav = dir.path + "/clicks.wav";
  ASSERT_EQ(std::system((std::string(VLMTOOL_PATH) + " render " + song + " " + wav).c_str()), 0);
  const std::vector<std::int16_t> left = leftChannel(readFile(wav));
  const Errors e = onsetErrors(left, at, hundredths);
  std::printf("%.2f beats per minute: %d clicks, onset error %.1f to %.1f samples\n", hundredths / 100.0, e.found,
              e.min, e.max);
  RecordProperty("onset_error_min_samples", std::to_string(e.min));
  RecordProperty("onset_error_max_samples", std::to_string(e.max));
  EXPECT_EQ(e.found, static_cast<int>(at.size()));
  EXPECT_GT(e.min, -BLOCK);
  EXPECT_LT(e.max, BLOCK);
}

INSTANTIATE_TEST_SUITE_P(Tempos, RenderClicks, ::testing::Values(4000, 6000, 9730, 12000, 20000),
                         [](const auto& info) { return "Bpm" + std::to_string(info.param); });

TEST(RenderTiming, SixteenthsTripletsAndATempoOfHundredthsLandOnTheirSamplesTheSameEveryTime) {
  if (!gmSoundFontPresent()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  constexpr int TEMPO = 9730;
  TempDir dir;
  std::vector<int> at;
  for (int bar = 0; bar < 4; ++bar) {
    const int start = DIVISION + bar * 8 * DIVISION;
    for (int i = 0; i < 16; ++i) at.push_back(start + i * DIVISION / 4);                  // sixteenths
    for (int i = 0; i < 12; ++i) at.push_back(start + 4 * DIVISION + i * DIVISION / 3);  // triplets
  }
  const std::string song = writeClickSong(dir, at, TEMPO);
  const std::string first = dir.path + "/1.wav", second = dir.path + "/2.wav";
  for (const std::string& out : {first, second})
    ASSERT_EQ(std::system((std::string(VLMTOOL_PATH) + " render " + song + " " + out).c_str()), 0);
  const std::vector<char> a = readFile(first), b = readFile(second);
  EXPECT_TRUE(a == b) << "byte-identical renders";
  const Errors e = onsetErrors(leftChannel(a), at, TEMPO);
  std::printf("sixteenths and triplets at 97.30: %d notes, onset error %.1f to %.1f samples\n", e.found, e.min, e.max);
  EXPECT_EQ(e.found, static_cast<int>(at.size()));
  EXPECT_GT(e.min, -BLOCK);
  EXPECT_LT(e.max, BLOCK);
}

}  // namespace
