/*
 * Checks loading, saving and clearing a whole song by comparing engine state, settings, event
 * chains and file bytes. Fixture files are loaded as they are or after single bytes have been
 * changed at known offsets, and saved files are compared with them byte by byte. A file that is
 * refused must normally leave the song memory untouched, which is tested by loading a different
 * song first and comparing pictures of the memory. The one exception here is a stored chunk total
 * beyond the pool, which ends with a cleared song. Pool consistency is checked after changes of
 * chains, so that a lost or doubly used chunk is noticed. Boxes and dialogs are scripted before
 * the call that shows them.
 */
#include "files/song_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "model/engine_state.h"
#include "files/track_block.h"
#include "model/chain_walk.h"
#include "model/free_chain.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "model/time_base.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "processing/track_undo.h"
#include "tests/files/song_test_support.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"

namespace {

// Where `what` first stands in `bytes` (the fixtures hold each name and tag once).
std::size_t find(const Bytes& bytes, const Bytes& what) {
  // Gives the first match. When nothing matches, the failure is recorded but the test goes on with
  // the offset one past the end, so a wrong fixture shows first as this message.
  auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
  EXPECT_NE(at, bytes.end()) << "pattern not in the file";
  return static_cast<std::size_t>(at - bytes.begin());
}
Bytes ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }
// Low byte first, the order in which the file holds section tags and ticks: 3072 = 0xC00 becomes
// 00 0C 00 00.
Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
// The shift binds tighter than the or, and the cast restores the sign: FF FF reads as -1, not
// 65535.
int get16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); }
// Writes the low 16 bits of v, so -1 becomes FF FF. It overwrites in place and never lengthens the
// vector; the offset must lie at least two bytes before the end.
void put16(Bytes& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Name fields are ten characters padded with spaces and need no zero at the end, so the length is
// given.
std::string name10(const char* field) { return std::string(field, 10); }

// The pitch climbs by one per pair, so exchanged or missing events cannot compare equal. Fifteen
// pairs make 30 events, the last one at 3072 + 96 * 14 + 48 = 4464; tests append longer events
// from 4512 on to have them cross into the second chunk.
std::vector<ChainEvent> fixtureNotes(int pairs, int pitch, int channel) {
  std::vector<ChainEvent> events;
  for (int k = 0; k < pairs; ++k) {
    auto t = static_cast<std::uint32_t>(3072 + 96 * k);
    events.push_back(noteOn(t, channel, pitch + k, 100));
    events.push_back(noteOff(t + 48, channel, pitch + k, 64));
  }
  return events;
}

std::vector<ChainEvent> chainOf(const SpecialTrack& track) { return decodeChain(track.firstEvent); }

// Offsets in the file of an empty song (no track holds data, one event in each special track).
constexpr std::size_t EMPTY_SONG_BYTES = 5064;
// The arrangement starts at 97 with 32 entries of 15 bytes and ends at 577. Item 1 follows with 16
// patterns of 26 bytes, which gives 577 + 416 = 993. The offsets hold only while no track has
// data, since every track block would push the later items back.
constexpr std::size_t EMPTY_SONG_TEMPO_TRACK = 993;  // item 2
constexpr std::size_t EMPTY_SONG_SIGNATURE_TRACK = 1159;  // item 7
constexpr std::size_t EMPTY_SONG_HUNDREDTHS = 1557;  // item 10

class SongFile : public SongFileTest {
 protected:
  // The song with tracks 17-24, with mixer and grid editor values no file here holds.
  void giveTheSongValuesOfItsOwn() {
    // Values that differ both from a new song and from the fixtures loaded afterwards, so a test
    // can tell whether a load replaced, reset or kept them. The ASSERT leaves only this helper,
    // not the calling test.
    ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);
    songSettings().mixerSnapshots[2][5] = 55;
    songSettings().gridSplit = 222;
    songSettings().gridNoteZoom = 12;
  }
};

