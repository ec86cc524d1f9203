// Standard MIDI Files checked against independent programs: what we export, Debian's midicsv and
// python3-mido read with the same events, times and tempo; what abc2midi and mido write, we
// import with the events mido reads from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_export.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "tests/files/midi_readers.h"
#include "tests/files/midi_test_util.h"
#include "tests/support/chain_checker.h"

namespace {

using Events = std::vector<ChainEvent>;

// What our import must make of a file as mido reads it: one track per chunk that holds channel,
// system exclusive or text-like events (a first chunk of format 1 too, which is the conductor
// only when it holds none), in file order; the first chunk's (format 1) or the chunk's (format 0)
// tempo events as the tempo map, at the nearest whole beat per minute.
struct ExpectedImport {
  std::vector<Events> tracks;
  std::vector<std::pair<std::uint32_t, int>> tempo;  // empty: the file has none
  int songTempo = 0;                                  // the first tempo in hundredths
};

// Works out from mido's reading alone what the import should leave in the song, so the comparison
// does not lean on the importer's own arithmetic. A file without tempo events leaves the tempo map
// empty and songTempo at 0, and the caller then skips both checks.
ExpectedImport expectedImport(const ReadFile& file) {
  ExpectedImport expected;
  // Tick 0 of a file lands at 3072, and file ticks are rescaled to 192 per quarter note, rounding
  // down: with division 480, tick 241 becomes 96.4, so the event is expected at 3072 + 96 = 3168.
  auto tick = [&](std::uint32_t t) { return 3072 + t * 192 / static_cast<std::uint32_t>(file.division); };
  for (std::size_t i = 0; i < file.tracks.size(); ++i) {
    Events events;
    for (const ReadEvent& e : file.tracks[i]) {
      if (e.what == "tempo" && i == 0) {
        const long long us = e.values[0];
        // Adding half the divisor rounds to the nearest beat: 700000 microseconds is 85.71 beats
        // per minute, so the map gets 86, while songTempo below keeps 8571 hundredths.
        const int bpm = static_cast<int>(std::clamp((60000000 + us / 2) / us, 1LL, 250LL));
        // The first tempo enters the map twice, at time 0 and at its own tick, so the stretch
        // before 3072 has a tempo too: 625000 at tick 0 gives (0, 96) and then (3072, 96).
        if (expected.tempo.empty()) {
          expected.tempo.emplace_back(0, bpm);
          expected.songTempo = static_cast<int>(std::clamp((6000000000LL + us / 2) / us, 100LL, 25000LL));
        }
        expected.tempo.emplace_back(tick(e.tick), bpm);
      }
      if (e.what == "ch") {
        // Program changes and channel aftertouch carry a single data byte; their second one is
        // expected as 0.
        events.push_back(channelEvent(e.values[0], tick(e.tick), e.values[1], e.values.size() > 2 ? e.values[2] : 0));
      } else if (e.what == "sysex") {
        events.push_back(sysex(tick(e.tick), std::vector<std::uint8_t>(e.values.begin(), e.values.end())));
      } else if (e.what == "text" && e.values[0] != 3 && e.values[0] != 4) {
        std::string chars;
        // values[0] is the text type, so the characters start at 1. At most 200 are expected to
        // survive, and each byte outside ASCII becomes a question mark.
        for (std::size_t c = 1; c < e.values.size() && chars.size() < 200; ++c)
          chars += e.values[c] >= 0x80 ? '?' : static_cast<char>(e.values[c]);
        events.push_back(text(tick(e.tick), chars));
      }
    }
    // Skipping an empty chunk moves the later ones up: when chunk 0 holds only tempo, chunk 1 is
    // expected in track 0.
    if (!events.empty()) expected.tracks.push_back(events);
  }
  return expected;
}

class MidiIndependentTest : public MidiFileTest {
 protected:
  // Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
  // calling test goes on.
  void expectImportedAsMidoReadsIt(const std::string& path) {
    const ReadFile read = readWithMido(path);
    ASSERT_GE(read.format, 0);
    const ExpectedImport expected = expectedImport(read);
    ASSERT_FALSE(expected.tracks.empty());
    ASSERT_EQ(importFile(path), 1);
    for (std::size_t t = 0; t < expected.tracks.size(); ++t)
      EXPECT_EQ(trackEvents(0, static_cast<int>(t)), expected.tracks[t]) << "track " << t;
    // The track after the last expected one must be empty, which catches an import that makes too
    // many tracks.
    EXPECT_EQ(trackRecord(0, static_cast<int>(expected.tracks.size())).hasData, 0);
    if (!expected.tempo.empty()) {
      EXPECT_EQ(tempoMap(), expected.tempo);
      EXPECT_EQ(songSettings().songTempo, expected.songTempo);
    }
    EXPECT_TRUE(poolIsConsistent());
  }
};

TEST_F(MidiIndependentTest, ExportedFilesReadTheSameInMidicsvAndMido) {
  EngineState& st = engineState();
  // The old chain is released before its head is overwritten, since afterwards this header would
  // no longer lead to it.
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
  // Assigned only once the signature track has its new head and chunk count, so that both headers
  // describe the same chain.
  st.signatureInForce = st.signatureTrack;
  // 252 bytes in all, so the length needs two bytes in the file (81 7C). The mask keeps the filler
  // below 0x80, where it cannot be taken for a status byte.
  Bytes bulk = {0x43};
  for (int i = 0; i < 250; ++i) bulk.push_back(static_cast<std::uint8_t>(i & 0x7F));
  bulk.push_back(0xF7);
  installTrack(0, 0, {programChange(3072, 0, 5), noteOn(3072, 0, 60, 100), noteOff(3264, 0, 60, 0),
                      text(3300, "verse one"), pitchWheel(4000, 0, 0x11, 0x22), noteOn(5000, 0, 64, 77),
                      noteOn(5000, 0, 64, 0), sysex(6000, bulk)});
  // The controller at 2000 lies before 3072 and is expected at tick 0 instead of being lost or
  // getting a negative time.
  installTrack(0, 3, {controller(2000, 9, 7, 99), noteOn(3072, 9, 36, 127), noteOff(3080, 9, 36, 64),
                      channelEvent(0xA9, 3100, 36, 20), channelEvent(0xD9, 3200, 50, 0)});
  std::memcpy(trackRecord(0, 3).name, "Drums     ", 10);
  trackRecord(0, 0).channel = 3;  // plays its events on channel 4
  trackRecord(0, 3).channel = 9;
  const std::string path = pathFor("EXPORT.MID");
  ASSERT_FALSE(exportPattern(0, path).empty());

  // Times are the song's less 3072, so 7000 becomes 3928. Of the tempos at 0 and 3072 only the
  // later, 96, is in force at tick 0: 60000000 / 96 = 625000. Microseconds are cut, not rounded:
  // 63 gives 952380.95 and so 952380. Signatures carry the denominator as a power of two, 8 as 3.
  // Pattern track 3 follows track 0 directly, as the empty tracks between get no chunk.
  const std::vector<std::vector<ReadEvent>> expected = {
      {{0, "tempo", {625000}}, {0, "sig", {4, 2}}, {3928, "tempo", {428571}}, {6144, "sig", {7, 3}},
       {16928, "tempo", {952380}}},
      {{0, "text", {3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32}}, {0, "ch", {0xC3, 5}}, {0, "ch", {0x93, 60, 100}},
       {192, "ch", {0x83, 60, 0}}, {228, "text", {1, 'v', 'e', 'r', 's', 'e', ' ', 'o', 'n', 'e'}},
       {928, "ch", {0xE3, 0x11, 0x22}}, {1928, "ch", {0x93, 64, 77}}, {1928, "ch", {0x93, 64, 0}},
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
  // With no tempo track set up here, the file's tempo comes from this value in hundredths: 100.00
  // beats per minute is 600000 microseconds.
  songSettings().songTempo = 10000;
  installTrack(0, 5, {noteOn(3072, 2, 70, 80), noteOff(3264, 2, 70, 0), noteOn(3264, 2, 72, 90)});
  // 16 is past the channels 0 to 15, and the events keep their own: channel 2 stays 0x92 in the
  // expectation.
  trackRecord(0, 5).channel = 16;
  std::memcpy(trackRecord(0, 5).name, "Solo      ", 10);
  const std::string path = pathFor("ONE.MID");
  ASSERT_FALSE(exportPattern(0, path).empty());
  // A single track with data gives format 0, so tempo, signature and name share its chunk. At tick
  // 192 the note off must stay ahead of the next note on.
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
  // Names are checked here because expectedImport leaves text of types 3 and 4 out of the events.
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
    // SetUp runs once for both tunes, so the first tune's tracks are released before the second is
    // imported; the check counts from track 0 and wants the track after the last one empty.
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
