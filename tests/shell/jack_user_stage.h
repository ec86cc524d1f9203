// The stage of a user-level test in which the real velmora plays to a JACK port: an X server of
// the test's own as the display velmora and xdotool open, a JACK server of its own with a MIDI
// receiver, and settings that send port A to the receiver. Needs VLMTOOL_PATH.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/settings_file.h"
#include "tests/platform/jack_receiver.h"
#include "tests/platform/jack_server.h"
#include "tests/support/command_output.h"
#include "tests/support/user_session.h"

struct JackUserStage {
  // `client` names the receiver; its input "client:in" is the device looked up.
  explicit JackUserStage(const char* client) : receiver(server, client) {
    if (x.name().empty() || !server.running() || !receiver.ready()) return;
    setenv("DISPLAY", x.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    listing = runAndRead(std::string(VLMTOOL_PATH) + " devices");
    device = outputIndex(listing, "JACK: " + std::string(client) + ":in");
  }

  // Empty when everything is up, else what is not.
  std::string failure() const {
    if (x.name().empty()) return "Xvfb did not start";
    if (!server.running()) return "jackd with the dummy driver did not start";
    if (!receiver.ready()) return "the JACK receiver did not start";
    if (device <= 0) return "vlmtool devices does not list the receiver:\n" + listing;
    return {};
  }

  // Port A on the receiver, the window at the screen's corner, 1024 x 740, General MIDI on every
  // channel but the drums'.
  SettingsImage settings() const {
    SettingsImage s;
    s.deviceA = static_cast<std::int16_t>(device);
    s.windowLeft = 0;
    s.windowTop = 0;
    s.windowWidth = 1024;
    s.windowHeight = 740;
    for (int ch = 0; ch < 16; ++ch) s.gmFlags[0][ch] = ch == 9 ? 0 : 1;
    return s;
  }

  XvfbDisplay x;
  JackServer server{48000, 256};
  JackMidiReceiver receiver;
  std::string listing;  // what `vlmtool devices` printed
  int device = -1;      // the receiver's output number there
};

// The fixture of such a test: a folder of its own for the program's files, gone afterwards, and
// xdotool on the display of its stage.
class UserLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vlm_user_level_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  bool xdotool(const std::string& args) {
    return std::system(("DISPLAY=" + display + " timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
  }

  std::string dir;
  std::string display;
};
