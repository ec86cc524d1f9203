// Standard MIDI File export: file layout, conductor chunk, merge order, the lead-in rules, event
// encodings, messages, and export followed by import.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "files/midi_export.h"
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

// Builds tracks in the engine, exports them and compares the file with bytes written out by hand.
// exportCurrent goes straight to the file; the tests of the dialog, its messages, the title and
// the recent list call exportMidiFile instead.
class MidiExportTest : public MidiFileTest {
 protected:
  // The ten name bytes are blanked first and the text is copied without its terminator, so a short
  // name comes out padded and name may hold at most ten characters. Channels count from 0; 16
  // means OFF and leaves the recorded channels alone.
  void nameTrack(int pattern, int track, const char* name, int channel) {
    TrackRecord& r = trackRecord(pattern, track);
    std::memset(r.name, ' ', 10);
    std::memcpy(r.name, name, std::strlen(name));
    r.channel = static_cast<std::uint8_t>(channel);
  }
  Bytes exportCurrent() { return exportPattern(0, pathFor("OUT.MID")); }
};

Bytes name10(const std::string& name) { return ascii((name + "          ").substr(0, 10)); }

// Track chunks of the file: their bodies, in order (the header is checked by the caller).
std::vector<Bytes> chunkBodies(const Bytes& file) {
  std::vector<Bytes> bodies;
  // The first track chunk starts behind 14 header bytes: 4 of tag, 4 of length, 6 of data. Fewer
  // than 8 bytes cannot hold another tag and length, so they end the loop.
  for (std::size_t at = 14; at + 8 <= file.size();) {
    // Big-endian length. The bytes are widened before the shift, since 0x80 or more shifted by 24
    // would not fit an int.
    const std::size_t length = std::size_t{file[at + 4]} << 24 | std::size_t{file[at + 5]} << 16 |
                               std::size_t{file[at + 6]} << 8 | file[at + 7];
    EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), "MTrk");
    bodies.emplace_back(file.begin() + at + 8, file.begin() + at + 8 + length);
    at += 8 + length;
  }
  return bodies;
}

const Bytes TEMPO_120 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};    // 500000 microseconds
// The denominator is stored as a power of two, so 02 stands for quarters; 0x18 is 24 MIDI clocks a
// click.
const Bytes SIGN_4_4 = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};

TEST_F(MidiExportTest, OneTrackGivesFormatZeroWithTempoSignatureAndEventsMerged) {
  // The song starts at tick 3072, which becomes time 0 in the file. The note off is 192 = 1 x 128
  // + 64 ticks later, hence the delta bytes 81 40.
  installTrack(0, 0, {noteOn(3072, 0, 40, 100), noteOff(3264, 0, 40, 0)});
  nameTrack(0, 0, "Bass", 0);
  const Bytes expected = cat({
      mthd(0, 1, 192),                               // format 0, one chunk, division 00 C0
      mtrk(cat({
          TEMPO_120,                                 // the song tempo, tempo track off
          SIGN_4_4,                                  // the signature in force
          {0x00, 0xFF, 0x20, 0x01, 0x00},            // channel prefix: channel 1
          {0x00, 0xFF, 0x03, 0x0A}, name10("Bass"),  // track name, ten characters
          {0x00, 0x90, 40, 100},
          {0x81, 0x40, 0x80, 40, 0},                 // delta 192
          endOfTrack(),
      })),
  });
  EXPECT_EQ(exportCurrent(), expected);
}

TEST_F(MidiExportTest, TracksOneFiveNineGiveFormatOneWithTheConductorFirst) {
  installTrack(0, 0, {noteOn(3072, 0, 60, 100)});
  // Both lie 28 ticks after the start. The track's channel replaces the recorded ones, so statuses
  // B1 and E9 come out as B4 and E4.
  installTrack(0, 4, {controller(3100, 1, 7, 90), pitchWheel(3100, 9, 0, 64)});  // recorded on 2 and 10
  // 4000 - 3072 = 928 = 7 x 128 + 32, which gives the delta 87 20.
  installTrack(0, 8, {programChange(4000, 2, 12)});
  nameTrack(0, 0, "one", 0);
  nameTrack(0, 4, "five", 4);   // plays on channel 5: so written
  nameTrack(0, 8, "nine", 16);  // OFF: no channel prefix, the recorded channel
  const Bytes file = exportCurrent();
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 14), mthd(1, 4, 192));
  EXPECT_EQ(chunkBodies(file),
            (std::vector<Bytes>{
                cat({TEMPO_120, SIGN_4_4, endOfTrack()}),
                cat({{0x00, 0xFF, 0x20, 0x01, 0}, {0x00, 0xFF, 0x03, 0x0A}, name10("one"),
                     {0x00, 0x90, 60, 100}, endOfTrack()}),
                cat({{0x00, 0xFF, 0x20, 0x01, 4}, {0x00, 0xFF, 0x03, 0x0A}, name10("five"),
                     {28, 0xB4, 7, 90}, {0x00, 0xE4, 0, 64}, endOfTrack()}),
                cat({{0x00, 0xFF, 0x03, 0x0A}, name10("nine"), {0x87, 0x20, 0xC2, 12}, endOfTrack()}),
            }));
}

