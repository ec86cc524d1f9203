// The mixer as a user meets it: the real velmora on an X server of the test's own (Xvfb), its
// port A on a JACK port of a receiver the test runs on a JACK server of its own, driven with
// xdotool. The test opens the mixer (J), drags channel 1's fader to the top, mutes channel 2 and
// plays a song with notes on both channels: the receiver gets controller 7 rising to 127 on
// channel 1, channel 1's notes, and nothing on channel 2. A screenshot of each step is saved in
// the build tree.
//
// Where to click is found as a user finds it, by looking: the screenshot's dark green fader caps
// give the mixer's place; the layout units come from the display's font as the program measures
// it.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/settings_file.h"
#include "tests/shell/jack_user_stage.h"
#include "tests/support/command_output.h"
#include "tests/support/user_session.h"

// The system's font configuration and X libraries keep a few blocks to the end of the process,
// which the leak checker of the sanitizer build would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libxcb\nleak:libX11\n"; }

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Format 1, 96 per quarter: a conductor track (tempo 120), then two tracks of quarter notes for
// eight bars, on channels 1 and 2.
void writeSong(const std::string& path) {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  putBe(file, 6, 4);
  putBe(file, 1, 2);
  putBe(file, 3, 2);
  putBe(file, 96, 2);
  const std::uint8_t conductor[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBe(file, sizeof conductor, 4);
  file.insert(file.end(), std::begin(conductor), std::end(conductor));
  for (int channel = 0; channel < 2; ++channel) {
    std::vector<std::uint8_t> t;
    for (int beat = 0; beat < 32; ++beat) {
      t.insert(t.end(), {0x00, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(60 + 4 * channel), 100});
      t.insert(t.end(), {0x60, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(60 + 4 * channel), 64});
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBe(file, static_cast<std::uint32_t>(t.size()), 4);
    file.insert(file.end(), t.begin(), t.end());
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

class MixerUser : public UserLevelTest {
 protected:
  QImage screenshot(const std::string& name) {
    const std::string path = std::string(VLM_SCREENSHOT_DIR) + "/" + name;
    std::system(("DISPLAY=" + display + " timeout 20 import -window root '" + path + "' 2>/dev/null").c_str());
    return QImage(QString::fromStdString(path));
  }
};

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The boxes of the areas painted in the fader caps' dark green, left to right.
std::vector<Box> greenCaps(const QImage& shot) {
  const QRgb green = qRgb(0, 128, 64);
  std::vector<Box> boxes;
  std::vector<int> seen(static_cast<std::size_t>(shot.width() * shot.height()), 0);
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (seen[y * shot.width() + x] || (shot.pixel(x, y) & 0xFFFFFF) != (green & 0xFFFFFF)) continue;
      Box b;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[y * shot.width() + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        b.left = std::min(b.left, px);
        b.right = std::max(b.right, px);
        b.top = std::min(b.top, py);
        b.bottom = std::max(b.bottom, py);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= shot.width() || ny >= shot.height()) continue;
          if (seen[ny * shot.width() + nx] || (shot.pixel(nx, ny) & 0xFFFFFF) != (green & 0xFFFFFF)) continue;
          seen[ny * shot.width() + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
      if (b.right - b.left >= 3 && b.bottom - b.top >= 2) boxes.push_back(b);
    }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  return boxes;
}

TEST_F(MixerUser, DragAFaderMuteAChannelAndPlayToAJackReceiver) {
  JackUserStage stage("vlmmixer");
  ASSERT_EQ(stage.failure(), "");
  display = stage.x.name();

  // The program's settings: port A on the receiver, zoom program 2 (the 1024-pixel screen's).
  SettingsImage settings = stage.settings();
  settings.zoomProgram = 2;
  ASSERT_TRUE(writeSettingsFile((dir + "/VELMORA.SET").c_str(), settings));
  writeSong(dir + "/song.mid");
  ASSERT_EQ(std::system((std::string(VLMTOOL_PATH) + " import '" + dir + "/song.mid' '" + dir + "/DEFAULT.SNG' >/dev/null").c_str()), 0);

  // The units as the program measures them: the display's application font, zoom program 2.
  int argc = 1;
  char name[] = "mixer_user_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const QFontMetrics font(QApplication::font());
  const int W = font.averageCharWidth() + 1 + 5;
  const int H = font.height() + font.leading() + 10;

  // The program's one-instance lock lives in the runtime directory: ours, so that a velmora the
  // user runs meanwhile does not refuse this one.
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  Child velmora({VELMORA_PATH}, dir);
  // The main window, then the About box (which would close itself after five seconds): Enter
  // closes it at once, and any message box after it.
  std::string main;
  for (int i = 0; i < 100 && main.empty() && velmora.running(); ++i) {
    sleepMs(200);
    main = runAndRead("DISPLAY=" + display + " timeout 10 xdotool search --onlyvisible --name '^Velmora - DEFAULT.SNG' 2>/dev/null");
  }
  ASSERT_FALSE(main.empty()) << "the main window did not come up with the song";
  main = main.substr(0, main.find('\n'));
  for (int i = 0; i < 20; ++i) {
    sleepMs(300);
    const std::string boxes = runAndRead("DISPLAY=" + display +
                                         " timeout 10 xdotool search --onlyvisible --name '^(About Velmora|Velmora)$' 2>/dev/null");
    if (boxes.empty()) break;
    xdotool("windowfocus --sync " + boxes.substr(0, boxes.find('\n')) + " key Return");
  }
  sleepMs(500);
  screenshot("mixer_user_1_main_window.png");

  xdotool("windowfocus --sync " + main + " key j");
  sleepMs(700);
  QImage shot = screenshot("mixer_user_2_mixer_open.png");
  std::vector<Box> caps = greenCaps(shot);
  ASSERT_EQ(caps.size(), 16u) << "the sixteen fader caps of the mixer are shown";

  // Channel 1's cap in client coordinates (the mixer's layout), and so the client's origin.
  const int colW = 15 * W / 4;
  auto columnLeft = [&](int ch) { return 15 * W + W / 2 + ch * colW; };
  auto faderCentre = [&](int ch) { return (columnLeft(ch) + W / 4 + columnLeft(ch) + colW - W / 4) / 2; };
  const int half = std::max(2, (colW - W / 2) / 2 - W / 2);
  const int capTop100 = 6 * H + H * 27 * 6 / 128 + H / 4;
  const int originX = caps[0].left - 1 - (faderCentre(0) - half);
  const int originY = caps[0].top - 1 - capTop100;
  EXPECT_NEAR(caps[1].left - caps[0].left, colW, 1) << "columns as the units put them";

  // Drag channel 1's fader from its cap to above the top of its travel.
  const int x1 = (caps[0].left + caps[0].right) / 2;
  const int y1 = (caps[0].top + caps[0].bottom) / 2;
  xdotool("mousemove " + std::to_string(x1) + " " + std::to_string(y1));
  sleepMs(100);
  xdotool("mousedown 1");
  for (int dy = 5; dy <= 60; dy += 5) {
    sleepMs(40);
    xdotool("mousemove " + std::to_string(x1) + " " + std::to_string(y1 - dy));
  }
  sleepMs(40);
  xdotool("mousemove " + std::to_string(x1) + " " + std::to_string(originY + 6 * H - 3 * H));
  sleepMs(100);
  xdotool("mouseup 1");
  sleepMs(300);
  screenshot("mixer_user_3_fader_dragged.png");

  // Mute channel 2: its square in the "Mute" row.
  // A click as a hand makes it: the button held a moment (the program polls it every 10 ms).
  auto click = [&](int x, int y) {
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    sleepMs(100);
    xdotool("mousedown 1");
    sleepMs(150);
    xdotool("mouseup 1");
  };
  click(originX + faderCentre(1), originY + 14 * H + H / 2);
  sleepMs(400);
  screenshot("mixer_user_4_channel_2_muted.png");

  // Play: the transport panel's play button.
  click(originX + 43 * W, originY + 24 * H - H / 4);
  sleepMs(2500);
  shot = screenshot("velmora_mixer_playing.png");
  EXPECT_FALSE(shot.isNull());

  std::vector<int> volumes;
  int notesOn1 = 0, notesOn2 = 0;
  for (const JackMidiReceiver::Event& e : stage.receiver.events()) {
    const std::uint8_t* m = e.bytes;
    if (m[0] == 0xB0 && m[1] == 7) volumes.push_back(m[2]);
    if ((m[0] & 0xF0) == 0x90 && m[2] != 0) ((m[0] & 0x0F) == 0 ? notesOn1 : notesOn2) += 1;
    EXPECT_NE(m[0] & 0x0F, 1) << "nothing on the muted channel 2: " << int(m[0]) << " " << int(m[1]) << " " << int(m[2]);
  }
  ASSERT_FALSE(volumes.empty()) << "the fader's moves reached the receiver";
  EXPECT_EQ(volumes.back(), 127) << "the fader dragged to the top";
  EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end())) << "the values rose as the fader did";
  EXPECT_GT(notesOn1, 2) << "channel 1 plays";
  EXPECT_EQ(notesOn2, 0);

  // Quit as a user does, not saving: the program closes its JACK client itself (a client that
  // vanishes mid-cycle holds the synchronous server up).
  xdotool("windowfocus --sync " + main + " key ctrl+q");
  for (int i = 0; i < 20 && velmora.running(); ++i) {
    sleepMs(200);
    const std::string box = runAndRead("DISPLAY=" + display + " timeout 10 xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null");
    if (!box.empty()) xdotool("windowfocus --sync " + box.substr(0, box.find('\n')) + " key n");
  }
  EXPECT_FALSE(velmora.running()) << "the program ended at Ctrl+Q and No";
}

}  // namespace
