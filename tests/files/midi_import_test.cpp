// Standard MIDI File import: placement of track chunks, event conversion, names, channels, tempo
// and signature handling, the header search and the questions of the open dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "tests/files/midi_test_util.h"
#include "tests/support/chain_checker.h"

namespace {

using Events = std::vector<ChainEvent>;

// Runs imports through importBytes, whose optional arguments choose whether old tempo and
// signature data are kept (second) and whether new data are loaded at all (third). Imported tracks
// go to free slots, so a test that imports in a loop either counts the slots upward or releases
// the tracks between rounds.
class MidiImportTest : public MidiFileTest {
 protected:
  // Occupies the slots from `from` up to but not including `to`, so that an import has to start
  // behind them.
  void fillTracks(int pattern, int from, int to) {
    for (int t = from; t < to; ++t) installTrack(pattern, t, {noteOn(3072, 0, 60, 1)});
  }
  // Goes through every pattern and not just the first, because an import can spill into the
  // following ones.
  void releaseAllTracks() {
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t) releaseTrack(p, t);
  }
};

// A format 1 track chunk holding one note on `channel` and the events `extra` before it.
Bytes noteChunk(int channel, const Bytes& extra = {}) {
  // `extra` must consist of complete events with their delta times. `channel` must lie in 0 to 15,
  // since a higher bit would change the kind of status.
  return mtrk(cat({extra, {0x00, static_cast<std::uint8_t>(0x90 | channel), 60, 100}, endOfTrack()}));
}

TEST_F(MidiImportTest, FormatZeroChunkFillsTrackOneWithItsEventsInSongTicks) {
  // Deltas are added up before they are scaled from 480 to 192 ticks a quarter note: (480 + 240) x
  // 192 / 480 = 288, and 3072 + 288 = 3360.
  const Bytes file = cat({
      mthd(0, 1, 480),                    // format 0, one chunk, 480 ticks a quarter note
      mtrk(cat({
          {0x00, 0xC0, 0x05},             // program 5 on channel 1
          {0x00, 0x90, 60, 100},          // note on C4
          {0x83, 0x60, 0x80, 60, 64},     // delta 480: note off, a quarter note later (tick 3264)
          {0x81, 0x70, 62, 90},           // delta 240, running status: note off D4 (tick 3360)
          {0x00, 0xE0, 0x00, 0x40},       // pitch wheel centre
          endOfTrack(),
      })),
  });
  ASSERT_EQ(importBytes(file), 1);
  EXPECT_EQ(trackEvents(0, 0), (Events{programChange(3072, 0, 5), noteOn(3072, 0, 60, 100),
                                       noteOff(3264, 0, 60, 64), noteOff(3360, 0, 62, 90),
                                       pitchWheel(3360, 0, 0x00, 0x40)}));
  const TrackRecord& track = trackRecord(0, 0);
  EXPECT_EQ(track.hasData, 1);
  EXPECT_EQ(track.channel, 0);  // the only channel its status bytes used
  // Without a name in the chunk the track gets this default, padded to ten characters like the
  // others.
  EXPECT_EQ(trackName(0, 0), " Midifile ");
  EXPECT_EQ(std::int32_t{track.loopEnd}, 0xFF000);
  EXPECT_EQ(FarPtr{track.firstEvent}, FarPtr{track.playEvent});
  EXPECT_EQ(trackRecord(0, 1).hasData, 0);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, FormatOneConductorSetsTempoAndSignatureAndKeepsItsSlotFree) {
  // A first chunk of format 1 that holds only tempo, signature, key and name takes no track slot,
  // so these four chunks fill three tracks.
  const Bytes file = cat({
      mthd(1, 4, 192),
      mtrk(cat({
          tempoMeta(0, 600000),                    // 100 beats per minute
          meta(0, 0x58, {3, 2, 24, 8}),            // 3/4
          meta(0, 0x59, {1, 0}),                   // G major
          meta(0, 0x03, ascii("Conductor")),       // no track name from this chunk
          endOfTrack(),
      })),
      noteChunk(0, meta(0, 0x03, ascii("One"))),
      noteChunk(1, meta(0, 0x03, ascii("Two"))),
      noteChunk(2, meta(0, 0x03, ascii("Three"))),
  });
  ASSERT_EQ(importBytes(file), 1);
  EXPECT_EQ(trackName(0, 0), "One       ");
  EXPECT_EQ(trackName(0, 1), "Two       ");
  EXPECT_EQ(trackName(0, 2), "Three     ");
  EXPECT_EQ(trackEvents(0, 2), (Events{noteOn(3072, 2, 60, 100)}));
  EXPECT_EQ(trackRecord(0, 3).hasData, 0);
  EXPECT_EQ(songSettings().songTempo, 10000);
  // The one tempo event shows up twice: at tick 0, and at the song start 3072, where file time 0
  // lands.
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 100}, {3072, 100}}));
  const EngineState& st = engineState();
  EXPECT_EQ(signatureMap(st.signatureTrack.firstEvent), (std::vector<SignaturePoint>{{3072, 3, 4}}));
  // The signature also goes into the fixed signature, so the new 3/4 is found in both tracks while
  // signatureTrackOn stays 0.
  EXPECT_EQ(signatureMap(st.fixedSignature.firstEvent), (std::vector<SignaturePoint>{{3072, 3, 4}}));
  EXPECT_EQ(st.tempoTrackOn, 0);  // a single tempo event does not switch the tempo track on
  EXPECT_EQ(st.signatureTrackOn, 0);
  EXPECT_TRUE(poolIsConsistent());
}