TEST_F(SongFile, TheMinimalFixtureLoadsWithTheValuesItsLayoutPutsThere) {
  ASSERT_EQ(loadBytes(fixtureBytes("minimal_song")), 1);
  const EngineState& s = engineState();
  const SongSettings& ss = songSettings();

  EXPECT_EQ(+s.currentPattern, 3);
  EXPECT_EQ(+s.songPosition, 2);
  EXPECT_EQ(chainOf(s.fixedSignature), std::vector<ChainEvent>{signatureEvent(3072, 3, 4)});
  EXPECT_EQ(ss.editNoteLength, 96);
  EXPECT_EQ(ss.songTempo, 12345);  // offset 28 gave 12300 first, item 10 the exact value
  // The tick step is not compared with a stored figure but with what the exact tempo gives, so it
  // must have been worked out after item 10 replaced the rounded 12300.
  EXPECT_EQ(+s.tickStep, tickStepForFixedTempo(12345));
  EXPECT_EQ(+s.songMode, 1);
  EXPECT_EQ(+s.thruOffChannel, 5);
  EXPECT_EQ(+s.clickChannel, 10);
  EXPECT_EQ(+s.clickVelocity, 100);
  EXPECT_EQ(+s.clickNote, 38);
  EXPECT_EQ(+s.clickPort, 1);
  const std::uint8_t noTransposeA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const std::uint8_t noTransposeB[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(s.noTransposeA, noTransposeA, 16), 0);
  EXPECT_EQ(std::memcmp(s.noTransposeB, noTransposeB, 16), 0);
  EXPECT_EQ(+s.filterNotes, 1);
  EXPECT_EQ(+s.filterCtrl1, 7);
  EXPECT_EQ(+s.filterPitchWheel, 1);
  EXPECT_EQ(+s.filterPolyPress, 0);
  EXPECT_EQ(+s.filterChanPress, 1);
  EXPECT_EQ(+s.filterProgram, 0);
  EXPECT_EQ(+s.remapOn, 1);
  EXPECT_EQ(+s.remapFrom, 64);
  EXPECT_EQ(+s.remapTo, 66);
  EXPECT_EQ(+s.filterCtrl2, 11);
  EXPECT_EQ(+s.leftLocator, 6144);
  EXPECT_EQ(+s.rightLocator, 12288);
  EXPECT_EQ(+s.cycle, 1);
  EXPECT_EQ(+s.filterSysex, 1);
  EXPECT_EQ(+s.tempoTrackOn, 0);
  EXPECT_EQ(ss.gridSnap, 1);

  // Arrangement: the fields of the file's entries, names from item 9, pattern pointers computed.
  EXPECT_EQ(+entryRecord(0).endTick, 9216);
  EXPECT_EQ(+entryRecord(1).transpose, -2);
  EXPECT_EQ(+entryRecord(2).patternNo, 3);
  EXPECT_EQ(+entryRecord(3).preStart, 96);
  EXPECT_EQ(+entryRecord(4).dropMask, 0x00800001);
  EXPECT_EQ(+entryRecord(5).stop, 1);
  EXPECT_EQ(+entryRecord(31).endTick, 0xFF001);
  EXPECT_EQ(name10(entryRecord(0).name), "Verse 1   ");
  EXPECT_EQ(name10(entryRecord(1).name), "Chorus    ");
  EXPECT_EQ(name10(entryRecord(31).name), "The End   ");
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    // The pointer follows from the entry's own pattern number and leads to the first track of that
    // pattern; a pointer left from the earlier song would show here.
    EXPECT_EQ(+entryRecord(i).pattern, trackAt(entryRecord(i).patternNo, 0));
    EXPECT_EQ(+entryRecord(i).position, i);  // not in the file: keeps its new-song value
  }

  EXPECT_EQ(name10(patternRecord(0).name), "Intro     ");
  EXPECT_EQ(name10(patternRecord(1).name), " PATTERN  ");
  EXPECT_EQ(name10(patternRecord(16).name), " PARALLEL ");
  for (int p = 0; p < PATTERN_COUNT; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(+trackRecord(p, t).hasData, 0);

  EXPECT_EQ(chainOf(s.tempoTrack), std::vector<ChainEvent>{tempoEvent(0, 123)});
  EXPECT_EQ(chainOf(s.signatureTrack),
            (std::vector<ChainEvent>{signatureEvent(3072, 3, 4), signatureEvent(7104, 6, 8)}));
  EXPECT_EQ(+s.signatureTrackOn, 1);
  // With the signature track switched on, the signature in force must be that track. Comparing raw
  // memory includes the chain pointer, so a separate copy with equal events would not pass.
  EXPECT_EQ(std::memcmp(&s.signatureInForce, &s.signatureTrack, sizeof(SpecialTrack)), 0);

  EXPECT_EQ(ss.mouseIncButton, 2);
  EXPECT_EQ(ss.mouseDecButton, 1);
  const std::int32_t memory[15] = {3072, 4608, 6144, 7680, 3072, 6144, 6144, 9216,
                                   9216, 12288, 12288, 15360, 100, 200, 300};
  EXPECT_EQ(std::memcmp(ss.positionMemory, memory, sizeof memory), 0);
  EXPECT_STREQ(ss.notePadText, "Bass: take 3 is the good one.");
  EXPECT_EQ(ss.quantizeStrength, 75);
  EXPECT_EQ(ss.swingFactor, -3);
  // Snapshots: volume, pan, reverb of snapshot 1; program, bank, group, overflow of snapshot 2;
  // solo and any-solo of snapshot 4.
  EXPECT_EQ(ss.mixerSnapshots[0][0], 100);
  // The indexes are chosen at the edges of runs of 16: 16, 64, 96 and 128 begin one, while 47, 95
  // and 127 end one. A reader that is off by a single value is caught by that.
  EXPECT_EQ(ss.mixerSnapshots[0][16], 64);
  EXPECT_EQ(ss.mixerSnapshots[0][47], 40);
  EXPECT_EQ(ss.mixerSnapshots[1][64], 25);
  EXPECT_EQ(ss.mixerSnapshots[1][95], 128);
  EXPECT_EQ(ss.mixerSnapshots[1][96], 1);
  EXPECT_EQ(ss.mixerSnapshots[1][127], -5);
  EXPECT_EQ(ss.mixerSnapshots[3][128], 1);
  EXPECT_EQ(ss.mixerSnapshots[3][129], 0);
  EXPECT_EQ(ss.mixerSnapshots[3][160], 1);
  EXPECT_EQ(ss.gridSplit, 300);
  EXPECT_EQ(ss.hideGroove, 1);
  EXPECT_EQ(ss.gridLane, 7);
  EXPECT_EQ(ss.gridNoteZoom, 16);
  EXPECT_EQ(ss.gridTimeZoom, 4);
  EXPECT_TRUE(poolIsConsistent());
  // A load must also put the mouse pointer back to the arrow when it is done.
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
}

