/*
 * Checks saving and loading of single patterns and single tracks, both against the exact bytes of
 * the files and against the song memory. A typical test installs tracks in pattern 2, saves them
 * through a scripted dialog, loads the bytes into another place and compares the two. The answer
 * to a dialog and the message box a command will show must be queued before the command runs,
 * because the command asks for them itself. Refusals are judged by pictures of the whole song
 * memory taken before and after the call.
 */
#include "files/pattern_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/proposed_file_name.h"
#include "files/song_file.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "tests/files/song_test_support.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"

namespace {

// Pairs start 96 ticks apart and each note lasts 48, so the list comes out in time order without
// sorting. The pitch wraps after 40 pairs and stays within 48 to 87. From 3072, the pair k = 4 has
// pitch 52, starts at 3456 and ends at 3504.
std::vector<ChainEvent> notes(int pairs, std::uint32_t from, int channel) {
  std::vector<ChainEvent> events;
  for (int k = 0; k < pairs; ++k) {
    const std::uint32_t t = from + 96 * static_cast<std::uint32_t>(k);
    events.push_back(noteOn(t, channel, 48 + k % 40, 90));
    events.push_back(noteOff(t + 48, channel, 48 + k % 40));
  }
  return events;
}

// Copies exactly ten bytes and adds no terminating zero, so the literal has to be padded with
// spaces to the full width of the field.
void setName(char* field, const char* ten) { std::memcpy(field, ten, 10); }

// Every parameter a track block carries, set away from its default.
void giveParameters(int pattern, int track, const char* name) {
  // The negative velocity and transpose reveal a lost sign, and the two different bytes of the
  // loop end reveal a swapped byte order.
  TrackRecord& t = trackRecord(pattern, track);
  t.velocity = -12;
  t.channel = 9;
  t.quantize = 24;
  t.mute = 1;
  t.transpose = -7;
  t.compress = 3;
  t.loopEnd = 0x4321;
  t.delay = 5;
  t.port = 1;
  setName(t.name, name);
}

// A copy of a track by value, for comparing tracks in different places. The chain pointers are
// left out because equal tracks stand in different chunks; the decoded events take their place.
struct TrackPicture {
  std::int8_t velocity, delay, transpose;
  std::uint8_t channel, quantize, mute, compress, port, hasData;
  std::int32_t loopEnd;
  std::int16_t chunkCount;
  std::string name;
  std::vector<ChainEvent> events;
  bool operator==(const TrackPicture&) const = default;
};
// The chain is followed only when hasData is set, so an empty track compares by its parameters and
// an empty event list. The name is read by length, as nothing guarantees a zero behind its ten
// characters.
TrackPicture picture(int pattern, int track) {
  const TrackRecord& t = trackRecord(pattern, track);
  return {t.velocity, t.delay, t.transpose, t.channel, t.quantize, t.mute, t.compress, t.port,
          t.hasData, t.loopEnd, t.chunkCount, std::string(t.name, 10),
          t.hasData ? decodeChain(t.firstEvent) : std::vector<ChainEvent>{}};
}

class PatternTrackFile : public SongFileTest {
 protected:
  // Pattern 2: tracks 1, 6 and 21 hold data, track 6 a system exclusive and a text event whose
  // slots cross chunk boundaries.
  void fillPattern() {
    installTrack(2, 0, notes(20, 3072, 0));
    std::vector<ChainEvent> mixed = notes(14, 3072, 1);
    // Both insertions keep the events in time order. At index 5 the system exclusive at 3300 falls
    // between the note-on at 3264 and the note-off at 3312; that moves the later events up by one,
    // so index 9 puts the text at 3410 between 3408 and 3456.
    mixed.insert(mixed.begin() + 5, sysex(3300, std::vector<std::uint8_t>(70, 0x11)));
    mixed.insert(mixed.begin() + 9, text(3410, "a lyric line that fills several slots"));
    installTrack(2, 5, mixed);
    installTrack(2, 20, notes(3, 4000, 2));
    giveParameters(2, 5, "Bass 1    ");
    setName(patternRecord(2).name, "Verse 1   ");
  }
  // Takes the command as a pointer so that any save with a pattern and a track can use it;
  // savePattern has one argument only and needs the helper below.
  Bytes saveAs(const std::string& name, int (*save)(int, int), int pattern, int track) {
    windowing.expectSaveDialog(scratch.path(name));
    EXPECT_EQ(save(pattern, track), 1);
    return readFileBytes(scratch.path(name));
  }
  Bytes savePatternAs(const std::string& name, int pattern) {
    windowing.expectSaveDialog(scratch.path(name));
    EXPECT_EQ(savePattern(pattern), 1);
    return readFileBytes(scratch.path(name));
  }
  int loadPatternFrom(const Bytes& bytes, int pattern) {
    // The input file is written anew on each call, so a test may load several different byte
    // strings in turn.
    writeFileBytes(scratch.path("IN.PAT"), bytes);
    windowing.expectOpenDialog(scratch.path("IN.PAT"));
    return loadPattern(pattern);
  }
  int loadTrackFrom(const Bytes& bytes, int pattern, int track) {
    writeFileBytes(scratch.path("IN.TRK"), bytes);
    windowing.expectOpenDialog(scratch.path("IN.TRK"));
    return loadTrack(pattern, track);
  }
};

// Each name is read as ten bytes by an explicit length. That lets the row with the embedded zero
// reach the function whole, and the nine characters of the last row are completed by the literal's
// own zero. The literal with high bytes is split in two because a following e would otherwise be
// taken as another hexadecimal digit.
TEST(ProposedFileName, KeepsEightLettersAndDigitsAndReplacesTheRest) {
  const struct {
    const char* name;
    const char* proposed;
  } cases[] = {
      {" PATTERN  ", "_PATTERN"},
      {"Bass 1    ", "Bass_1__"},
      {"Strings.v2", "Strings_"},
      {"ab\0cdefghi", "ab"},                 // a zero ends the name
      {"Gr\xC3\xB6\xC3\x9F" "e   ", "Gr____e_"},  // bytes outside the plain alphabet
      {"../etc/pw", "___etc_p"},             // nothing that walks the file system
  };
  for (const auto& c : cases) EXPECT_EQ(proposedFileName(std::string_view(c.name, 10)), c.proposed) << c.name;
}

TEST_F(PatternTrackFile, APatternRoundTripsByteForByteThroughAnotherPattern) {
  fillPattern();
  const Bytes first = savePatternAs("VERSE.PAT", 2);
  // The first 17 bytes: 4 of tag, 2 of chunk sum, 10 of name and the flag of track 1. The high
  // byte of the sum is written as 0, which holds as long as the three tracks use fewer than 256
  // chunks.
  const Bytes expectedHead = {0x51, 0xC2, 0xAB, 0x59,  // tag
                              static_cast<std::uint8_t>(trackRecord(2, 0).chunkCount + trackRecord(2, 5).chunkCount +
                                                        trackRecord(2, 20).chunkCount),
                              0x00,  // chunk sum
                              'V', 'e', 'r', 's', 'e', ' ', '1', ' ', ' ', ' ',
                              0x01};  // track 1 holds data, its block follows
  ASSERT_GT(first.size(), expectedHead.size());
  EXPECT_EQ(Bytes(first.begin(), first.begin() + static_cast<long>(expectedHead.size())), expectedHead);
  // The flags of the 24 tracks and their blocks: 38 bytes of head and 6 per slot each.
  std::size_t expectedSize = 16 + 24;
  // Only tracks with data add a block, while all 24 have a flag byte; the 16 are tag, sum and
  // name.
  for (int t : {0, 5, 20}) expectedSize += 38 + 6 * rawSlots(trackRecord(2, t).firstEvent).size();
  EXPECT_EQ(first.size(), expectedSize);

  // Taken after the save and before the load, so the difference is exactly what the loaded pattern
  // draws from the pool.
  const std::int32_t freeBefore = engineState().freeChunks;
  ASSERT_EQ(loadPatternFrom(first, 7), 1);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) EXPECT_EQ(picture(7, t), picture(2, t)) << "track " << t + 1;
  // The name is read here up to a zero byte, so this also needs a zero directly behind the ten
  // characters.
  EXPECT_EQ(std::string(patternRecord(7).name), "Verse 1   ");
  EXPECT_EQ(+engineState().freeChunks, freeBefore - (trackRecord(2, 0).chunkCount + trackRecord(2, 5).chunkCount +
                                                    trackRecord(2, 20).chunkCount));
  EXPECT_TRUE(poolIsConsistent());
  // Saving the copy from pattern 7 gives the same file, so neither the pattern number nor any
  // chunk address can be part of it.
  EXPECT_EQ(savePatternAs("AGAIN.PAT", 7), first);
}

