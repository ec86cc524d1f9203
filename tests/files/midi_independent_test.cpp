// Standard MIDI Files checked against independent programs: what we export, Debian's midicsv and
// python3-mido read with the same events, times and tempo; what abc2midi and mido write, we
// import with the events mido reads from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "files/midi_export.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/files/midi_test_util.h"
#include "tests/support/chain_checker.h"

namespace {

using Events = std::vector<ChainEvent>;

// One event as the readers report it, normalised: "TICK ch STATUS D1 [D2]", "TICK sysex ...",
// "TICK text TYPE ...", "TICK tempo US", "TICK sig NUM EXP".
struct ReadEvent {
  std::uint32_t tick;
  std::string what;
  std::vector<int> values;
  bool operator==(const ReadEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ReadEvent& e) {
  out << e.tick << " " << e.what;
  for (int v : e.values) out << " " << v;
  return out;
}
struct ReadFile {
  int format = -1;
  int division = 0;
  std::vector<std::vector<ReadEvent>> tracks;
};

std::string quoted(const std::string& path) { return "'" + path + "'"; }

ReadFile readWithMido(const std::string& path) {
  int status = 0;
  const std::string out =
      runCommand("/usr/bin/python3 " VLM_MIDI_TEST_DIR "/midi_read_with_mido.py " + quoted(path), status);
  EXPECT_EQ(status, 0) << "mido could not read " << path;
  ReadFile file;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "header") {
      words >> file.format >> file.division;
    } else if (first == "track") {
      file.tracks.emplace_back();
    } else {
      ReadEvent e{static_cast<std::uint32_t>(std::stoul(first)), "", {}};
      words >> e.what;
      for (int v; words >> v;) e.values.push_back(v);
      file.tracks.back().push_back(e);
    }
  }
  return file;
}

// midicsv's records in the same form. Text is taken between its quotes (our test texts are
// plain ASCII without quotes or backslashes).
ReadFile readWithMidicsv(const std::string& path) {
  int status = 0;
  const std::string out = runCommand("midicsv " + quoted(path), status);
  EXPECT_EQ(status, 0) << "midicsv could not read " << path;
  ReadFile file;
  std::istringstream lines(out);
  const std::pair<const char*, int> textTypes[] = {{"Text_t", 1},       {"Copyright_t", 2}, {"Title_t", 3},
                                                   {"Instrument_name_t", 4}, {"Lyric_t", 5}, {"Marker_t", 6},
                                                   {"Cue_point_t", 7}};
  const std::pair<const char*, int> channelTypes[] = {{"Note_off_c", 0x80}, {"Note_on_c", 0x90},
                                                      {"Poly_aftertouch_c", 0xA0}, {"Control_c", 0xB0},
                                                      {"Program_c", 0xC0}, {"Channel_aftertouch_c", 0xD0}};
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::string text;
    if (const auto q = line.find('"'); q != std::string::npos) {
      text = line.substr(q + 1, line.rfind('"') - q - 1);
      line = line.substr(0, q);
    }
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, ',');) {
      f.erase(0, f.find_first_not_of(' '));
      if (!f.empty()) fields.push_back(f);
    }
    if (fields.size() < 3) continue;
    const std::string& type = fields[2];
    std::vector<int> values;
    for (std::size_t i = 3; i < fields.size(); ++i) values.push_back(std::stoi(fields[i]));
    const auto tick = static_cast<std::uint32_t>(std::stoul(fields[1]));
    if (type == "Header") {
      file.format = values[0];
      file.division = values[2];
    } else if (type == "Start_track") {
      file.tracks.emplace_back();
    } else if (type == "Tempo") {
      file.tracks.back().push_back({tick, "tempo", values});
    } else if (type == "Time_signature") {
      file.tracks.back().push_back({tick, "sig", {values[0], values[1]}});
    } else if (type == "System_exclusive") {
      file.tracks.back().push_back({tick, "sysex", std::vector<int>(values.begin() + 1, values.end())});
    } else if (type == "Pitch_bend_c") {
      file.tracks.back().push_back({tick, "ch", {0xE0 | values[0], values[1] & 0x7F, values[1] >> 7}});
    } else {
      for (const auto& [name, statusByte] : channelTypes)
        if (type == name) {
          std::vector<int> v{statusByte | values[0]};
          v.insert(v.end(), values.begin() + 1, values.end());
          file.tracks.back().push_back({tick, "ch", v});
        }
      for (const auto& [name, number] : textTypes)
        if (type == name) {
          std::vector<int> v{number};
          for (unsigned char c : text) v.push_back(c);
          file.tracks.back().push_back({tick, "text", v});
        }
    }
  }
  return file;
}