// Music, karaoke words, a reset message or a copyright in the first chunk of a format 1 file make
// it a track like the others; its tempo still goes into the tempo track.
TEST_F(MidiImportTest, FirstChunkOfFormatOneWithEventsIsATrack) {
  // These three events alone would leave the chunk a conductor; it is the row's events behind them
  // that turn it into a track.
  const Bytes conductorPart = cat({tempoMeta(0, 500000), meta(0, 0x58, {4, 2, 24, 8}), meta(0, 0x03, ascii("Song"))});
  struct Row {
    const char* name;
    Bytes events;
    Events stored;
  } rows[] = {
      {"a whole piece", {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, {noteOn(3072, 0, 60, 100), noteOff(3168, 0, 60, 0)}},
      {"GM System On", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {sysex(3072, {0x7E, 0x7F, 0x09, 0x01, 0xF7})}},
      {"karaoke words", cat({meta(0, 0x01, ascii("@KMIDI KARAOKE FILE")), meta(96, 0x05, ascii("Hel")),
                             meta(0, 0x05, ascii("lo"))}),
       {text(3072, "@KMIDI KARAOKE FILE"), text(3168, "Hel"), text(3168, "lo")}},
      {"copyright", meta(0, 0x02, ascii("(c) 1994")), {text(3072, "(c) 1994")}},
      {"marker", meta(192, 0x06, ascii("Verse")), {text(3264, "Verse")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row expects its tracks in slots 0 and 1, so those of the row before have to go first.
    releaseAllTracks();
    ASSERT_EQ(importBytes(cat({mthd(1, 2, 192), mtrk(cat({conductorPart, row.events, endOfTrack()})), noteChunk(5)})), 1);
    EXPECT_EQ(trackEvents(0, 0), row.stored);
    // As a track the chunk uses its name, which a conductor does not. The name stands before the
    // row's text events, so those at time 0 do not replace it.
    EXPECT_EQ(trackName(0, 0), "Song      ");
    EXPECT_EQ(trackEvents(0, 1), (Events{noteOn(3072, 5, 60, 100)}));
    EXPECT_EQ(trackRecord(0, 2).hasData, 0);
    EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 120}, {3072, 120}}));
    EXPECT_EQ(signatureMap(engineState().signatureTrack.firstEvent), (std::vector<SignaturePoint>{{3072, 4, 4}}));
  }
  // A format 1 file of one track chunk is that track.
  releaseAllTracks();
  ASSERT_EQ(importBytes(cat({mthd(1, 1, 192), noteChunk(3)})), 1);
  EXPECT_EQ(trackEvents(0, 0), (Events{noteOn(3072, 3, 60, 100)}));
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, DeltaTimesAreSummedThenScaledToTheSongResolution) {
  // The tick is 3072 + sum of deltas x 192 / division, rounded down: 100 at division 480 adds 40,
  // and 1 at 32767 adds 0. The last row makes a product of 51539607360, beyond 32 bits, and must
  // still end at the limit.
  struct Row {
    int division;
    std::vector<std::uint32_t> deltas;  // the note's delta last
    std::uint32_t tick;
  } rows[] = {
      {480, {480}, 3264},
      {96, {96}, 3264},
      {192, {768}, 3840},
      {480, {100}, 3112},
      {10, {3, 3}, 3072 + 115},  // (6 x 192) / 10, not 57 + 57
      {1, {5}, 3072 + 960},
      {32767, {1}, 3072},
      {1, {0x0FFFFFFF}, 0xFF000},  // beyond the last position: the last position
  };
  int track = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.division);
    Bytes body;
    // The earlier deltas ride on meta events of type 7F, which are not stored but whose time
    // counts.
    for (std::size_t i = 0; i + 1 < row.deltas.size(); ++i) body = cat({body, meta(row.deltas[i], 0x7F, {1})});
    body = cat({body, vlq(row.deltas.back()), {0x90, 60, 100}, endOfTrack()});
    ASSERT_EQ(importBytes(cat({mthd(0, 1, row.division), mtrk(body)})), 1);
    EXPECT_EQ(trackEvents(0, track), (Events{noteOn(row.tick, 0, 60, 100)}));
    // The track stays in its slot, so the next row lands in the one after it.
    ++track;
  }
}