TEST_F(SongFile, TracksOfEveryRangeLoadWithTheirEventsAcrossChunkBoundaries) {
  ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);

  const TrackRecord& bass = trackRecord(0, 0);
  EXPECT_EQ(+bass.hasData, 1);
  EXPECT_EQ(+bass.velocity, -10);
  EXPECT_EQ(+bass.channel, 3);
  EXPECT_EQ(+bass.quantize, 24);
  EXPECT_EQ(+bass.mute, 0);
  EXPECT_EQ(+bass.transpose, -5);
  EXPECT_EQ(+bass.compress, 1);
  EXPECT_EQ(+bass.loopEnd, 9215);
  EXPECT_EQ(+bass.chunkCount, 1);
  EXPECT_EQ(+bass.delay, -2);
  EXPECT_EQ(+bass.port, 1);
  EXPECT_EQ(name10(bass.name), "Bass      ");
  // Raw bytes: the quantize marks in flagA, flagB and ext stay as stored.
  EXPECT_EQ(decodeChain(bass.firstEvent), (std::vector<ChainEvent>{
                {.kind = 0xC3, .time = 3072, .byte0 = 0x05, .byte1 = 0x00, .ext = 0, .continuation = {}},
                {.kind = 0x93, .time = 3072, .byte0 = 0xA4, .byte1 = 0x64, .ext = 0x30, .continuation = {}},
                {.kind = 0xB3, .time = 3072, .byte0 = 0x07, .byte1 = 0x64, .ext = 0, .continuation = {}},
                {.kind = 0x83, .time = 3264, .byte0 = 0x24, .byte1 = 0xC0, .ext = 0, .continuation = {}},
                {.kind = 0xD3, .time = 3328, .byte0 = 0x1E, .byte1 = 0x00, .ext = 0, .continuation = {}},
                {.kind = 0xE3, .time = 0x12345, .byte0 = 0x00, .byte1 = 0x40, .ext = 0, .continuation = {}},
            }));

  const TrackRecord& sysexTrack = trackRecord(2, 16);
  EXPECT_EQ(+sysexTrack.hasData, 1);
  EXPECT_EQ(+sysexTrack.channel, 16);
  EXPECT_EQ(+sysexTrack.mute, 1);
  EXPECT_EQ(+sysexTrack.loopEnd, 0xFF000);
  EXPECT_EQ(+sysexTrack.chunkCount, 2);
  EXPECT_EQ(name10(sysexTrack.name), "SysEx     ");
  // The fifteen pairs fill 30 slots, so the system exclusive that follows, with 17 data bytes, is
  // split between the first chunk and the second.
  std::vector<ChainEvent> sysexEvents = fixtureNotes(15, 60, 0);
  sysexEvents.push_back(sysex(4512, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x41, 0x10, 0x42, 0x12,
                                     0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
  sysexEvents.push_back(sysex(4544, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0xF7}));
  sysexEvents.push_back(noteOn(4608, 0, 72, 80));
  EXPECT_EQ(decodeChain(sysexTrack.firstEvent), sysexEvents);

  const TrackRecord& lyrics = trackRecord(16, 23);
  EXPECT_EQ(+lyrics.hasData, 1);
  EXPECT_EQ(+lyrics.velocity, 3);
  EXPECT_EQ(+lyrics.channel, 6);
  EXPECT_EQ(+lyrics.quantize, 48);
  EXPECT_EQ(+lyrics.transpose, 12);
  EXPECT_EQ(+lyrics.compress, 2);
  EXPECT_EQ(+lyrics.delay, 5);
  EXPECT_EQ(+lyrics.port, 1);
  EXPECT_EQ(+lyrics.chunkCount, 2);
  std::vector<ChainEvent> lyricEvents = fixtureNotes(15, 48, 6);
  lyricEvents.push_back(text(4512, "Hello, Velmora!"));
  lyricEvents.push_back(noteOn(4608, 6, 60, 80));
  EXPECT_EQ(decodeChain(lyrics.firstEvent), lyricEvents);

  int tracksWithData = 0;
  for (int p = 0; p < PATTERN_COUNT; ++p)
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t) tracksWithData += +trackRecord(p, t).hasData;
  // Counting over all patterns proves that nothing was loaded into a wrong place besides the three
  // tracks checked above.
  EXPECT_EQ(tracksWithData, 3);
  // One chunk for the bass and two each for the other tracks. The tempo and signature chains are
  // not part of this total.
  EXPECT_EQ(songChunkTotal(), 5);

  // A tempo above 127 keeps bit 7 of byte 0.
  EXPECT_EQ(chainOf(engineState().tempoTrack),
            (std::vector<ChainEvent>{tempoEvent(0, 120), tempoEvent(6144, 200)}));
  EXPECT_EQ(+engineState().tempoTrackOn, 1);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(SongFile, AFileWithoutSectionsLeavesTracks17To24EmptyTheSnapshotsNewAndTheGridAsItWas) {
  giveTheSongValuesOfItsOwn();
  ASSERT_EQ(loadBytes(fixtureBytes("song_without_sections")), 1);

  // A note-on with velocity 0 stays a note-on; the load does not turn it into a note-off.
  EXPECT_EQ(decodeChain(trackRecord(1, 4).firstEvent),
            (std::vector<ChainEvent>{noteOn(3072, 4, 64, 80), noteOn(3264, 4, 64, 0)}));
  EXPECT_EQ(name10(trackRecord(1, 4).name), "Old track ");
  // The song loaded before had data in this range, in pattern 3 track 17 and pattern 17 track 24,
  // so the zeros show that the load removed it.
  for (int p = 0; p < PATTERN_COUNT; ++p)
    for (int t = 16; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(+trackRecord(p, t).hasData, 0);
  // The load's Clear Song reset the mixer, snapshots included.
  EXPECT_EQ(songSettings().mixerSnapshots[2][5], 100);
  EXPECT_EQ(songSettings().gridSplit, 222);
  EXPECT_EQ(songSettings().gridNoteZoom, 12);
  EXPECT_STREQ(songSettings().notePadText, "old file");
  EXPECT_EQ(songSettings().songTempo, 11000);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(SongFile, ATracksSectionStandingFirstIsReadAndNothingAfterIt) {
  giveTheSongValuesOfItsOwn();
  ASSERT_EQ(loadBytes(fixtureBytes("song_first_tag_tracks")), 1);

  EXPECT_EQ(decodeChain(trackRecord(0, 19).firstEvent),
            (std::vector<ChainEvent>{noteOn(3072, 9, 36, 127), noteOn(3120, 9, 42, 96),
                                     noteOn(3168, 9, 42, 0)}));
  EXPECT_EQ(name10(trackRecord(0, 19).name), "Drums     ");
  // Only the chunk of the drum track is in use, so the tracks of the song loaded before have been
  // released.
  EXPECT_EQ(songChunkTotal(), 1);
  // The mixer and grid sections behind it hold 1s and 400: not read (the snapshots are those of
  // a new song, the grid values the old ones).
  EXPECT_EQ(songSettings().mixerSnapshots[2][5], 100);
  EXPECT_EQ(songSettings().mixerSnapshots[0][0], 100);
  EXPECT_EQ(songSettings().gridSplit, 222);
  EXPECT_EQ(songSettings().gridNoteZoom, 12);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(SongFile, AFileCutRightBeforeASectionLoadsAsAnOlderFile) {
  const Bytes full = fixtureBytes("song_with_tracks");
  // Each cut is placed at the first byte of a section's tag, so everything in front of it is
  // complete. The expected 2 stands for the tracks of the section for tracks 17 to 24, which are
  // read once that section is whole.
  const std::size_t tracksSection = find(full, le32(SECTION_TRACKS_17_24));
  const struct {
    const char* name;
    std::size_t length;
    int tracks17To24;  // tracks 17-24 that hold data afterwards
  } cases[] = {
      {"before the 0x300CDE97 tag", find(full, le32(SECTION_LEGACY)), 0},
      {"before the tracks 17-24 tag", tracksSection, 0},
      {"before the mixer tag", find(full, le32(SECTION_MIXER)), 2},
      {"before the grid editor tag", find(full, le32(SECTION_GRID)), 2},
      {"before the closing tag", full.size() - 4, 2},
      {"inside the closing tag", full.size() - 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(c.length))), 1);
    int tracks = 0;
    for (int p = 0; p < PATTERN_COUNT; ++p)
      for (int t = 16; t < TRACKS_PER_PATTERN; ++t) tracks += +trackRecord(p, t).hasData;
    EXPECT_EQ(tracks, c.tracks17To24);
    EXPECT_EQ(+trackRecord(0, 0).hasData, 1);
    EXPECT_TRUE(poolIsConsistent());
  }
}

TEST_F(SongFile, UnderExternalSyncTheStoredTempoTrackSwitchIsIgnored) {
  const struct {
    int extSync;
    int tempoTrackOn;
  } cases[] = {{0, 1}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extSync);
    // Set on each pass and before the load, because the load itself consults it. The first row is
    // the control: the same file does switch the tempo track on when the sync is internal.
    engineState().extSync = static_cast<std::uint8_t>(c.extSync);
    ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);  // stores tempoTrackOn 1
    EXPECT_EQ(+engineState().tempoTrackOn, c.tempoTrackOn);
  }
}