TEST_F(PatternTrackFile, ATrackRoundTripsWithEveryParameterIntoAnotherTrack) {
  fillPattern();
  const Bytes first = saveAs("BASS.TRK", saveTrack, 2, 5);
  // The block starts at offset 6, behind the tag and a first chunk count, and carries the count
  // again at offset 16. Negative values are stored as two's complement bytes: -12 is 256 - 12 =
  // 0xF4 and -7 is 0xF9.
  const Bytes expectedHead = {0xBA, 0xDC, 0xFE, 0x22,  // tag
                              static_cast<std::uint8_t>(trackRecord(2, 5).chunkCount), 0x00,
                              0xF4,                          // velocity -12
                              0x09, 0x18, 0x01, 0xF9, 0x03,  // channel, quantize, mute, transpose, compress
                              0x21, 0x43, 0x00, 0x00,        // loop end
                              static_cast<std::uint8_t>(trackRecord(2, 5).chunkCount), 0x00,
                              0x05, 0x01,  // delay, port B
                              'B', 'a', 's', 's', ' ', '1', ' ', ' ', ' ', ' '};
  EXPECT_EQ(Bytes(first.begin(), first.begin() + static_cast<long>(expectedHead.size())), expectedHead);

  ASSERT_EQ(loadTrackFrom(first, 4, 4), 1);
  EXPECT_EQ(picture(4, 4), picture(2, 5));
  EXPECT_EQ(saveAs("AGAIN.TRK", saveTrack, 4, 4), first);
}

