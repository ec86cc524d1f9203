// Ending velmora with a signal, as a desktop logout, kill, Ctrl+C or a closed terminal ends it:
// the real program on an X server of the test's own (Xvfb), playing a song with a held chord and
// the sustain pedal down to a JACK receiver on a JACK server of its own. After the signal every
// note that sounded has been released and the pedal lifted at the receiver, the program has
// ended with status 0 in a short time, its JACK clients are gone, the settings were written,
// and a song with changes is in its recovery file (which vlmtool reads), the song's own file
// untouched; an unchanged song leaves an earlier recovery file as it was. A screenshot of the
// playing window is saved in the build tree for each case.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/settings_file.h"
#include "tests/shell/jack_user_stage.h"
#include "tests/support/command_output.h"
#include "tests/support/user_session.h"

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

long long modifiedNs(const std::string& path) {
  struct stat st = {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void appendTrack(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& events) {
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBe(file, static_cast<std::uint32_t>(events.size() + 4), 4);
  file.insert(file.end(), events.begin(), events.end());
  file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
}

constexpr int SHORT_NOTES = 32;
constexpr int CHORD[] = {60, 64, 67};

// Format 1, 96 per quarter, tempo 120: quarter notes of key 72 on channel 1 (the first track),
// and on channel 2 the pedal down and a chord held for sixteen bars (the second track).
void writeSong(const std::string& path) {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  putBe(file, 6, 4);
  putBe(file, 1, 2);
  putBe(file, 3, 2);
  putBe(file, 96, 2);
  appendTrack(file, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  std::vector<std::uint8_t> quarters;
  for (int i = 0; i < SHORT_NOTES; ++i) quarters.insert(quarters.end(), {0x00, 0x90, 72, 100, 0x60, 0x80, 72, 64});
  appendTrack(file, quarters);
  std::vector<std::uint8_t> held = {0x00, 0xB1, 64, 127};
  for (int key : CHORD) held.insert(held.end(), {0x00, 0x91, static_cast<std::uint8_t>(key), 90});
  held.insert(held.end(), {0xB0, 0x00});  // sixteen bars later (6144 ticks)
  for (int key : CHORD) held.insert(held.end(), {0x81, static_cast<std::uint8_t>(key), 0, 0x00});
  held.insert(held.end(), {0xB1, 64, 0});
  appendTrack(file, held);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

struct SignalCase {
  const char* name;
  int signal;
  const char* commandLine;  // the file velmora starts with
  bool clearFirstTrack;     // Backspace on the current track before playing
  const char* recovery;     // the recovery file expected, empty for none
  bool questionOpen;        // the close question (Ctrl+Q) is open when the signal comes
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase CASES[] = {
    // A MIDI file imported at start has no song file yet: its recovery lies in the settings folder.
    {"TermWithAnImportedSong", SIGTERM, "song.mid", false, "song-recovered.SNG", false},
    // A loaded song left as it was leaves no file behind.
    {"HangupWithTheSongUnchanged", SIGHUP, "DEFAULT.SNG", false, "", false},
    // A loaded song changed by a key: the recovery lies beside it.
    {"InterruptWithTheSongChanged", SIGINT, "DEFAULT.SNG", true, "DEFAULT-recovered.SNG", false},
    // The question is put away as its Cancel, and the end goes on without it.
    {"TermWhileTheCloseQuestionIsOpen", SIGTERM, "DEFAULT.SNG", true, "DEFAULT-recovered.SNG", true},
};

class SignalEndUser : public UserLevelTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  std::string windows(const std::string& title) {
    return runAndRead("DISPLAY=" + display + " timeout 10 xdotool search --onlyvisible --name '" + title +
                      "' 2>/dev/null");
  }
};

TEST_P(SignalEndUser, EndsInOrderWithEveryNoteReleased) {
  const SignalCase& c = GetParam();
  JackUserStage stage("vlmsignal");
  ASSERT_EQ(stage.failure(), "");
  display = stage.x.name();

  SettingsImage settings = stage.settings();
  const std::string settingsFile = dir + "/VELMORA.SET";
  ASSERT_TRUE(writeSettingsFile(settingsFile.c_str(), settings));
  writeSong(dir + "/song.mid");
  ASSERT_EQ(std::system((std::string(VLMTOOL_PATH) + " import '" + dir + "/song.mid' '" + dir + "/DEFAULT.SNG' >/dev/null").c_str()), 0);
  const std::string songBefore = fileText(dir + "/DEFAULT.SNG");
  const long long settingsBefore = modifiedNs(settingsFile);
  // A recovery file of an earlier end: an unchanged song must leave it as it is.
  const std::string earlier = dir + "/DEFAULT-recovered.SNG";
  if (c.recovery[0] == '\0') std::ofstream(earlier) << "an earlier recovery";

  // The one-instance lock lives in the runtime directory: ours.
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  const std::string errors = dir + "/stderr.txt";
  Child velmora({VELMORA_PATH, c.commandLine}, dir, errors);
  std::string main;
  for (int i = 0; i < 100 && main.empty() && velmora.running(); ++i) {
    sleepMs(200);
    main = windows(std::string("^Velmora - ") + c.commandLine);
  }
  ASSERT_FALSE(main.empty()) << "the main window did not come up with the song";
  main = main.substr(0, main.find('\n'));
  // The About box (and any message box after it) closes with Enter.
  for (int i = 0; i < 20; ++i) {
    sleepMs(300);
    const std::string boxes = windows("^(About Velmora|Velmora)$");
    if (boxes.empty()) break;
    xdotool("windowfocus --sync " + boxes.substr(0, boxes.find('\n')) + " key Return");
  }
  if (c.clearFirstTrack) xdotool("windowfocus --sync " + main + " key BackSpace");
  sleepMs(300);
  stage.receiver.clear();
  xdotool("windowfocus --sync " + main + " key KP_0");  // play
  // The chord and the pedal have arrived, and the song plays on.
  ASSERT_TRUE(stage.receiver.waitFor(4, 5000)) << "the song did not start playing";
  sleepMs(1500);
  std::system(("DISPLAY=" + display + " timeout 20 import -window root '" + std::string(VLM_SCREENSHOT_DIR) +
               "/signal_end_" + c.name + ".png' 2>/dev/null").c_str());

  if (c.questionOpen) {
    xdotool("windowfocus --sync " + main + " key ctrl+q");
    std::string question;
    for (int i = 0; i < 25 && question.empty(); ++i) {
      sleepMs(200);
      question = windows("^Velmora$");
    }
    ASSERT_FALSE(question.empty()) << "the close question did not come up";
  }

  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(velmora.pid(), c.signal), 0);
  int signalled = 0;
  const int status = velmora.waitForExit(5000, &signalled);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_EQ(status, 0) << "velmora did not end by itself with status 0 (killed by signal " << signalled
                       << "); its standard error:\n" << fileText(errors).substr(0, 4000);
  EXPECT_LT(seconds, 3.0) << "the end took too long";

  // At the receiver: every note that sounded was released after it, the pedal went up last.
  std::map<std::pair<int, int>, int> sounding;
  int chordOn = 0, shortOn = 0, pedal = -1;
  for (const JackMidiReceiver::Event& e : stage.receiver.events()) {
    const int kind = e.bytes[0] & 0xF0, channel = e.bytes[0] & 0x0F;
    if (kind == 0x90 && e.bytes[2] != 0) {
      ++sounding[{channel, e.bytes[1]}];
      (channel == 1 ? chordOn : shortOn) += 1;
    } else if (kind == 0x80 || kind == 0x90) {
      if (sounding[{channel, e.bytes[1]}] > 0) --sounding[{channel, e.bytes[1]}];
    } else if (kind == 0xB0 && channel == 1 && e.bytes[1] == 64) {
      pedal = e.bytes[2];
    }
  }
  EXPECT_EQ(chordOn, 3) << "the held chord sounded";
  if (c.clearFirstTrack) EXPECT_EQ(shortOn, 0) << "the cleared track is silent";
  else EXPECT_GT(shortOn, 1) << "the first track played";
  for (const auto& [note, count] : sounding)
    EXPECT_EQ(count, 0) << "channel " << note.first + 1 << " key " << note.second << " still sounds";
  EXPECT_EQ(pedal, 0) << "the sustain pedal was released";

  // Its JACK clients closed: only the server's own ports and the receiver's remain.
  const std::string ports = runAndRead("jack_lsp 2>/dev/null");
  std::size_t at = 0;
  while (at < ports.size()) {
    const std::size_t end = ports.find('\n', at);
    const std::string port = ports.substr(at, end - at);
    at = end == std::string::npos ? ports.size() : end + 1;
    EXPECT_TRUE(port.rfind("system:", 0) == 0 || port.rfind("vlmsignal:", 0) == 0) << "a port left open: " << port;
  }

  EXPECT_GT(modifiedNs(settingsFile), settingsBefore) << "the settings were written at the end";
  EXPECT_EQ(fileText(dir + "/DEFAULT.SNG"), songBefore) << "the song's own file is never written";
  EXPECT_FALSE(exists(dir + "/song.SNG"));

  const std::string told = fileText(errors);
  if (c.recovery[0] == '\0') {
    EXPECT_EQ(told.find("recovered"), std::string::npos) << told;
    EXPECT_EQ(fileText(earlier), "an earlier recovery") << "an unchanged song writes no recovery file";
    EXPECT_EQ(runAndRead("ls '" + dir + "' | grep -c recovered"), "1\n") << "no other recovery file";
  }
  EXPECT_EQ(runAndRead("ls '" + dir + "' | grep -c -e '\\.part$' -e '\\.new$'"), "0\n") << "no file of the comparison left";
  if (c.recovery[0] == '\0') return;
  const std::string recovery = dir + "/" + c.recovery;
  EXPECT_EQ(occurrences(told, recovery + "\n"), 1) << "one line names the recovery file: " << told;
  const std::string dump = runAndRead(std::string(VLMTOOL_PATH) + " dump '" + recovery + "' 2>&1");
  EXPECT_EQ(occurrences(dump, "\"kind\":145,"), 3) << "the chord is in the recovery file: " << dump.substr(0, 300);
  EXPECT_EQ(occurrences(dump, "\"kind\":144,\"data1\":72,"), c.clearFirstTrack ? 0 : SHORT_NOTES)
      << "the first track as it was at the end";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndUser, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

}  // namespace