TEST_F(MidiExportTest, FixedTempoIsWrittenAsOneTempoEventAtTimeZero) {
  installTrack(0, 0, {noteOn(3072, 0, 60, 100)});
  installTrack(0, 1, {noteOn(3072, 1, 60, 100)});
  // songTempo is in hundredths of a beat per minute, the file wants microseconds a quarter note:
  // 6000000000 / 12345 = 486026.7, rounded to 486027.
  struct Row {
    std::int16_t songTempo;
    Bytes microseconds;
  } rows[] = {
      {10000, {0x09, 0x27, 0xC0}},  // 100.00: 600000
      {12345, {0x07, 0x6A, 0x8B}},  // 123.45 as the song plays it: 486027
      {12898, {0x07, 0x19, 0x24}},  // 128.98: 465188
      {30000, {0x03, 0xA9, 0x80}},  // limited to 250: 240000
      {50, {0xFF, 0xFF, 0xFF}},     // limited to 1; 60000000 does not fit three bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.songTempo);
    songSettings().songTempo = row.songTempo;
    const std::vector<Bytes> bodies = chunkBodies(exportCurrent());
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], cat({{0x00, 0xFF, 0x51, 0x03}, row.microseconds, SIGN_4_4, endOfTrack()}));
  }
}

TEST_F(MidiExportTest, OfTheTempoEventsUpToTheSongStartOnlyTheLastIsWritten) {
  EngineState& st = engineState();
  setSpecialTrack(st.tempoTrack, {tempoEvent(0, 120), tempoEvent(3072, 100), tempoEvent(6144, 255),
                                  tempoEvent(6144, 4), tempoEvent(7000, 3), tempoEvent(7000, 0)});
  st.tempoTrackOn = 1;
  setSpecialTrack(st.signatureTrack, {signatureEvent(3072, 4, 4), signatureEvent(6144, 6, 8)});
  st.signatureTrackOn = 1;
  // The export writes the signature in force, so this copy has to come after the signature track
  // is filled.
  st.signatureInForce = st.signatureTrack;
  installTrack(0, 0, {noteOn(1000, 0, 50, 60), noteOn(6144, 0, 60, 100)});
  nameTrack(0, 0, "x", 16);
  const std::vector<Bytes> bodies = chunkBodies(exportCurrent());
  ASSERT_EQ(bodies.size(), 1u);
  // Values of the tempo track are not limited to 250 as the song tempo is: 60000000 / 255 =
  // 235294, or 03 97 1E. Tempo 3 would need 20000000, more than the 16777215 that three bytes
  // hold, and 0 has no quotient.
  EXPECT_EQ(bodies[0], cat({
                           {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0},   // 100 at time 0
                           SIGN_4_4,
                           {0x00, 0xFF, 0x03, 0x0A}, name10("x"),
                           {0x00, 0x90, 50, 60},                        // before the start: time 0
                           {0x98, 0x00, 0xFF, 0x51, 0x03, 0x03, 0x97, 0x1E},  // 255 at 3072
                           {0x00, 0xFF, 0x51, 0x03, 0xE4, 0xE1, 0xC0},  // 4: 15000000
                           {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08},  // tempo, sign, track
                           {0x00, 0x90, 60, 100},
                           {0x86, 0x58, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF},  // 3 and 0 cannot be
                           {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF},        // written; slowest
                           endOfTrack(),
                       }));
}

TEST_F(MidiExportTest, SystemExclusiveAndTextEventsAreWrittenWithTheirLengths) {
  Bytes longData = {0x41};
  // i % 100 keeps the data below 0x80, so the only F7 is the closing one. The message has 302
  // bytes, and 302 = 2 x 128 + 46 takes a length of two bytes.
  for (int i = 0; i < 300; ++i) longData.push_back(static_cast<std::uint8_t>(i % 100));
  longData.push_back(0xF7);
  installTrack(0, 0, {sysex(3072, {0x43, 0x10, 0x4C, 0x00, 0xF7}), text(3100, "Hi"), text(3200, ""),
                      noteOn(3300, 0, 60, 1), sysex(3300, longData),
                      withFiller(sysex(3400, {0x7E, 0x7F, 0xF7}), 2)});
  nameTrack(0, 0, "", 16);
  const std::vector<Bytes> bodies = chunkBodies(exportCurrent());
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], cat({TEMPO_120, SIGN_4_4, {0x00, 0xFF, 0x03, 0x0A}, name10(""),
                            {0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7},
                            {28, 0xFF, 0x01, 0x02, 'H', 'i'},
                            {0x81, 0x48, 0x90, 60, 1},  // the empty text wrote nothing: 200 ticks
                            {0x00, 0xF0}, vlq(302), longData,
                            {0x64, 0xF0, 0x03, 0x7E, 0x7F, 0xF7},  // filler behind F7 not written
                            endOfTrack()}));
}