TEST_F(PatternTrackFile, LoadedTracksAreMarkedOneAndPlayFromTheSongPositionWhereThePatternPlays) {
  installTrack(2, 0, notes(10, 3072, 0));
  const Bytes track = saveAs("T.TRK", saveTrack, 2, 0);
  Bytes pattern = savePatternAs("P.PAT", 2);
  // Offset 16 is the flag of track 1, directly behind the 16 bytes of head.
  pattern[16] = 7;  // a flag byte other than 1: still only a marker
  EngineState& s = engineState();
  s.currentPattern = 5;
  // Tick 3466 lies inside the pair k = 4, after its note-on at 3456 and before its note-off at
  // 3504. The next event to play is therefore that note-off, of pitch 52.
  s.tickPos = 3072 + 96 * 4 + 10;  // behind the fourth note's start

  ASSERT_EQ(loadPatternFrom(pattern, 5), 1);
  EXPECT_EQ(+trackRecord(5, 0).hasData, 1);
  const std::vector<ChainEvent> playing = decodeChain(trackRecord(5, 0).playEvent);
  ASSERT_FALSE(playing.empty());
  EXPECT_EQ(playing.front(), noteOff(3072 + 96 * 4 + 48, 0, 52)) << "the cursor stands at the song position";

  // Pattern index 16 is not the current pattern, yet its cursor must be placed by the song
  // position as well; index 9 below is the contrast.
  ASSERT_EQ(loadTrackFrom(track, 16, 3), 1);  // the parallel pattern plays too
  EXPECT_EQ(decodeChain(trackRecord(16, 3).playEvent).front(), noteOff(3072 + 96 * 4 + 48, 0, 52));
  ASSERT_EQ(loadTrackFrom(track, 9, 3), 1);  // a pattern that does not play starts at its first event
  EXPECT_EQ(+trackRecord(9, 3).playEvent, +trackRecord(9, 3).firstEvent);
}