TEST_F(SongFile, AStoredZoomOfZeroLoadsAsEight) {
  const Bytes fixture = fixtureBytes("minimal_song");
  // Behind the four bytes of the tag stand three 16-bit values, hence + 6. The zooms are the next
  // two, and the rows show that each is replaced on its own: 0 and 5 load as 8 and 5.
  const std::size_t zooms = find(fixture, le32(SECTION_GRID)) + 4 + 6;  // behind split, groove, lane
  const struct {
    int noteZoom, timeZoom, loadedNote, loadedTime;
  } cases[] = {{0, 0, 8, 8}, {0, 5, 8, 5}, {16, 0, 16, 8}, {4, 32, 4, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.noteZoom << " " << c.timeZoom);
    Bytes b = fixture;
    put16(b, zooms, c.noteZoom);
    put16(b, zooms + 2, c.timeZoom);
    ASSERT_EQ(loadBytes(b), 1);
    EXPECT_EQ(songSettings().gridNoteZoom, c.loadedNote);
    EXPECT_EQ(songSettings().gridTimeZoom, c.loadedTime);
  }
}

TEST_F(SongFile, TheTempoIsStoredInWholeBeatsAndInHundredths) {
  songSettings().songTempo = 12345;
  const Bytes saved = saveBytes();
  // The older field drops the fraction: 12345 / 100 gives 123. Reading it alone would bring back
  // 12300, so the hundredths in item 10 are needed for a full round trip.
  EXPECT_EQ(get16(saved, 28), 123);
  EXPECT_EQ(get16(saved, EMPTY_SONG_HUNDREDTHS), 12345);
  // Moves the tempo away, so that 12345 below can only come from the file.
  songSettings().songTempo = 9000;
  ASSERT_EQ(loadPath(scratch.path("OUT.SNG")), 1);
  EXPECT_EQ(songSettings().songTempo, 12345);
  EXPECT_EQ(+engineState().tickStep, tickStepForFixedTempo(12345));
}

TEST_F(SongFile, ThePatternStoredIsThatOfTheEntryAtTheSongPosition) {
  engineState().songPosition = 2;
  entryRecord(2).patternNo = 5;
  entryRecord(2).pattern = trackAt(5, 0);
  // Deliberately at odds with the entry. The file must hold 5, from entry 2 at the song position,
  // and after the load the current pattern is 5 and not 9.
  engineState().currentPattern = 9;
  const Bytes saved = saveBytes();
  EXPECT_EQ(get16(saved, 19), 5);
  EXPECT_EQ(saved[21], 2);
  ASSERT_EQ(loadPath(scratch.path("OUT.SNG")), 1);
  EXPECT_EQ(+engineState().currentPattern, 5);
}

TEST_F(SongFile, AnEmptySongHasNoTrackBlocksAndOneEventInEachSpecialTrack) {
  clearSong();
  const Bytes saved = saveBytes();
  ASSERT_EQ(saved.size(), EMPTY_SONG_BYTES);
  // The total counts track chunks only, so it is 0 although each special track owns a chunk.
  EXPECT_EQ(get16(saved, 4), 0);  // song chunk total
  // Each of the 26 bytes per pattern splits into 10 of name and 16 flags, and the range starts
  // behind the name.
  for (int p = 0; p < 16; ++p)    // item 1: each pattern's 16 hasData bytes
    EXPECT_EQ(Bytes(saved.begin() + 577 + 26 * p + 10, saved.begin() + 577 + 26 * p + 26), Bytes(16, 0));
  // Chunk count 1 in two bytes, slot count 1 in four, then the slot: tempo 0x78 = 120 at tick 0,
  // kind 0xF1. The signature below has 4 and 4 as data and 00 0C 00 as its time, which is 3072.
  EXPECT_EQ(Bytes(saved.begin() + EMPTY_SONG_TEMPO_TRACK, saved.begin() + EMPTY_SONG_TEMPO_TRACK + 12),
            (Bytes{0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0xF1}));
  EXPECT_EQ(Bytes(saved.begin() + EMPTY_SONG_SIGNATURE_TRACK,
                  saved.begin() + EMPTY_SONG_SIGNATURE_TRACK + 12),
            (Bytes{0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x0C, 0x00, 0xF2}));
  const std::size_t tracks = find(saved, le32(SECTION_TRACKS_17_24)) + 4 + 50;
  EXPECT_EQ(Bytes(saved.begin() + static_cast<long>(tracks), saved.begin() + static_cast<long>(tracks) + 136),
            Bytes(136, 0));
}

TEST_F(SongFile, SavingALoadedFileOfOursGivesTheSameBytes) {
  for (const char* name : {"minimal_song", "song_with_tracks"}) {
    SCOPED_TRACE(name);
    const Bytes fixture = fixtureBytes(name);
    ASSERT_EQ(loadBytes(fixture), 1);
    // Holds only if the load loses nothing the file stores and the save adds nothing of its own;
    // any field dropped on either way shows as a differing byte.
    EXPECT_EQ(saveBytes(), fixture);
  }
}