TEST_F(MidiExportTest, EmptyPatternIsRefusedAndCancelWritesNothing) {
  installTrack(0, 0, {});  // holds a chain, but only its END
  expectMessage("No data in this pattern!", BoxIcon::Exclamation);
  EXPECT_EQ(exportMidiFile(0), 0);
  installTrack(0, 1, {noteOn(3072, 0, 60, 100)});
  // Now there is data, so the dialog comes up; std::nullopt stands for its cancel.
  windowing.expectSaveDialog(std::nullopt);
  EXPECT_EQ(exportMidiFile(0), 0);
  EXPECT_EQ(recentCount(), 0);
}

TEST_F(MidiExportTest, DialogProposesTheSongNameAndTheFileGoesIntoTitleAndRecentList) {
  installTrack(0, 0, {noteOn(3072, 0, 60, 100)});
  songFileName = "MYSONG.SNG";
  const std::string path = pathFor("OUT.MID");
  windowing.expectSaveDialog(path);
  ASSERT_EQ(exportMidiFile(0), 1);
  ASSERT_EQ(windowing.dialogsShown().size(), 1u);
  EXPECT_EQ(windowing.dialogsShown()[0].proposedName, "MYSONG.MID");
  EXPECT_EQ(windowing.dialogsShown()[0].defaultExtension, "MID");
  EXPECT_EQ(windowing.dialogsShown()[0].fileType, 2);
  EXPECT_EQ(windowTitle(), "Velmora - OUT.MID");
  EXPECT_EQ(recentFiles().path(0), path);
  // An export is not a save of the song: title and recent list follow the MIDI file, the song
  // keeps its own name.
  EXPECT_EQ(songFileName, "MYSONG.SNG");
  EXPECT_FALSE(readFile(path).empty());
}

TEST_F(MidiExportTest, FailedWriteIsReported) {
  installTrack(0, 0, {noteOn(3072, 0, 60, 100)});
  // On Linux /dev/full can be opened but refuses the data as if the disk were full, which reaches
  // the write error and not the failure to create the file.
  windowing.expectSaveDialog("/dev/full");
  expectMessage("Can't save!\nFile write error!", BoxIcon::Stop);
  EXPECT_EQ(exportMidiFile(0), 0);
}

TEST_F(MidiExportTest, AFileThatCannotBeCreatedIsReported) {
  installTrack(0, 0, {noteOn(3072, 0, 60, 100)});
  const std::string path = pathFor("gone/OUT.MID");  // in a folder that is not there
  windowing.expectSaveDialog(path);
  expectMessage("Invalid file handle!!", BoxIcon::Stop);
  EXPECT_EQ(exportMidiFile(0), 0);
  EXPECT_FALSE(std::filesystem::exists(pathFor("gone")));
}

TEST_F(MidiExportTest, ImportOfTheExportedFileGivesBackTheSameEvents) {
  // The pitch wheel comes 84000 ticks after the system exclusive message, which takes a three-byte
  // delta. The text lies after the song start, where the import does not take it for a track name.
  const Events first = {noteOn(3072, 0, 60, 100), controller(3100, 0, 64, 127),
                        noteOff(3264, 0, 60, 0),  text(5000, "lyric"),
                        sysex(6000, {0x43, 0x10, 0xF7}), pitchWheel(90000, 0, 0x10, 0x50)};
  const Events second = {programChange(3500, 9, 3), noteOn(3500, 9, 36, 120), noteOff(3501, 9, 36, 64)};
  const Events third = {noteOn(3072, 0, 48, 90), noteOff(3200, 0, 48, 0)};  // played on channel 1
  installTrack(0, 2, first);
  installTrack(0, 7, second);
  installTrack(0, 9, third);
  // 16 writes no prefix, 9 equals the recorded channel and 5 differs from it, so only the third
  // track comes back changed.
  nameTrack(0, 2, "Lead", 16);
  nameTrack(0, 7, "Drums", 9);
  nameTrack(0, 9, "Bass", 5);
  const Bytes file = exportCurrent();
  // Released once the bytes are in hand, so that the import starts at slot 0 and closes the gaps
  // between 2, 7 and 9.
  releaseTrack(0, 2);
  releaseTrack(0, 7);
  releaseTrack(0, 9);
  ASSERT_EQ(importBytes(file), 1);
  EXPECT_EQ(trackEvents(0, 0), first);
  EXPECT_EQ(trackEvents(0, 1), second);
  EXPECT_EQ(trackEvents(0, 2), (Events{noteOn(3072, 5, 48, 90), noteOff(3200, 5, 48, 0)}));
  EXPECT_EQ(trackName(0, 0), "Lead      ");
  EXPECT_EQ(trackRecord(0, 0).channel, 0);  // the only channel used
  EXPECT_EQ(trackRecord(0, 1).channel, 9);
  EXPECT_EQ(trackRecord(0, 2).channel, 5);
  EXPECT_EQ(songSettings().songTempo, 12000);
  EXPECT_TRUE(poolIsConsistent());
}

}  // namespace