// What our import must make of a file as mido reads it: one track per chunk that holds channel,
// system exclusive or text-like events (never the conductor of format 1), in file order; the
// first chunk's (format 1) or the chunk's (format 0) tempo events as the tempo map.
struct ExpectedImport {
  std::vector<Events> tracks;
  std::vector<std::pair<std::uint32_t, int>> tempo;  // empty: the file has none
};

ExpectedImport expectedImport(const ReadFile& file) {
  ExpectedImport expected;
  auto tick = [&](std::uint32_t t) { return 3072 + t * 192 / static_cast<std::uint32_t>(file.division); };
  for (std::size_t i = 0; i < file.tracks.size(); ++i) {
    Events events;
    for (const ReadEvent& e : file.tracks[i]) {
      if (e.what == "tempo" && i == 0) {
        const int bpm = std::clamp(60000000 / e.values[0], 1, 250);
        if (expected.tempo.empty()) expected.tempo.emplace_back(0, bpm);
        expected.tempo.emplace_back(tick(e.tick), bpm);
      }
      if (file.format == 1 && i == 0) continue;
      if (e.what == "ch") {
        events.push_back(channelEvent(e.values[0], tick(e.tick), e.values[1], e.values.size() > 2 ? e.values[2] : 0));
      } else if (e.what == "sysex") {
        events.push_back(sysex(tick(e.tick), std::vector<std::uint8_t>(e.values.begin(), e.values.end())));
      } else if (e.what == "text" && e.values[0] != 3 && e.values[0] != 4) {
        std::string chars;
        for (std::size_t c = 1; c < e.values.size() && chars.size() < 200; ++c)
          chars += e.values[c] >= 0x80 ? '?' : static_cast<char>(e.values[c]);
        events.push_back(text(tick(e.tick), chars));
      }
    }
    if (!events.empty()) expected.tracks.push_back(events);
  }
  return expected;
}

class MidiIndependentTest : public MidiFileTest {
 protected:
  void expectImportedAsMidoReadsIt(const std::string& path) {
    const ReadFile read = readWithMido(path);
    ASSERT_GE(read.format, 0);
    const ExpectedImport expected = expectedImport(read);
    ASSERT_FALSE(expected.tracks.empty());
    ASSERT_EQ(importFile(path), 1);
    for (std::size_t t = 0; t < expected.tracks.size(); ++t)
      EXPECT_EQ(trackEvents(0, static_cast<int>(t)), expected.tracks[t]) << "track " << t;
    EXPECT_EQ(trackRecord(0, static_cast<int>(expected.tracks.size())).hasData, 0);
    if (!expected.tempo.empty()) {
      EXPECT_EQ(tempoMap(), expected.tempo);
      EXPECT_EQ(songSettings().songTempo, expected.tempo.front().second * 100);
    }
    EXPECT_TRUE(poolIsConsistent());
  }
};

TEST_F(MidiIndependentTest, ExportedFilesReadTheSameInMidicsvAndMido) {
  EngineState& st = engineState();
  releaseSpecialTrack(st.tempoTrack);
  const BuiltChain tempo = buildChain({tempoEvent(0, 120), tempoEvent(3072, 96), tempoEvent(7000, 140),
                                       tempoEvent(20000, 63)});
  st.tempoTrack.firstEvent = tempo.first;
  st.tempoTrack.chunkCount = static_cast<std::int16_t>(tempo.chunks);
  st.tempoTrackOn = 1;
  releaseSpecialTrack(st.signatureTrack);
  const BuiltChain sign = buildChain({signatureEvent(3072, 4, 4), signatureEvent(9216, 7, 8)});
  st.signatureTrack.firstEvent = sign.first;
  st.signatureTrack.chunkCount = static_cast<std::int16_t>(sign.chunks);
  st.signatureTrackOn = 1;
  st.signatureInForce = st.signatureTrack;
  Bytes bulk = {0x43};
  for (int i = 0; i < 250; ++i) bulk.push_back(static_cast<std::uint8_t>(i & 0x7F));
  bulk.push_back(0xF7);
  installTrack(0, 0, {programChange(3072, 0, 5), noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60, 0),
                      text(3300, "verse one"), pitchWheel(4000, 0, 0x11, 0x22), noteOn(5000, 0, 64, 77),
                      noteOn(5000, 0, 64, 0), sysex(6000, bulk)});
  installTrack(0, 3, {controller(2000, 9, 7, 99), noteOn(3072, 9, 36, 127), noteOff(3080, 9, 36, 64),
                      channelEvent(0xA9, 3100, 36, 20), channelEvent(0xD9, 3200, 50, 0)});
  std::memcpy(trackRecord(0, 3).name, "Drums     ", 10);
  const std::string path = pathFor("EXPORT.MID");
  ASSERT_FALSE(exportPattern(0, path).empty());

  const std::vector<std::vector<ReadEvent>> expected = {
      {{0, "tempo", {625000}}, {0, "sig", {4, 2}}, {3928, "tempo", {428571}}, {6144, "sig", {7, 3}},
       {16928, "tempo", {952380}}},
      {{0, "text", {3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32}}, {0, "ch", {0xC0, 5}}, {0, "ch", {0x90, 60, 100}},
       {192, "ch", {0x80, 60, 0}}, {228, "text", {1, 'v', 'e', 'r', 's', 'e', ' ', 'o', 'n', 'e'}},
       {928, "ch", {0xE0, 0x11, 0x22}}, {1928, "ch", {0x90, 64, 77}}, {1928, "ch", {0x90, 64, 0}},
       {2928, "sysex", std::vector<int>(bulk.begin(), bulk.end())}},
      {{0, "text", {3, 'D', 'r', 'u', 'm', 's', 32, 32, 32, 32, 32}}, {0, "ch", {0xB9, 7, 99}},
       {0, "ch", {0x99, 36, 127}}, {8, "ch", {0x89, 36, 64}}, {28, "ch", {0xA9, 36, 20}}, {128, "ch", {0xD9, 50}}},
  };
  for (const ReadFile& read : {readWithMido(path), readWithMidicsv(path)}) {
    EXPECT_EQ(read.format, 1);
    EXPECT_EQ(read.division, 192);
    EXPECT_EQ(read.tracks, expected);
  }
}