// Tempo events to the nearest whole beat per minute; the song tempo keeps the hundredths.
TEST_F(MidiImportTest, TempoIsRoundedAndLimitedToOneTo250) {
  // Both results come from 60000000 / microseconds: 465188 gives 128.98, so 129 in the map and
  // 12898 in the song tempo; 0xFFFFFF gives 3.576, so 4 and 358. Zero has no quotient and counts
  // as the fastest tempo.
  struct Row {
    std::uint32_t microseconds;
    int bpm;
    int hundredths;
  } rows[] = {{500000, 120, 12000}, {600000, 100, 10000}, {100000, 250, 25000}, {0xFFFFFF, 4, 358},  // the slowest of 24 bits
              {0, 250, 25000},      {1, 250, 25000},      {428572, 140, 14000},
              {666667, 90, 9000},   // how files store 90: 89.99996
              {465188, 129, 12898}, // 128.98
              {612245, 98, 9800}};  // 97.99996
  for (const Row& row : rows) {
    SCOPED_TRACE(row.microseconds);
    ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({tempoMeta(0, row.microseconds),
                                                          {0x00, 0x90, 60, 100}, endOfTrack()}))})),
              1);
    EXPECT_EQ(songSettings().songTempo, row.hundredths);
    EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, row.bpm}, {3072, row.bpm}}));
    // The step is rounded down: 12000 gives 3145.728, so 3145. The long long factor is needed
    // because 12000 x 262144 is already too large for a 32-bit int.
    EXPECT_EQ(engineState().tickStep, static_cast<std::uint32_t>(row.hundredths * 262144LL / 1000000));
  }
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, LaterTempoEventsFollowTheFirstAndSwitchTheTempoTrackOn) {
  const Bytes file = cat({
      mthd(0, 1, 192),
      mtrk(cat({
          tempoMeta(0, 500000),       // 120 at the start
          {0x00, 0x90, 60, 100},
          tempoMeta(768, 1000000),    // 60, a bar later
          tempoMeta(768, 400000),     // 150
          endOfTrack(),
      })),
  });
  ASSERT_EQ(importBytes(file), 1);
  // The delta times add up from the song start: 3072 + 768 = 3840 and 3072 + 1536 = 4608.
  EXPECT_EQ(tempoMap(),
            (std::vector<std::pair<std::uint32_t, int>>{{0, 120}, {3072, 120}, {3840, 60}, {4608, 150}}));
  // The fixed song tempo holds one value, so a file with several tempos switches the tempo track
  // on.
  EXPECT_EQ(engineState().tempoTrackOn, 1);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, TrackChannelComesFromThePrefixOrTheOneChannelUsed) {
  // 16 stands for no single channel: it results when several channels occur and also when none
  // does. A valid prefix wins over the channels used; one above 15 is ignored and the status bytes
  // decide.
  struct Row {
    const char* name;
    Bytes events;
    int channel;
  } rows[] = {
      {"all on channel 10", {0x00, 0x99, 36, 100, 0x00, 0x89, 36, 0}, 9},
      {"channels 1 and 2", {0x00, 0x90, 60, 100, 0x00, 0x91, 60, 100}, 16},
      {"prefix 3 over channel 10", cat({meta(0, 0x20, {3}), {0x00, 0x99, 36, 100}}), 3},
      {"prefix 3 over two channels", cat({meta(0, 0x20, {3}), {0x00, 0x90, 1, 1, 0x00, 0x91, 1, 1}}), 3},
      {"running status marks nothing more", {0x00, 0x92, 60, 100, 0x00, 62, 100}, 2},
      {"no channel message", cat({{0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7}}), 16},
      {"prefix above 15 is not a channel", cat({meta(0, 0x20, {20}), {0x00, 0x99, 36, 100}}), 9},
  };
  int track = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({row.events, endOfTrack()}))})), 1);
    EXPECT_EQ(trackRecord(0, track).channel, row.channel);
    ++track;
  }
}

