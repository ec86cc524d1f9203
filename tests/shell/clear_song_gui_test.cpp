// Clear Song in the program on the real Qt backend (offscreen): what the window shows of a song
// (the modes and their buttons, Solo, the mixer, the track list and its scroll bar) comes back
// to a new song's state.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>

#include <vector>

#include "files/song_file.h"
#include "model/engine_state.h"
#include "tests/shell/shell_gui_fixture.h"
#include "views/push_buttons.h"
#include "views/track_list_scroll.h"
#include "views/transport_panel.h"

namespace {

// A command without a button reads as not pushed, and so does a button whose "pushed" property was
// never set.
bool pushed(QtMainWindow& window, int command) {
  const QPushButton* button = window.pushButton(command);
  return button != nullptr && button->property("pushed").toBool();
}

TEST_F(ShellGui, ClearSongSwitchesSoloOffResetsTheMixerAndReleasesTheModeButtons) {
  passAboutBox();
  // A step is tried again until it returns true, so an action returns true at once and a wait
  // returns its condition.
  step([&] {
    auto* bar = window->findChild<QScrollBar*>();
    EXPECT_NE(bar, nullptr);
    if (bar != nullptr) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    return true;
  });
  // One page step must arrive at 8 first; otherwise the scroll position of 0 checked after the
  // clear would prove nothing.
  step([&] { return window->vScrollPosition() == 8; });
  step([&] {
    EngineState& s = engineState();
    // Counted from 0: with Solo on, index 9 plays and its neighbour 8 is silent, as checked below.
    s.currentTrack = 9;
    // Clicked rather than set in the state, so that the modes and the look of their buttons change
    // together.
    for (int command : {CMD_SOLO, CMD_CYCLE, CMD_TEMPO_TRACK, CMD_SIGNATURE_TRACK})
      window->pushButton(command)->click();
    s.internalRecPort = 1;
    MixerPort& a = s.mixer[0];
    // Each value differs from a new song's (volume 100, pan 64, switches 0), and the changes are
    // spread over channels and both ports.
    a.param[MIX_VOLUME].mixSecond[4] = 30;
    a.param[MIX_VOLUME].mixCurrent[4] = 30;
    a.param[MIX_PAN].mixSecond[2] = 10;
    a.chanSolo[3] = 1;
    a.anySolo = 1;
    s.mixer[1].chanMute[6] = 1;
    s.mixer[1].group[1] = 1;
    songSettings().mixerSnapshots[2][4] = 30;
    return true;
  });
  step([&] {
    EngineState& s = engineState();
    // The song as it stands before the clear: Solo plays only the current track.
    EXPECT_EQ(soloOn, 1);
    EXPECT_TRUE(pushed(*window, CMD_SOLO));
    EXPECT_TRUE(pushed(*window, CMD_CYCLE));
    EXPECT_TRUE(pushed(*window, CMD_TEMPO_TRACK));
    EXPECT_EQ(s.playEnableMain[8], 0);
    EXPECT_EQ(s.playEnableMain[9], 1);

    // Called directly, not through the menu command, so no "Erase all data" question has to be
    // expected.
    clearSong();

    EXPECT_EQ(soloOn, 0) << "Solo is switched off";
    for (int command : {CMD_SOLO, CMD_CYCLE, CMD_PUNCH, CMD_TEMPO_TRACK, CMD_SIGNATURE_TRACK})
      EXPECT_FALSE(pushed(*window, command)) << "button " << command << " is released";
    // Collected in a list, so that one failure names every track still silent.
    std::vector<int> silent;
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (s.playEnableMain[t] != 1 || s.playEnableParallel[t] != 1) silent.push_back(t);
    EXPECT_EQ(silent, std::vector<int>{}) << "every track of both layers plays again";
    EXPECT_EQ(+s.internalRecPort, 0);
    // A mute left on port 1, channel 6 would be listed as 1 x 16 + 6 = 22.
    std::vector<int> notReset;  // port x 16 + channel
    for (int p = 0; p < 2; ++p) {
      const MixerPort& port = s.mixer[p];
      for (int ch = 0; ch < 16; ++ch)
        if (port.param[MIX_VOLUME].mixSecond[ch] != 100 || port.param[MIX_VOLUME].mixCurrent[ch] != 100 ||
            port.param[MIX_PAN].mixSecond[ch] != 64 || port.chanSolo[ch] != 0 || port.chanMute[ch] != 0 ||
            port.group[ch] != 0)
          notReset.push_back(p * 16 + ch);
      EXPECT_EQ(port.anySolo, 0) << "port " << p;
    }
    EXPECT_EQ(notReset, std::vector<int>{}) << "the mixer's channels are a new song's";
    EXPECT_EQ(songSettings().mixerSnapshots[2][4], 100) << "the snapshots are a new song's";
    EXPECT_EQ(+s.currentTrack, 0);
    EXPECT_EQ(firstVisibleTrack, 0);
    EXPECT_EQ(window->vScrollPosition(), 0);
    // Registered before closeWindow() below brings up the question.
    windowing.expectBox(CLOSE_QUESTION, BoxIcon::Question, BoxButtons::YesNoCancel, BoxAnswer::No);
    return true;
  });
  closeWindow();
  // The steps above are only queued until run() carries them out in order.
  EXPECT_EQ(run(), 0);
}

}  // namespace
