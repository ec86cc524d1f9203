// vlmtool import and export, run as the program: the song files they write and read, their options
// and the messages they print as the console face does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/midi_readers.h"
#include "tests/files/midi_test_util.h"

namespace {

class MidiVlmtoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vlmtoolXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Runs vlmtool with `args`; returns its exit status, its standard error in `messages`.
  int vlmtool(const std::string& args, std::string& messages) {
    int status = 0;
    const std::string err = path("stderr.txt");
    runCommand(std::string(VLMTOOL_PATH) + " " + args + " 2>" + quoted(err), status);
    const Bytes text = readFile(err);
    messages.assign(text.begin(), text.end());
    return status;
  }
  int vlmtool(const std::string& args) {
    std::string ignored;
    return vlmtool(args, ignored);
  }

 private:
  std::string dir_;
};

// A format 1 file: a conductor with `tempo` microseconds a quarter, and one track with two notes
// on `channel`, at 480 ticks a quarter.
Bytes twoNoteFile(int channel, std::uint32_t tempo) {
  const auto on = static_cast<std::uint8_t>(0x90 | channel), off = static_cast<std::uint8_t>(0x80 | channel);
  return cat({mthd(1, 2, 480), mtrk(cat({tempoMeta(0, tempo), endOfTrack()})),
              mtrk(cat({{0x00, on, 60, 100}, {0x83, 0x60, off, 60, 0}, {0x00, on, 64, 90},
                        {0x83, 0x60, off, 64, 0}, endOfTrack()}))});
}

std::vector<ReadEvent> notesOn(int channel) {
  const int on = 0x90 | channel, off = 0x80 | channel;
  return {{0, "ch", {on, 60, 100}}, {192, "ch", {off, 60, 0}}, {192, "ch", {on, 64, 90}}, {384, "ch", {off, 64, 0}}};
}

// The channel events of each track of a file mido reads, and the conductor's tempo events.
std::vector<std::vector<ReadEvent>> channelEvents(const ReadFile& file) {
  std::vector<std::vector<ReadEvent>> tracks;
  for (const auto& track : file.tracks) {
    tracks.emplace_back();
    for (const ReadEvent& e : track)
      if (e.what == "ch" || e.what == "tempo") tracks.back().push_back(e);
  }
  return tracks;
}

TEST_F(MidiVlmtoolTest, ImportThenExportGivesTheFileBack) {
  writeFile(path("in.mid"), twoNoteFile(3, 400000));
  ASSERT_EQ(vlmtool("import " + quoted(path("in.mid")) + " " + quoted(path("song.sng"))), 0);
  ASSERT_EQ(vlmtool("export " + quoted(path("song.sng")) + " " + quoted(path("out.mid"))), 0);
  const ReadFile out = readWithMido(path("out.mid"));
  EXPECT_EQ(out.format, 0);  // one track
  EXPECT_EQ(out.division, 192);
  std::vector<ReadEvent> expected = {{0, "tempo", {400000}}};
  for (const ReadEvent& e : notesOn(3)) expected.push_back(e);
  EXPECT_EQ(channelEvents(out), (std::vector<std::vector<ReadEvent>>{expected}));
}

TEST_F(MidiVlmtoolTest, IntoPatternAndTempoOptionsChooseWhereAndWhatIsImported) {
  writeFile(path("a.mid"), twoNoteFile(0, 500000));
  writeFile(path("b.mid"), twoNoteFile(1, 1000000));
  const std::string song = quoted(path("song.sng"));
  ASSERT_EQ(vlmtool("import --pattern 3 " + quoted(path("a.mid")) + " " + song), 0);
  // Into the song file, keeping its tempo: the second track follows the first in pattern 3.
  ASSERT_EQ(vlmtool("import --into --no-tempo --pattern 3 " + quoted(path("b.mid")) + " " + song), 0);
  ASSERT_EQ(vlmtool("export --pattern 3 " + song + " " + quoted(path("out.mid"))), 0);
  std::vector<ReadEvent> conductor = {{0, "tempo", {500000}}};
  EXPECT_EQ(channelEvents(readWithMido(path("out.mid"))),
            (std::vector<std::vector<ReadEvent>>{conductor, notesOn(0), notesOn(1)}));
  // Without --into the song file is not replaced unless told so.
  std::string messages;
  EXPECT_EQ(vlmtool("import " + quoted(path("b.mid")) + " " + song, messages), 1);
  EXPECT_NE(messages.find("already exists"), std::string::npos) << messages;
  EXPECT_EQ(vlmtool("import --yes " + quoted(path("b.mid")) + " " + song), 0);
  EXPECT_EQ(vlmtool("export " + song + " " + quoted(path("b_out.mid"))), 0);
}