TEST_F(MidiImportTest, FirstTrackNameOrLyricAtTheStartNamesTheTrack) {
  const Bytes note = {0x00, 0x90, 60, 100};
  // The first candidate at the start wins, cut or padded to ten characters. A zero byte becomes a
  // blank in a track name but ends a text event. A name of nothing but blanks counts as none and
  // gives the default. The lyric at delta 10 is past the start, so the track name behind it is
  // taken.
  struct Row {
    const char* name;
    Bytes events;
    std::string trackName;
  } rows[] = {
      {"track name", meta(0, 0x03, ascii("Piano")), "Piano     "},
      {"long name cut", meta(0, 0x03, ascii("Grand Piano Left")), "Grand Pian"},
      {"second name ignored", cat({meta(0, 0x03, ascii("First")), meta(0, 0x03, ascii("Second"))}),
       "First     "},
      {"instrument name", meta(0, 0x04, ascii("Strings")), "Strings   "},
      {"zero bytes become blanks", meta(0, 0x03, {'A', 0, 'B'}), "A B       "},
      {"ten blanks", meta(0, 0x03, ascii("          ")), " Midifile "},
      {"lyric at the start", cat({meta(0, 0x05, ascii("Hello")), meta(0, 0x03, ascii("Name"))}),
       "Hello     "},
      {"text up to its zero byte", meta(0, 0x01, {'A', 'B', 0, 'C'}), "AB        "},
      {"lyric after the start", cat({meta(10, 0x05, ascii("Later")), meta(0, 0x03, ascii("Name"))}),
       "Name      "},
      {"no name", {}, " Midifile "},
  };
  int track = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({row.events, note, endOfTrack()}))})), 1);
    EXPECT_EQ(trackName(0, track), row.trackName);
    // Byte 10 must remain the terminator, also after the sixteen-character name has been cut.
    EXPECT_EQ(trackRecord(0, track).name[10], '\0');
    ++track;
  }
}

TEST_F(MidiImportTest, TextEventsKeepTheirFirst200CharactersInSevenBits) {
  std::string long300, stored;
  for (int i = 0; i < 300; ++i) long300 += static_cast<char>('a' + i % 26);
  long300[7] = static_cast<char>(0xE9);  // not 7-bit: stored as '?'
  // The expected text is cut first and then gets its '?' by hand, at the position where the file
  // holds E9.
  stored = long300.substr(0, 200);
  stored[7] = '?';
  const Bytes file = cat({
      mthd(0, 1, 192),
      mtrk(cat({
          meta(0, 0x06, ascii(long300)),      // marker of 300 characters
          meta(192, 0x07, ascii("cue")),      // cue point
          meta(0, 0x02, {}),                  // an empty notice
          meta(0, 0x09, ascii("device")),     // not text-like: skipped
          endOfTrack(),
      })),
  });
  ASSERT_EQ(importBytes(file), 1);
  // The cue and the empty notice share tick 3264 and keep their order. An empty text is still
  // stored as an event, while type 09 leaves nothing behind.
  EXPECT_EQ(trackEvents(0, 0), (Events{text(3072, stored), text(3264, "cue"), text(3264, "")}));
  // The marker at time 0 also names the track, in its 7-bit form.
  EXPECT_EQ(trackName(0, 0), "abcdefg?ij");
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, SystemExclusiveIsStoredUpToItsClosingF7AcrossChunks) {
  Bytes longData = {0x43};
  // Masking with 0x7F keeps F7 out of the data, so the closing byte is the first F7 the import can
  // meet. The message has 1 + 400 + 1 = 402 bytes, and its length takes two bytes.
  for (int i = 0; i < 400; ++i) longData.push_back(static_cast<std::uint8_t>(i & 0x7F));
  longData.push_back(0xF7);
  const Bytes file = cat({
      mthd(0, 1, 192),
      mtrk(cat({
          {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},     // GM on
          vlq(96), {0xF0}, vlq(static_cast<std::uint32_t>(longData.size())), longData,
          {0x00, 0xF0, 0x01, 0xF7},                             // nothing but its F7
          endOfTrack(),
      })),
  });
  ASSERT_EQ(importBytes(file), 1);
  EXPECT_EQ(trackEvents(0, 0), (Events{sysex(3072, {0x7E, 0x7F, 0x09, 0x01, 0xF7}), sysex(3168, longData),
                                       sysex(3168, {0xF7})}));
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, RunningStatusOutlivesMetaAndSystemExclusiveEvents) {
  // The MIDI file standard ends running status at meta and system exclusive events; this import
  // carries status 93 across both. C3 then becomes the running status, so the bytes 00 08 are a
  // second program change: delta 0, program 8.
  const Bytes file = cat({
      mthd(0, 1, 192),
      mtrk(cat({
          {0x00, 0x93, 60, 100},
          meta(0, 0x01, ascii("x")),
          {0x00, 62, 101},                      // still note on, channel 4
          {0x00, 0xF0, 0x01, 0xF7},
          {0x00, 64, 0},                        // note on with velocity 0
          {0x00, 0xC3, 7, 0x00, 8},             // program changes take one data byte
          endOfTrack(),
      })),
  });
  ASSERT_EQ(importBytes(file), 1);
  // A note on with velocity 0 is stored as it is and not turned into a note off.
  EXPECT_EQ(trackEvents(0, 0),
            (Events{noteOn(3072, 3, 60, 100), text(3072, "x"), noteOn(3072, 3, 62, 101),
                    sysex(3072, {0xF7}), noteOn(3072, 3, 64, 0), programChange(3072, 3, 7),
                    programChange(3072, 3, 8)}));
}