TEST_F(SongFile, SaveThenLoadGivesBackEverySlotAndChunkCount) {
  // Thirty-one events plus END make exactly 32 slots, the edge at which a chunk is full but needs
  // no second one.
  std::vector<ChainEvent> long31 = fixtureNotes(15, 40, 1);
  long31.push_back(noteOn(5000, 1, 90, 1));
  const struct {
    int pattern, track;
    std::vector<ChainEvent> events;
  } tracks[] = {
      {0, 0, {noteOn(3072, 0, 60, 100), noteOff(3100, 0, 60)}},
      {15, 15, long31},  // END in the last slot of the first chunk
      {16, 0, fixtureNotes(40, 20, 2)},  // three chunks
      {3, 16, [] {
         auto e = fixtureNotes(15, 30, 3);
         e.push_back(sysex(4600, {0x7E, 0x7F, 0x09, 0x01, 0xF7}));
         e.push_back(withFiller(text(4700, "a shortened lyric line"), 3));
         return e;
       }()},
      {16, 23, {text(3072, "x"), controller(3072, 5, 7, 100)}},
  };
  for (const auto& t : tracks) {
    installTrack(t.pattern, t.track, t.events);
    // Gives the installed tracks parameters that depend on the track number, from -10 for index 0
    // to 13 for index 23, so negative and positive values both pass through the file.
    trackRecord(t.pattern, t.track).transpose = static_cast<std::int8_t>(t.track - 10);
  }
  // A tempo track of three chunks (70 events).
  std::vector<ChainEvent> tempos;
  // The tempos run from 60 to 198 and pass 127 at i = 34, so the chain includes values that need
  // bit 7 of the data byte.
  for (int i = 0; i < 70; ++i) tempos.push_back(tempoEvent(static_cast<std::uint32_t>(i * 96), 60 + i * 2));
  BuiltChain tempoChain = buildChain(tempos);
  SpecialTrack& tempo = engineState().tempoTrack;
  // The old chain goes back to the pool before its pointer is overwritten; otherwise its chunk
  // would belong to nobody and the consistency check below would fail.
  releaseChain(tempo.firstEvent, tempo.chunkCount);
  // All three pointers move together, since the cursors would otherwise still point into the chunk
  // just released.
  tempo.firstEvent = tempo.cursor = tempo.restartCursor = tempoChain.first;
  tempo.chunkCount = static_cast<std::int16_t>(tempoChain.chunks);
  ASSERT_TRUE(poolIsConsistent());

  struct Kept {
    Bytes slots;
    Bytes record;  // every field behind the two pointers
  };
  // Skips the first eight bytes of the record, the two chain pointers, because a reload may put
  // the same events into other chunks. Everything behind them is compared as raw bytes, and the
  // events through their slots.
  auto keep = [](int p, int t) {
    const TrackRecord& r = trackRecord(p, t);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
    return Kept{rawSlotBytes(r.firstEvent), Bytes(bytes + 8, bytes + sizeof r)};
  };
  std::vector<Kept> before;
  for (const auto& t : tracks) before.push_back(keep(t.pattern, t.track));
  const Bytes tempoBefore = rawSlotBytes(tempo.firstEvent);
  const std::int32_t totalBefore = songChunkTotal();

  const Bytes saved = saveBytes();
  clearSong();
  // Makes sure the tracks are really gone, so that the comparison below cannot succeed on
  // leftovers.
  ASSERT_EQ(songChunkTotal(), 0);
  ASSERT_EQ(loadPath(scratch.path("OUT.SNG")), 1);

  for (std::size_t i = 0; i < std::size(tracks); ++i) {
    SCOPED_TRACE(testing::Message() << "pattern " << tracks[i].pattern << " track " << tracks[i].track);
    const Kept after = keep(tracks[i].pattern, tracks[i].track);
    EXPECT_EQ(after.slots, before[i].slots);
    EXPECT_EQ(after.record, before[i].record);
  }
  // The reference still names the tempo track of the engine state, whose pointer now leads to the
  // newly loaded chain.
  EXPECT_EQ(rawSlotBytes(tempo.firstEvent), tempoBefore);
  EXPECT_EQ(+tempo.chunkCount, tempoChain.chunks);
  EXPECT_EQ(songChunkTotal(), totalBefore);
  EXPECT_EQ(get16(saved, 4), totalBefore);
  EXPECT_TRUE(poolIsConsistent());
  EXPECT_EQ(saveBytes(), saved);
}

// ---- Files that must not be loaded --------------------------------------------------------------

TEST_F(SongFile, AFileCutAnywhereElseIsRefusedAndTheSongStaysAsItWas) {
  const Bytes full = fixtureBytes("song_with_tracks");
  // Cuts that leave an older, complete file (right before a section, or in the closing tag,
  // which no reader reads) load; they are the case above.
  const std::size_t loadable[] = {find(full, le32(SECTION_LEGACY)), find(full, le32(SECTION_TRACKS_17_24)),
                                  find(full, le32(SECTION_MIXER)), find(full, le32(SECTION_GRID))};
  // The memory holds another song than the one being cut, so even a partial load would change
  // something that the comparison sees.
  ASSERT_EQ(loadBytes(fixtureBytes("minimal_song")), 1);
  const SongMemory before = SongMemory::take();
  // Tries every length up to the closing tag. No refusal may change anything, so the one picture
  // taken before the loop serves for all lengths.
  for (std::size_t length = 0; length < full.size() - 4; ++length) {
    if (std::find(std::begin(loadable), std::end(loadable), length) != std::end(loadable)) continue;
    SCOPED_TRACE(length);
    // With fewer than four bytes the tag cannot be complete and the file counts as foreign; from
    // four bytes on it is recognized and counts as damaged.
    expectBox(length < 4 ? MSG_NO_SONG_FILE : MSG_FILE_DAMAGED, BoxIcon::Exclamation);
    ASSERT_EQ(loadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(length))), 0);
    ASSERT_TRUE(sameSongMemory(before, SongMemory::take()));
  }
}