TEST_F(PatternTrackFile, TheDialogsOpenInTheCurrentDirectoryAndLeaveTitleAndRecentFilesAlone) {
  installTrack(2, 0, notes(2, 3072, 0));
  setName(patternRecord(2).name, " PATTERN  ");
  setName(trackRecord(2, 0).name, "Bass 1    ");
  addRecentFile("/music/song.SNG");
  setWindowTitle("SONG.SNG");
  // Both song directories are set to a value the dialogs must not pick up, so borrowing them would
  // show in initialDirectory.
  songLoadDir = "/music/";
  songSaveDir = "/music/";
  const Bytes p = savePatternAs("P.PAT", 2);
  const Bytes t = saveAs("T.TRK", saveTrack, 2, 0);
  ASSERT_EQ(loadPatternFrom(p, 3), 1);
  ASSERT_EQ(loadTrackFrom(t, 4, 0), 1);

  const std::vector<FileDialogRequest>& shown = windowing.dialogsShown();
  // Asserted, not just expected, because the loop below indexes four requests in the order the
  // commands ran.
  ASSERT_EQ(shown.size(), 4u);
  const struct {
    FileDialogMode mode;
    int type;
    const char* extension;
    const char* proposed;
    const char* firstFilter;
  } expected[] = {{FileDialogMode::Save, 3, "PAT", "_PATTERN", "Pattern Files (*.PAT)"},
                  {FileDialogMode::Save, 4, "TRK", "Bass_1__", "Track Files (*.TRK)"},
                  {FileDialogMode::Open, 3, "PAT", "", "Pattern Files (*.PAT)"},
                  {FileDialogMode::Open, 4, "TRK", "", "Track Files (*.TRK)"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].mode, expected[i].mode) << i;
    EXPECT_EQ(shown[i].fileType, expected[i].type) << i;
    EXPECT_EQ(shown[i].defaultExtension, expected[i].extension) << i;
    EXPECT_EQ(shown[i].proposedName, expected[i].proposed) << i;
    EXPECT_EQ(shown[i].initialDirectory, "") << i;
    ASSERT_EQ(shown[i].filters.size(), 2u);
    EXPECT_EQ(shown[i].filters[0].description, expected[i].firstFilter);
    EXPECT_EQ(shown[i].filters[1].description, "All Files (*.*)");
  }
  EXPECT_EQ(windowTitle(), "Velmora - SONG.SNG");
  ASSERT_EQ(recentCount(), 1);
  EXPECT_EQ(recentFiles().path(0), "/music/song.SNG");
}