TEST_F(MidiImportTest, HeaderIsFoundBehindUpTo200LeadingBytes) {
  const Bytes song = cat({mthd(0, 1, 192), noteChunk(0)});
  // RIFF and its size, the form type RMID, then the tag and size of the data chunk: five fields of
  // four bytes.
  Bytes riff = cat({ascii("RIFF"), {0x40, 0, 0, 0}, ascii("RMID"), ascii("data"), {0x30, 0, 0, 0}});
  ASSERT_EQ(riff.size(), 20u);
  // Without a wrapper the search goes byte by byte and fails at an FF or after more than 200
  // bytes. A byte that breaks a partial match is used up and not tried as a new first M: in MMThd
  // the second M fails against T and is lost, as is the M behind MTh. In MTxMThd only the x is
  // used up, so the header is found. In a RIFF wrapper an FF does no harm, and chunks before data
  // are passed over; DISP has three bytes and one of padding.
  struct Row {
    const char* name;
    Bytes prefix;
    bool loads;
  } rows[] = {
      {"no wrapper", {}, true},
      {"20-byte wrapper", riff, true},
      {"RIFF wrapper with a size byte FF",
       cat({ascii("RIFF"), {0xFF, 0x01, 0, 0}, ascii("RMID"), ascii("data"), {0x30, 0, 0, 0}}), true},
      {"RIFF wrapper with a chunk before its data",
       cat({ascii("RIFF"), {0x40, 0, 0, 0}, ascii("RMID"), ascii("DISP"), {0x03, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0},
            ascii("data"), {0x30, 0, 0, 0}}), true},
      {"RIFF wrapper without its data chunk", cat({ascii("RIFF"), {0x40, 0, 0, 0}, ascii("RMID")}), false},
      {"200 bytes", Bytes(200, 'x'), true},
      {"201 bytes", Bytes(201, 'x'), false},
      {"a byte FF before the header", {0x00, 0xFF, 0x00}, false},
      {"M before MThd is not tested again", ascii("M"), false},
      {"a mismatch restarts the match", ascii("MTx"), true},
      {"half a tag first", ascii("MTh"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    releaseAllTracks();
    // Only the rows that fail expect the message, and they must leave slot 0 empty.
    if (!row.loads) expectMessage("File lacks header chunk!", BoxIcon::Stop);
    EXPECT_EQ(importBytes(cat({row.prefix, song})), row.loads ? 1 : 0);
    EXPECT_EQ(trackRecord(0, 0).hasData, row.loads ? 1 : 0);
  }
}

TEST_F(MidiImportTest, OnlyFormatZeroAndOneWithTicksPerQuarterAreRead) {
  // A division with its top bit set, like E728, counts frames instead of ticks a quarter note. A
  // division of 0 could not serve as the divisor when delta times are scaled.
  struct Row {
    int format;
    int division;
  } rows[] = {{2, 192}, {3, 192}, {1, 0xE728 /* 25 frames, 40 subframes */}, {0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format * 100000 + row.division);
    expectMessage("Not an MIDI file format 0 or 1!", BoxIcon::Stop);
    EXPECT_EQ(importBytes(cat({mthd(row.format, 1, row.division), noteChunk(0)})), 0);
    // The refusal comes before a track is placed, although the note chunk behind the header is
    // complete.
    EXPECT_EQ(trackRecord(0, 0).hasData, 0);
  }
}

TEST_F(MidiImportTest, KeepOldPlacesTempoFromAnEntryAtBarNineAndKeepsTheEarlierEvents) {
  EngineState& st = engineState();
  // The current entry starts at 9216: the tempos at 0 and 3072 lie before it and stay, while 90 at
  // 12288 lies behind it and gives way to the file's events.
  setSpecialTrack(st.tempoTrack, {tempoEvent(0, 120), tempoEvent(3072, 100), tempoEvent(12288, 90)});
  setSpecialTrack(st.signatureTrack, {signatureEvent(3072, 4, 4)});
  // 9216 - 3072 = 6144 is 8 bars of 768 ticks, so the entry falls on a bar line and the new
  // signature needs no shift.
  st.songPosition = 1;  // entry 1 starts at 9216, bar 9 of 4/4
  const Bytes file = cat({
      mthd(1, 2, 192),
      mtrk(cat({
          tempoMeta(0, 428571),         // 140
          meta(0, 0x58, {6, 3, 24, 8}), // 6/8
          tempoMeta(192, 400000),       // 150, a quarter note later
          endOfTrack(),
      })),
      noteChunk(0),
  });
  ASSERT_EQ(importBytes(file, 1), 1);
  // File time 0 becomes 9216 here, and the second tempo, 192 ticks on, lands at 9408.
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{
                            {0, 120}, {3072, 100}, {9216, 140}, {9408, 150}}));
  EXPECT_EQ(signatureMap(st.signatureTrack.firstEvent),
            (std::vector<SignaturePoint>{{3072, 4, 4}, {9216, 6, 8}}));
  EXPECT_EQ(st.tempoTrackOn, 1);
  // With old and new events in one track the signature track is switched on, although the file
  // itself has a single signature.
  EXPECT_EQ(st.signatureTrackOn, 1);
  EXPECT_EQ(FarPtr{st.signatureInForce.firstEvent}, FarPtr{st.signatureTrack.firstEvent});
  EXPECT_EQ(trackEvents(0, 0), (Events{noteOn(3072, 0, 60, 100)}));  // tracks keep file time
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, KeepOldMovesSignaturesToTheNextBarLineOfTheSignatureInForce) {
  EngineState& st = engineState();
  // 3/4 from bar 5 (6144): 9216 lies 3072 ticks on, 5 1/3 bars of 576; the next bar line is 9600.
  setSpecialTrack(st.signatureTrack, {signatureEvent(3072, 4, 4), signatureEvent(6144, 3, 4),
                                      signatureEvent(9400, 2, 4), signatureEvent(12000, 5, 4)});
  st.songPosition = 1;
  const Bytes file = cat({
      mthd(0, 1, 192),
      mtrk(cat({
          meta(0, 0x58, {6, 3, 24, 8}),     // 6/8 at the start
          {0x00, 0x90, 60, 100},
          meta(768, 0x58, {7, 3, 24, 8}),   // 7/8 a bar of 4/4 later
          endOfTrack(),
      })),
  });
  windowing.expectBox("Time Shift of Signature Events has occured!", BoxIcon::Exclamation,
                      BoxButtons::Ok, BoxAnswer::Ok);
  ASSERT_EQ(importBytes(file, 1), 1);
  // Both new signatures move by the same 384 ticks: 9216 to 9600, and 9216 + 768 = 9984 to 10368.
  // The second keeps its distance from the first and is not aligned to the 6/8 bars of 576 ticks.
  // The old 2/4 at 9400 lies before the new bar line but after the start of the entry, so it goes
  // too, like the 5/4 at 12000.
  EXPECT_EQ(signatureMap(st.signatureTrack.firstEvent),
            (std::vector<SignaturePoint>{{3072, 4, 4}, {6144, 3, 4}, {9600, 6, 8}, {10368, 7, 8}}));
  EXPECT_EQ(FarPtr{st.signatureInForce.firstEvent}, FarPtr{st.signatureTrack.firstEvent});
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, ReplacedSignatureTrackIsTheOneInForceWhenSwitchedOn) {
  EngineState& st = engineState();
  setSpecialTrack(st.signatureTrack, {signatureEvent(3072, 3, 4), signatureEvent(6144, 5, 4)});
  st.signatureTrackOn = 1;
  // This copy refers to the old chain. When the import replaces the signature track the copy has
  // to follow, or it would keep pointing at events that are no longer the track's.
  st.signatureInForce = st.signatureTrack;
  // The second data byte is the exponent of the denominator: 1 means halves, so the signature is
  // 2/2.
  ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({meta(0, 0x58, {2, 1, 24, 8}), endOfTrack()}))})), 1);
  EXPECT_EQ(signatureMap(st.signatureInForce.firstEvent), (std::vector<SignaturePoint>{{3072, 2, 2}}));
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, NoTempoLeavesTempoAndSignatureAlone) {
  const Bytes file = cat({mthd(0, 1, 192), mtrk(cat({tempoMeta(0, 300000), meta(0, 0x58, {3, 2, 24, 8}),
                                                     {0x00, 0x90, 60, 100}, endOfTrack()}))});
  // With the third argument 0 the file's 200 beats per minute and its 3/4 are passed over, while
  // its note is still placed.
  ASSERT_EQ(importBytes(file, 0, 0), 1);
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 120}}));
  EXPECT_EQ(signatureMap(engineState().signatureTrack.firstEvent), (std::vector<SignaturePoint>{{3072, 4, 4}}));
  EXPECT_EQ(songSettings().songTempo, 12000);
  EXPECT_EQ(trackEvents(0, 0), (Events{noteOn(3072, 0, 60, 100)}));
}