// A file cut short: the message, status 1, and a song file only when asked for with --partial.
TEST_F(MidiVlmtoolTest, AFileThatEndsEarlyIsSavedOnlyWithPartialAndExitsWithStatusOne) {
  Bytes cut = twoNoteFile(2, 500000);
  cut.resize(cut.size() - 7);  // inside the last note-off
  writeFile(path("cut.mid"), cut);
  std::string messages;
  EXPECT_EQ(vlmtool("import " + quoted(path("cut.mid")) + " " + quoted(path("cut.sng")), messages), 1);
  EXPECT_NE(messages.find("vlmtool: File ended early! Loading is incomplete!"), std::string::npos) << messages;
  EXPECT_NE(messages.find("--partial"), std::string::npos) << messages;
  EXPECT_FALSE(std::filesystem::exists(path("cut.sng")));

  EXPECT_EQ(vlmtool("import --partial " + quoted(path("cut.mid")) + " " + quoted(path("cut.sng")), messages), 1);
  EXPECT_NE(messages.find("File ended early!"), std::string::npos) << messages;
  ASSERT_EQ(vlmtool("export " + quoted(path("cut.sng")) + " " + quoted(path("cut_out.mid"))), 0);
  std::vector<ReadEvent> expected = {{0, "tempo", {500000}}};
  const std::vector<ReadEvent> all = notesOn(2);
  expected.insert(expected.end(), all.begin(), all.end() - 1);  // all but the note-off it cut
  EXPECT_EQ(channelEvents(readWithMido(path("cut_out.mid"))), (std::vector<std::vector<ReadEvent>>{expected}));
}

TEST_F(MidiVlmtoolTest, FailuresPrintTheMessageAndExitWithStatusOne) {
  writeFile(path("bad.mid"), cat({mthd(0, 1, 192), mtrk(cat({{0x00, 60, 100}, endOfTrack()}))}));
  writeFile(path("good.mid"), twoNoteFile(0, 500000));
  ASSERT_EQ(vlmtool("import " + quoted(path("good.mid")) + " " + quoted(path("good.sng"))), 0);
  struct Row {
    std::string args;
    int status;
    std::string message;
  } rows[] = {
      {"import " + quoted(path("bad.mid")) + " " + quoted(path("x.sng")), 1,
       "vlmtool: Unknown message!!  Loading interrupted!!"},
      {"import " + quoted(path("none.mid")) + " " + quoted(path("x.sng")), 1, "none.mid: No such file or directory"},
      {"import " + quoted(path("good.sng")) + " " + quoted(path("x.sng")), 1, "vlmtool: File lacks header chunk!"},
      {"export --pattern 2 " + quoted(path("good.sng")) + " " + quoted(path("x.mid")), 1,
       "vlmtool: No data in this pattern!"},
      {"export " + quoted(path("good.mid")) + " " + quoted(path("x.mid")), 1, "No VELMORA file!"},
      {"import --pattern 19 " + quoted(path("good.mid")) + " " + quoted(path("x.sng")), 2, "1 to 18"},
      {"import " + quoted(path("good.mid")), 2, "Usage: vlmtool import"},
      {"export --frobnicate a b", 2, "Usage: vlmtool export"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    std::string messages;
    EXPECT_EQ(vlmtool(row.args, messages), row.status);
    EXPECT_NE(messages.find(row.message), std::string::npos) << messages;
  }
  EXPECT_FALSE(std::filesystem::exists(path("x.sng")));
  EXPECT_FALSE(std::filesystem::exists(path("x.mid")));
}

}  // namespace