TEST_F(SongFile, CountsAndIndexesThatDoNotFitAreRefusedAndTheSongStaysAsItWas) {
  const Bytes full = fixtureBytes("song_with_tracks");
  // The name stands 14 bytes into a track block, so going back by 14 gives its start. In the same
  // block the chunk count is at + 10, the slot count N at + 34, and the slots begin behind the
  // head.
  const std::size_t bass = find(full, ascii("Bass      ")) - 14;  // the block of pattern 1 track 1
  const std::size_t bassSlots = bass + TRACK_BLOCK_HEAD_BYTES;
  // The search finds the first tempo slot; the six bytes in front of it are the chunk count and N,
  // so the result is the start of item 2.
  const std::size_t tempo = find(full, Bytes{0x78, 0, 0, 0, 0, 0xF1}) - 6;  // item 2
  const std::size_t lyrics = find(full, ascii("Lyrics    ")) - 14;
  auto with = [&](const std::function<void(Bytes&)>& change) {
    Bytes b = full;
    change(b);
    return b;
  };
  // Every row spoils one rule in an otherwise valid file. Within a slot, + 5 is the kind and + 3
  // the middle byte of the time: the fourth bass slot at 3264 = 0x0CC0 becomes 0x0BC0 = 3008,
  // before the 3072 in front of it. The tempo row moves the first event to 65536, while the second
  // stays at 6144.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"N that overflows", with([&](Bytes& b) { std::fill_n(b.begin() + bass + 34, 4, 0xFF); })},
      {"N beyond the end of the file", with([&](Bytes& b) { put16(b, lyrics + 34, 2000); })},
      {"chunk count 0", with([&](Bytes& b) { put16(b, bass + 10, 0); })},
      {"negative chunk count", with([&](Bytes& b) { put16(b, bass + 10, -1); })},
      {"chunk count that does not fit N", with([&](Bytes& b) { put16(b, lyrics + 10, 3); })},
      {"tempo track chunk count that does not fit N", with([&](Bytes& b) { put16(b, tempo, 2); })},
      {"a slot of kind END", with([&](Bytes& b) { b[bassSlots + 6 * 2 + 5] = END; })},
      {"a slot of kind LINK_NEXT", with([&](Bytes& b) { b[bassSlots + 5] = LINK_NEXT; })},
      {"a tempo slot of kind LINK_PREV", with([&](Bytes& b) { b[tempo + 6 + 5] = LINK_PREV; })},
      {"pattern number 18", with([&](Bytes& b) { put16(b, 19, 18); })},
      {"song position 32", with([&](Bytes& b) { b[21] = 32; })},
      {"an entry playing pattern 200", with([&](Bytes& b) { b[97 + 15 * 7 + 4] = 200; })},
      // Arrangement ticks (entry i at 97 + 15 i: endTick, ..., preStart at + 9).
      {"an entry ending at 0x80000000", with([&](Bytes& b) { std::copy_n(le32(0x80000000).begin(), 4, b.begin() + 97 + 15 * 3); })},
      {"an entry ending beyond the last tick", with([&](Bytes& b) { std::copy_n(le32(0xFF001).begin(), 4, b.begin() + 97 + 15 * 30); })},
      {"an entry ending before the one in front of it", with([&](Bytes& b) { std::copy_n(le32(9000).begin(), 4, b.begin() + 97 + 15 * 1); })},
      {"an entry ending where the one in front of it ends", with([&](Bytes& b) { std::copy_n(le32(9216).begin(), 4, b.begin() + 97 + 15 * 1); })},
      {"entry 0 ending at the song start", with([&](Bytes& b) { std::copy_n(le32(3072).begin(), 4, b.begin() + 97); })},
      {"the end entry not beyond the last tick", with([&](Bytes& b) { std::copy_n(le32(0xFF000).begin(), 4, b.begin() + 97 + 15 * 31); })},
      {"a negative pre-start", with([&](Bytes& b) { put16(b, 97 + 15 * 2 + 9, -1); })},
      {"a pre-start of 3073 ticks", with([&](Bytes& b) { put16(b, 97 + 9, 3073); })},
      {"a pre-start as long as the entry before it", with([&](Bytes& b) {
         std::copy_n(le32(4000).begin(), 4, b.begin() + 97);  // entry 0 lasts 928 ticks
         // Entry 1 would start its lead-in 928 ticks early, which is the whole of entry 0 from
         // 3072 to 4000. The pre-start has to be shorter than the entry before it.
         put16(b, 97 + 15 * 1 + 9, 928);
       })},
      // Slot sequences no chain of ours holds.
      {"events out of time order", with([&](Bytes& b) { b[bassSlots + 6 * 3 + 3] = 0x0B; })},
      {"a continuation slot behind a note", with([&](Bytes& b) { b[bassSlots + 6 * 2 + 5] = 0x41; })},
      {"a continuation slot first in a track", with([&](Bytes& b) { b[bassSlots + 5] = 0x10; })},
      {"a slot of kind 0xF5", with([&](Bytes& b) { b[bassSlots + 6 * 4 + 5] = 0xF5; })},
      {"a slot of kind 0xF9", with([&](Bytes& b) { b[bassSlots + 6 * 4 + 5] = 0xF9; })},
      {"a tempo event out of time order", with([&](Bytes& b) {
         // The tempo track's first event at tick 0x10000, behind which the next one stands earlier.
         b[tempo + 6 + 4] = 0x01;
       })},
  };
  ASSERT_EQ(loadBytes(fixtureBytes("minimal_song")), 1);
  const SongMemory before = SongMemory::take();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectBox(MSG_FILE_DAMAGED, BoxIcon::Exclamation);
    EXPECT_EQ(loadBytes(c.file), 0);
    EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
  }
}

TEST_F(SongFile, ArrangementTicksAtTheirLimitsLoad) {
  Bytes file = fixtureBytes("song_with_tracks");
  // Writes the end tick, the first four bytes of an entry.
  auto setEnd = [&](int entry, std::uint32_t tick) { std::copy_n(le32(tick).begin(), 4, file.begin() + 97 + 15 * entry); };
  setEnd(0, 3073);       // one tick after the song start
  put16(file, 97 + 9, 3072);  // entry 0 leads in by the whole lead-in
  // Entry 0 now lasts a single tick, and a pre-start must be shorter than the entry before it, so
  // 0 is the only value left for entry 1.
  put16(file, 97 + 15 + 9, 0);
  // The end entry of the fixture stands at 0xFF001, one tick later, so the end ticks still rise
  // strictly.
  setEnd(30, 0xFF000);   // the last user entry ends on the last tick
  put16(file, 97 + 15 * 30 + 9, 3072);
  ASSERT_EQ(loadBytes(file), 1);
  EXPECT_EQ(+entryRecord(0).endTick, 3073);
  EXPECT_EQ(+entryRecord(30).endTick, 0xFF000);
  EXPECT_EQ(+entryRecord(30).preStart, 3072);
}