TEST_F(MidiImportTest, TracksStartAtTheFirstFreeSlotAndSpillIntoTheNextPattern) {
  // Leaves the last four of the 24 slots of pattern 0 free.
  fillTracks(0, 0, 20);
  // Seven chunks are announced: the empty conductor, which takes no slot, and six tracks.
  Bytes file = cat({mthd(1, 7, 192), mtrk(endOfTrack())});
  for (int c = 0; c < 6; ++c) file = cat({file, noteChunk(c)});
  expectMessage("Some tracks are in the following pattern(s)!", BoxIcon::Exclamation);
  ASSERT_EQ(importBytes(file), 1);
  for (int c = 0; c < 6; ++c) {
    // Chunks 0 to 3 take tracks 20 to 23 of pattern 0; 4 and 5 go on at track 0 of pattern 1.
    const int pattern = c < 4 ? 0 : 1, track = c < 4 ? 20 + c : c - 4;
    EXPECT_EQ(trackEvents(pattern, track), (Events{noteOn(3072, c, 60, 100)})) << c;
  }
  EXPECT_EQ(trackRecord(1, 2).hasData, 0);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, SkippedChunksLeaveTheirSlotForTheNextChunk) {
  // A chunk whose events do not fit in the free chunks is skipped, and the chunks after it are
  // still read.
  Bytes big;
  // A pool chunk holds 32 events, so this is one chunk more than the pool has free, even before
  // the END event.
  const int events = (engineState().freeChunks + 1) * 32;
  for (int i = 0; i < events; ++i) big.insert(big.end(), {0x00, 0x90, 60, 100});
  // The foreign chunk counts among the five announced and is passed over by its length of 3.
  // Channels 4 and 5 tell apart the two tracks that are placed.
  const Bytes file = cat({
      mthd(1, 5, 192),
      mtrk(cat({tempoMeta(0, 500000), endOfTrack()})),                     // conductor
      cat({ascii("XFIR"), {0, 0, 0, 3}, {1, 2, 3}}),                        // not a track chunk
      noteChunk(4),
      mtrk(cat({big, endOfTrack()})),
      noteChunk(5),
  });
  expectMessage("File to big! Loading is incomplete!", BoxIcon::Exclamation);
  ASSERT_EQ(importBytes(file), 1);
  EXPECT_EQ(trackEvents(0, 0), (Events{noteOn(3072, 4, 60, 100)}));
  // The oversized chunk between them left slot 1 free again, so channel 5 follows directly on
  // channel 4.
  EXPECT_EQ(trackEvents(0, 1), (Events{noteOn(3072, 5, 60, 100)}));
  EXPECT_EQ(trackRecord(0, 2).hasData, 0);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, ATrackIsTakenWhenItsEventsFitWhateverItsLength) {
  // Events of seven bytes (a four-byte delta time, a status and two data bytes): the chunk's
  // length is more than 96 bytes for every free chunk, but its events need half of them.
  const std::int32_t free = engineState().freeChunks;
  // 16 events for each free chunk fill half of its 32 places. At seven bytes an event they make
  // 112 bytes for each free chunk, which is how the length passes 96.
  const int events = free * 16;
  Bytes body;
  for (int i = 0; i < events; ++i) body.insert(body.end(), {0x80, 0x80, 0x80, 0x00, 0x90, 60, 100});
  ASSERT_GT(static_cast<std::int32_t>(body.size()) / 96, free);
  ASSERT_EQ(importBytes(cat({mthd(0, 1, 192), mtrk(cat({body, endOfTrack()}))})), 1);
  EXPECT_EQ(trackEvents(0, 0).size(), static_cast<std::size_t>(events));
  // The END event takes a place too, so events that exactly fill their chunks need one chunk more.
  EXPECT_EQ(+trackRecord(0, 0).chunkCount, events / 32 + 1);
  EXPECT_TRUE(poolIsConsistent());
}