TEST_F(MidiIndependentTest, FormatZeroExportReadsTheSameInMidicsvAndMido) {
  songSettings().songTempo = 10000;
  installTrack(0, 5, {noteOn(3072, 2, 70, 80), noteOff(3264, 2, 70, 0), noteOn(3264, 2, 72, 90)});
  trackRecord(0, 5).channel = 16;
  std::memcpy(trackRecord(0, 5).name, "Solo      ", 10);
  const std::string path = pathFor("ONE.MID");
  ASSERT_FALSE(exportPattern(0, path).empty());
  const std::vector<std::vector<ReadEvent>> expected = {
      {{0, "tempo", {600000}}, {0, "sig", {4, 2}}, {0, "text", {3, 'S', 'o', 'l', 'o', 32, 32, 32, 32, 32, 32}},
       {0, "ch", {0x92, 70, 80}}, {192, "ch", {0x82, 70, 0}}, {192, "ch", {0x92, 72, 90}}},
  };
  for (const ReadFile& read : {readWithMido(path), readWithMidicsv(path)}) {
    EXPECT_EQ(read.format, 0);
    EXPECT_EQ(read.tracks, expected);
  }
}

TEST_F(MidiIndependentTest, FileWrittenByMidoImportsWithTheEventsMidoReads) {
  const std::string path = pathFor("MIDO.MID");
  int status = 0;
  runCommand("/usr/bin/python3 " VLM_MIDI_TEST_DIR "/midi_write_with_mido.py " + quoted(path), status);
  ASSERT_EQ(status, 0);
  expectImportedAsMidoReadsIt(path);
  EXPECT_EQ(trackName(0, 0), "Lead line ");
  EXPECT_EQ(trackRecord(0, 1).channel, 9);
}

TEST_F(MidiIndependentTest, TunesWrittenByAbc2midiImportWithTheEventsMidoReads) {
  struct Tune {
    const char* name;
    const char* abc;
  } tunes[] = {
      {"one voice", "X:1\nT:Scale\nM:4/4\nL:1/8\nQ:1/4=100\nK:C\nCDEF GABc|c2B2 A2G2|]\n"},
      {"two voices", "X:1\nT:Duet\nM:3/4\nL:1/8\nQ:1/4=90\nK:G\nV:1\nGABc d2|e2 d2 B2|]\n"
                     "V:2\nG,2 D2 G2|C2 G,2 D2|]\n"},
  };
  for (const Tune& tune : tunes) {
    SCOPED_TRACE(tune.name);
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) releaseTrack(0, t);
    const std::string abc = pathFor("tune.abc"), mid = pathFor("TUNE.MID");
    writeFile(abc, ascii(tune.abc));
    int status = 0;
    runCommand("abc2midi " + quoted(abc) + " -o " + quoted(mid) + " >/dev/null 2>&1", status);
    ASSERT_EQ(status, 0);
    expectImportedAsMidoReadsIt(mid);
  }
}

}  // namespace