// Each refusal comes before anything changes: the song memory is the same afterwards, byte for
// byte, and the command returns 0.
TEST_F(PatternTrackFile, RefusalsChangeNothing) {
  fillPattern();
  const Bytes pattern = savePatternAs("P.PAT", 2);
  const Bytes track = saveAs("T.TRK", saveTrack, 2, 5);
  const Bytes song = saveBytes();
  // Takes its bytes by value, so each case changes a copy and the saved file stays whole for the
  // next.
  auto with = [](Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
  };
  auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
  // Offset of track 6's block: 16 of head, the flag of track 1, its block of 38 bytes and 6 per
  // slot, then the flags of tracks 2 to 6. Cutting 40 bytes further leaves the block's head and
  // two bytes of its first slot.
  const std::size_t secondBlock = 16 + 1 + 38 + 6 * rawSlots(trackRecord(2, 0).firstEvent).size() + 5;
  // A slot is six bytes: two of data, three of time with the low byte first, and the kind. So + 5
  // is the first slot's kind, and + 6 * 3 + 3 is the middle time byte of the fourth: 3216 is
  // 0x0C90 and becomes 0x0B90 = 2960, earlier than the event before it.
  const std::size_t firstSlot = 6 + 38;

  struct Case {
    const char* what;
    bool isPattern;
    Bytes file;  // empty: no dialog, refused before it
    int pattern, track;
    const char* message;
  };
  const Case cases[] = {
      {"into a pattern with data", true, {}, 2, 0, MSG_PATTERN_NOT_EMPTY},
      {"into a track with data", false, {}, 2, 20, MSG_TRACK_NOT_EMPTY},
      {"a song file as a pattern", true, song, 6, 0, MSG_NO_SONG_FILE},
      {"a track file as a pattern", true, track, 6, 0, MSG_NO_SONG_FILE},
      {"a pattern file as a track", false, pattern, 6, 0, MSG_NO_SONG_FILE},
      {"an empty file as a track", false, Bytes{}, 6, 0, MSG_NO_SONG_FILE},
      {"a pattern cut in its second block", true, cut(pattern, secondBlock + 40), 6, 0, MSG_FILE_DAMAGED},
      {"a pattern cut after its tag", true, cut(pattern, 5), 6, 0, MSG_FILE_DAMAGED},
      {"a track cut in its slots", false, cut(track, track.size() - 3), 6, 0, MSG_FILE_DAMAGED},
      {"a track whose chunk count does not fit its events", false, with(track, 16, 9), 6, 0, MSG_FILE_DAMAGED},
      {"a track with a link slot among its events", false, with(track, firstSlot + 5, LINK_NEXT), 6, 0,
       MSG_FILE_DAMAGED},
      {"a track whose events go back in time", false, with(track, firstSlot + 6 * 3 + 3, 0x0B), 6, 0,
       MSG_FILE_DAMAGED},
      {"a pattern with a stored figure beyond the pool", true, with(pattern, 5, 0x7F), 6, 0, MSG_FILE_TOO_BIG},
      {"a track with a stored figure beyond the pool", false, with(track, 5, 0x7F), 6, 0, MSG_FILE_TOO_BIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SongMemory before = SongMemory::take();
    // Decided by the message and not by empty bytes, since the empty file is a case that does
    // reach the dialog. A dialog queued for an early refusal would stay unused and fail the check
    // below.
    const bool refusedBeforeTheDialog = c.message == MSG_PATTERN_NOT_EMPTY || c.message == MSG_TRACK_NOT_EMPTY;
    if (!refusedBeforeTheDialog) {
      writeFileBytes(scratch.path("IN"), c.file);
      windowing.expectOpenDialog(scratch.path("IN"));
    }
    expectBox(c.message, BoxIcon::Exclamation);
    EXPECT_EQ(c.isPattern ? loadPattern(c.pattern) : loadTrack(c.pattern, c.track), 0);
    EXPECT_TRUE(windowing.allConsumed());
    windowing.checkAllConsumed();
    EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
  }
}

TEST_F(PatternTrackFile, SavingAnEmptyTrackIsRefusedAndCancelledDialogsDoNothing) {
  // Only a box is queued and no dialog: the refusal has to come before a path is asked for.
  expectBox(MSG_NO_TRACK_DATA, BoxIcon::Exclamation);
  EXPECT_EQ(saveTrack(0, 0), 0);
  installTrack(0, 0, notes(2, 3072, 0));
  const SongMemory before = SongMemory::take();
  windowing.expectSaveDialog(std::nullopt);
  EXPECT_EQ(saveTrack(0, 0), 0);
  windowing.expectSaveDialog(std::nullopt);
  EXPECT_EQ(savePattern(0), 0);
  windowing.expectOpenDialog(std::nullopt);
  // Track 2 and pattern 2 are empty, so these loads get past the check for existing data and reach
  // the dialog that is cancelled.
  EXPECT_EQ(loadTrack(0, 1), 0);
  windowing.expectOpenDialog(std::nullopt);
  EXPECT_EQ(loadPattern(1), 0);
  EXPECT_TRUE(sameSongMemory(before, SongMemory::take()));
}

TEST_F(PatternTrackFile, AFileThatCannotBeCreatedOrWrittenIsSaid) {
  installTrack(0, 0, notes(2, 3072, 0));
  windowing.expectSaveDialog(scratch.path("no such folder/T.TRK"));
  expectBox(MSG_CANNOT_CREATE, BoxIcon::Stop);
  EXPECT_EQ(saveTrack(0, 0), 0);
  // On Linux this device can be opened, but every write to it fails for lack of space. It
  // separates a failed write from a failed creation.
  windowing.expectSaveDialog("/dev/full");
  expectBox(MSG_WRITE_FAILED, BoxIcon::Stop);
  EXPECT_EQ(savePattern(0), 0);
}

}  // namespace