// The take pattern is never saved and every recording releases it: tracks spill up to the
// parallel pattern only.
TEST_F(MidiImportTest, OutOfTracksAfterTheParallelPatternKeepsTheTracksPlaced) {
  const char* const outOfTracks = "Out of tracks!\nTry to start loading in previous pattern!";
  engineState().currentPattern = PARALLEL_PATTERN;
  // Leaves only slot 23, so the first note chunk is placed and the second finds no room.
  fillTracks(PARALLEL_PATTERN, 0, 23);
  expectMessage(outOfTracks, BoxIcon::Stop);
  // The result is 0 although a track was placed: running out of slots counts as a failure, but
  // what is already loaded stays.
  EXPECT_EQ(importBytes(cat({mthd(1, 3, 192), mtrk(endOfTrack()), noteChunk(7), noteChunk(8)})), 0);
  EXPECT_EQ(trackEvents(PARALLEL_PATTERN, 23), (Events{noteOn(3072, 7, 60, 100)}));
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(trackRecord(TAKE_PATTERN, t).hasData, 0) << t;

  // 30 tracks into an empty parallel pattern: 24 placed, the rest refused.
  releaseAllTracks();
  Bytes file = cat({mthd(1, 31, 192), mtrk(endOfTrack())});
  // c % 16 keeps the channel within its four bits and lets the loop below tell from a track's
  // channel that the order was kept.
  for (int c = 0; c < 30; ++c) file = cat({file, noteChunk(c % 16)});
  expectMessage(outOfTracks, BoxIcon::Stop);
  EXPECT_EQ(importBytes(file), 0);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    EXPECT_EQ(trackEvents(PARALLEL_PATTERN, t), (Events{noteOn(3072, t % 16, 60, 100)})) << t;
    EXPECT_EQ(trackRecord(TAKE_PATTERN, t).hasData, 0) << t;
  }

  // Started in the take pattern, nothing is placed.
  engineState().currentPattern = TAKE_PATTERN;
  expectMessage(outOfTracks, BoxIcon::Stop);
  EXPECT_EQ(importBytes(cat({mthd(0, 1, 192), noteChunk(1)})), 0);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(trackRecord(TAKE_PATTERN, t).hasData, 0) << t;
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, AtMost64TracksAreReadAsTheMessageSays) {
  // `announced` counts chunks. Format 1 spends one on the conductor, so 65 still fit and 66 are
  // one too many; format 0 has no conductor, so its limit is 64.
  struct Row {
    int format;
    int announced;
    bool message;
  } rows[] = {{1, 66, true}, {1, 65, false}, {0, 65, true}, {0, 64, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format * 1000 + row.announced);
    releaseAllTracks();
    Bytes file = mthd(row.format, row.announced, 192);
    for (int c = 0; c < row.announced; ++c)
      file = cat({file, c == 0 && row.format == 1 ? mtrk(endOfTrack()) : noteChunk(c % 16)});
    // 64 tracks do not fit into the 24 slots of one pattern, so the spill message is expected in
    // each row, before the one about tracks not loaded.
    expectMessage("Some tracks are in the following pattern(s)!", BoxIcon::Exclamation);
    if (row.message) expectMessage("Some tracks are not loaded!\nMaximum is 64!", BoxIcon::Exclamation);
    ASSERT_EQ(importBytes(file), 1);
    // The conductor of format 1 takes no track: 64 tracks either way.
    int tracks = 0;
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t) tracks += trackRecord(p, t).hasData;
    EXPECT_EQ(tracks, 64);
    // 64 = 24 + 24 + 16, so the last track is the one with index 15 in pattern 2.
    EXPECT_EQ(trackRecord(2, 15).hasData, 1);
    EXPECT_EQ(trackRecord(2, 16).hasData, 0);
  }
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(MidiImportTest, OpenDialogQuestionsEraseTheSongOrChooseTheTempoData) {
  const std::string path = pathFor("SONG.MID");
  // 300000 microseconds a quarter note are 200 beats per minute, the value in the tempo maps
  // below.
  writeFile(path, cat({mthd(0, 1, 192), mtrk(cat({tempoMeta(0, 300000), {0x00, 0x90, 60, 100},
                                                   endOfTrack()}))}));
  const std::string erase = "Erase old song before loading MIDI file?";
  const std::string load = "Do you want to load new tempo and signature data?";
  const std::string keep = "Do you want to keep old tempo and signature info?";

  // Erase: the old track goes, the song takes the file's name.
  installTrack(0, 0, {noteOn(4000, 1, 1, 1)});
  // The answers have to be queued before importMidiFile is called, since the dialog and the boxes
  // come up while it runs.
  windowing.expectOpenDialog(path);
  windowing.expectBox(erase, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  ASSERT_EQ(importMidiFile(0, 0, 1), 1);
  EXPECT_EQ(trackEvents(0, 0), (Events{noteOn(3072, 0, 60, 100)}));
  EXPECT_EQ(trackRecord(0, 1).hasData, 0);
  EXPECT_EQ(songFileName, "SONG.SNG");
  EXPECT_EQ(windowTitle(), "Velmora - SONG.MID");
  EXPECT_EQ(recentFiles().path(0), path);
  EXPECT_EQ(midiLoadDir, std::filesystem::path(path).parent_path().string() + "/");
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 200}, {3072, 200}}));

  // Keep the song, no new tempo data: the tempo map stays.
  windowing.expectOpenDialog(path);
  windowing.expectBox(erase, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  // A No here makes the question about keeping the old data pointless, so no third box is queued.
  windowing.expectBox(load, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  ASSERT_EQ(importMidiFile(0, 0, 1), 1);
  // The song was kept, so the same file now fills the next free slot.
  EXPECT_EQ(trackRecord(0, 1).hasData, 1);
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 200}, {3072, 200}}));

  // New tempo data, keeping the old: appended from the current entry (the song start here).
  windowing.expectOpenDialog(path);
  windowing.expectBox(erase, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No);
  windowing.expectBox(load, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  windowing.expectBox(keep, BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes);
  ASSERT_EQ(importMidiFile(0, 0, 1), 1);
  EXPECT_EQ(trackRecord(0, 2).hasData, 1);
  // Adding to the old data switches the tempo track on even for a single tempo event. The map
  // below looks unchanged because the old event at 3072 gave way to the file's equal one and was
  // not doubled.
  EXPECT_EQ(engineState().tempoTrackOn, 1);
  EXPECT_EQ(tempoMap(), (std::vector<std::pair<std::uint32_t, int>>{{0, 200}, {3072, 200}}));

  // Cancel: nothing happens.
  windowing.expectOpenDialog(std::nullopt);
  EXPECT_EQ(importMidiFile(0, 0, 1), 0);
  EXPECT_EQ(trackRecord(0, 3).hasData, 0);
  EXPECT_TRUE(poolIsConsistent());
}

}  // namespace
