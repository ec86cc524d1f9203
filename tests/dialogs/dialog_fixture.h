// The dialogs' tests: the whole engine on the loopback devices, a fake main window with a clock
// the test moves, a fake dialog window that keeps what is put into its controls, and the value
// fields held with a mouse button for a number of the dialog timer's ticks.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/song_settings.h"
#include "tests/dialogs/controls_dialog.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/scripted_windowing.h"
#include "views/dialog_support.h"
#include "views/layout_units.h"

class DialogFixture : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    songSettings().mouseIncButton = 1;
    songSettings().mouseDecButton = 2;
    host.now = 1000;
    // The layout units of the fake window's font: value texts stand at the top of their boxes.
    computeUnits({16, 7, 0}, 0);
  }

  // Holds the left (code 1), right (2) or both buttons (3) over a value item of `d` for `steps`
  // ticks of the dialog's timer, each one past the repeat gate. The engine's clock moves on with
  // each tick, so that the engine takes what a step asked of it (the click preview).
  void hold(DialogProcedure& p, ControlsDialog& d, int item, int code, int steps) {
    d.cursor = d.centreOf(item);
    if (code & 1) p.onMouse(d, MouseMessage::LeftDown, 0, 0);
    if (code & 2) p.onMouse(d, MouseMessage::RightDown, 0, 0);
    for (int i = 0; i < steps; ++i) {
      host.now += 200;
      p.onTimer(d, DIALOG_TIMER_ID);
      advance(30);
    }
    if (code & 1) p.onMouse(d, MouseMessage::LeftUp, 0, 0);
    if (code & 2) p.onMouse(d, MouseMessage::RightUp, 0, 0);
    host.now += 200;
    p.onTimer(d, DIALOG_TIMER_ID);  // the hold ends
  }
  static bool drew(const ControlsDialog& d, const std::string& line) {
    return std::find(d.dc.log.begin(), d.dc.log.end(), line) != d.dc.log.end();
  }

  ScriptedWindowing windowing;
  FakeHost host;
};