TEST_F(SongFile, AnyNonZeroHasDataByteIsReadAsTheFlag) {
  Bytes file = fixtureBytes("song_with_tracks");
  const std::size_t bass = find(file, ascii("Bass      ")) - 14;
  file[bass - 1] = 7;  // the byte in front of the block
  ASSERT_EQ(loadBytes(file), 1);
  EXPECT_EQ(+trackRecord(0, 0).hasData, 1);
  EXPECT_TRUE(poolIsConsistent());
  // The save writes the flag as 1 again, so the result equals the untouched fixture and not the
  // file with the 7.
  EXPECT_EQ(saveBytes(), fixtureBytes("song_with_tracks"));
}

TEST_F(SongFile, AForeignFileChangesNothing) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"three bytes of the tag", {0x32, 0xB2, 0x0A}},
      {"a Standard MIDI File", {0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1}},
      {"the tag the wrong way round", [] {
         Bytes b = fixtureBytes("minimal_song");
         std::reverse(b.begin(), b.begin() + 4);
         return b;
       }()},
  };
  // A song with tracks is in memory first, so that clearing it before the tag is checked would be
  // noticed.
  ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);
  const SongMemory before = SongMemory::take();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectBox(MSG_NO_SONG_FILE, BoxIcon::Exclamation);
    EXPECT_EQ(loadBytes(c.file), 0);
    EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
  }
}

TEST_F(SongFile, AFileThatCannotBeOpenedIsLeftToTheCallerToReport) {
  // No box is queued: the load reports failure through its return value alone and leaves the
  // message to its caller.
  const SongMemory before = SongMemory::take();
  EXPECT_EQ(loadPath(scratch.path("MISSING.SNG")), 0);  // no box expected
  EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
}

TEST_F(SongFile, AStoredChunkTotalThePoolCannotHoldLeavesTheSongCleared) {
  Bytes file = fixtureBytes("minimal_song");
  // Offset 4 holds the song's chunk total, directly behind the tag. 30000 is far beyond the 320
  // chunks of the test pool, while the chains in the file itself would fit.
  put16(file, 4, 30000);
  ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);
  expectBox(MSG_FILE_TOO_BIG, BoxIcon::Exclamation);
  EXPECT_EQ(loadBytes(file), 0);
  // Unlike the other refusals, this one comes after the old song was cleared. The tempo is the 120
  // of a new song, neither the file's 123 nor that of the song loaded before.
  EXPECT_EQ(songChunkTotal(), 0);
  EXPECT_EQ(chainOf(engineState().tempoTrack), std::vector<ChainEvent>{tempoEvent(0, 120)});
  EXPECT_EQ(+engineState().tempoTrackOn, 0);
  EXPECT_TRUE(poolIsConsistent());
}

TEST_F(SongFile, ChainsThePoolCannotHoldAreRefusedBeforeAnythingChanges) {
  // The minimal song with a tempo track of 10300 events: 322 chunks, more than the test pool's
  // 320; its stored chunk total (tracks only) is 0 and passes.
  const Bytes minimal = fixtureBytes("minimal_song");
  const std::size_t tempo = find(minimal, Bytes{0x7B, 0, 0, 0, 0, 0xF1}) - 6;
  Bytes file(minimal.begin(), minimal.begin() + static_cast<long>(tempo));
  // Low byte first: 0x0142 = 322 chunks and 0x283C = 10300 slots. The count fits the slots, so the
  // file is well formed and only its size is left as a reason to refuse it.
  const Bytes counts = {0x42, 0x01, 0x3C, 0x28, 0x00, 0x00};  // 322 chunks, N = 10300
  file.insert(file.end(), counts.begin(), counts.end());
  for (int i = 0; i < 10300; ++i) {
    // Uses i itself as the tick, so the events are in order; 10299 fits into the two lower time
    // bytes and the third stays 0.
    const Bytes slot = {100, 0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0xF1};
    file.insert(file.end(), slot.begin(), slot.end());
  }
  // Skips the 12 bytes of the original item, 2 of chunk count, 4 of N and one slot of 6, and
  // appends the rest of the file unchanged.
  file.insert(file.end(), minimal.begin() + static_cast<long>(tempo) + 12, minimal.end());

  ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);
  const SongMemory before = SongMemory::take();
  expectBox(MSG_FILE_TOO_BIG, BoxIcon::Exclamation);
  EXPECT_EQ(loadBytes(file), 0);
  EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
}

// ---- Dialogs, title and recent files -----------------------------------------------------------

TEST_F(SongFile, LoadingThroughTheDialogRemembersTheDirectoryTitleNameAndRecentFile) {
  const std::string path = scratch.path("SONG.SNG");
  writeFileBytes(path, fixtureBytes("minimal_song"));
  // A directory other than the file's own: the dialog must open there, and afterwards the variable
  // must hold the directory of the chosen file with its closing slash.
  songLoadDir = "/somewhere/";
  windowing.expectOpenDialog(path);
  ASSERT_EQ(loadSong(0), 1);

  ASSERT_EQ(windowing.dialogsShown().size(), 1u);
  const FileDialogRequest& request = windowing.dialogsShown()[0];
  EXPECT_EQ(request.mode, FileDialogMode::Open);
  EXPECT_EQ(request.fileType, 0);
  EXPECT_EQ(request.defaultExtension, "SNG");
  EXPECT_EQ(request.initialDirectory, "/somewhere/");
  EXPECT_EQ(songLoadDir, scratch.dir() + "/");
  EXPECT_EQ(windowTitle(), "Velmora - SONG.SNG");
  EXPECT_EQ(songFileName, "SONG.SNG");
  ASSERT_EQ(recentCount(), 1);
  EXPECT_EQ(recentFiles().path(0), path);
  EXPECT_EQ(+engineState().songPosition, 2);  // the song was read
}

TEST_F(SongFile, CancellingADialogChangesNothing) {
  // One picture covers both commands, as neither a cancelled load nor a cancelled save may touch
  // the song.
  const SongMemory before = SongMemory::take();
  windowing.expectOpenDialog(std::nullopt);
  EXPECT_EQ(loadSong(0), 0);
  windowing.expectSaveDialog(std::nullopt);
  EXPECT_EQ(saveSong(), 0);
  EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
  EXPECT_EQ(songFileName, "UNTITLED.SNG");
  EXPECT_EQ(recentCount(), 0);
  EXPECT_EQ(windowTitle(), "Velmora");
}

TEST_F(SongFile, SavingProposesTheSongsNameAndRemembersWhereItWent) {
  // The proposed name and directory are those from before the save; after it both have moved on to
  // the file that was written, as the checks below show.
  songFileName = "MYSONG.SNG";
  songSaveDir = "/before/";
  const std::string path = scratch.path("OTHER.SNG");
  ASSERT_EQ(savePath(path), 1);
  const FileDialogRequest& request = windowing.dialogsShown().at(0);
  EXPECT_EQ(request.mode, FileDialogMode::Save);
  EXPECT_EQ(request.proposedName, "MYSONG.SNG");
  EXPECT_EQ(request.initialDirectory, "/before/");
  EXPECT_EQ(request.defaultExtension, "SNG");
  EXPECT_EQ(songSaveDir, scratch.dir() + "/");
  EXPECT_EQ(songFileName, "OTHER.SNG");
  EXPECT_EQ(windowTitle(), "Velmora - OTHER.SNG");
  EXPECT_EQ(recentFiles().path(0), path);
  EXPECT_EQ(readFileBytes(path).size(), EMPTY_SONG_BYTES);
  EXPECT_EQ(currentCursor(), CursorShape::Arrow);
}

TEST_F(SongFile, AFileThatCannotBeCreatedOrWrittenIsReported) {
  windowing.expectSaveDialog(scratch.path("no such directory/SONG.SNG"));
  expectBox(MSG_CANNOT_CREATE, BoxIcon::Stop);
  EXPECT_EQ(saveSong(), 0);
  // The device exists on Linux only, so this half is skipped where it cannot be opened. It accepts
  // being opened and fails every write, which gives a write error without a full disk.
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    std::fclose(full);
    windowing.expectSaveDialog("/dev/full");
    expectBox(MSG_WRITE_FAILED, BoxIcon::Stop);
    EXPECT_EQ(saveSong(), 0);
  }
}

// ---- Clear Song ---------------------------------------------------------------------------------

TEST_F(SongFile, ClearingBringsTheSongToItsNewStateAndKeepsTheTakes) {
  ASSERT_EQ(loadBytes(fixtureBytes("minimal_song")), 1);
  ASSERT_EQ(loadBytes(fixtureBytes("song_with_tracks")), 1);
  // The take pattern has to survive the clearing, while the track in pattern 1 installed next has
  // to go.
  installTrack(TAKE_PATTERN, 0, {noteOn(3072, 0, 50, 70)});
  installTrack(0, 0, {noteOn(3072, 0, 60, 90), noteOff(3264, 0, 60)});
  saveTrackUndo(0, 0);
  ASSERT_EQ(trackUndo().undoValid, 1);
  const FarPtr undoChain = trackUndo().undoRecord.firstEvent;
  // The undo copy owns chunks that no track points to, so its chain is named here as a further
  // owner; without it the chunks would look lost.
  ASSERT_TRUE(poolIsConsistent({undoChain}));
  EngineState& s = engineState();
  s.cycle = 1;
  s.punch = 1;
  s.songMode = 1;
  s.signatureTrackOn = 1;
  s.currentTrack = 7;
  s.internalRecPort = 2;
  SongSettings& ss = songSettings();
  ss.swingFactor = 4;
  ss.quantizeStrength = 50;
  ss.songTempo = 9950;
  ss.editNoteLength = 96;
  std::strcpy(ss.notePadText, "notes");
  ss.gridSplit = 250;
  ss.mixerSnapshots[1][3] = 17;

  clearSong();

  EXPECT_EQ(chainOf(s.tempoTrack), std::vector<ChainEvent>{tempoEvent(0, 120)});
  EXPECT_EQ(chainOf(s.signatureTrack), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  EXPECT_EQ(chainOf(s.fixedSignature), std::vector<ChainEvent>{signatureEvent(3072, 4, 4)});
  // With the signature track off, the fixed signature is the one in force, and it is the same
  // chain, as the raw comparison includes the pointers.
  EXPECT_EQ(std::memcmp(&s.signatureInForce, &s.fixedSignature, sizeof(SpecialTrack)), 0);
  EXPECT_EQ(+s.tempoTrackOn, 0);
  EXPECT_EQ(+s.signatureTrackOn, 0);
  EXPECT_EQ(+s.songMode, 0);
  EXPECT_EQ(+s.cycle, 0);
  EXPECT_EQ(+s.punch, 0);
  EXPECT_EQ(+s.currentTrack, 0);
  EXPECT_EQ(+s.internalRecPort, 0) << "internal recording off";
  EXPECT_EQ(+s.stopped, 1);
  // The take still holds data at this point, so the total leaves the take pattern out.
  EXPECT_EQ(songChunkTotal(), 0);
  EXPECT_EQ(+trackRecord(TAKE_PATTERN, 0).hasData, 1);
  EXPECT_EQ(name10(patternRecord(0).name), " PATTERN  ");
  EXPECT_EQ(name10(entryRecord(0).name), "          ");
  EXPECT_EQ(+entryRecord(2).patternNo, 2);
  EXPECT_EQ(ss.swingFactor, 0);
  EXPECT_EQ(ss.quantizeStrength, 100);
  EXPECT_EQ(ss.songTempo, 12000);
  EXPECT_EQ(+s.tickStep, tickStepForFixedTempo(12000));
  EXPECT_EQ(ss.editNoteLength, 48);
  EXPECT_STREQ(ss.notePadText, "");
  // Kept across Clear Song until a file replaces them.
  EXPECT_EQ(ss.gridSplit, 250);
  // The mixer is reset, its snapshots with it.
  EXPECT_EQ(ss.mixerSnapshots[1][3], 100);
  // The undo copy is discarded: its chunks are back on the free chain.
  EXPECT_EQ(trackUndo().undoValid, 0);
  // Called without the undo chain this time: it passes only if those chunks are back on the free
  // chain.
  EXPECT_TRUE(poolIsConsistent());
}

}  // namespace
