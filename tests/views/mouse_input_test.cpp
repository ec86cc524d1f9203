// The mouse poll: stepping rule, repeat gate, double-click delay, all on an injected clock.
#include <gtest/gtest.h>

#include "tests/views/fake_window.h"
#include "model/song_settings.h"
#include "views/mouse_input.h"

namespace {

using Log = std::vector<std::string>;

// A window whose left half (x < 100) takes double clicks.
class Routing : public MouseRouting {
 public:
  Log log;
  bool entryOpen = false;
  bool isDoubleClickField(int x, int) override { return x < 100; }
  void dispatchClick(int x, int y, int code) override {
    log.push_back("click " + std::to_string(x) + "," + std::to_string(y) + " code " + std::to_string(code));
  }
  void dispatchDoubleClick(int x, int y) override {
    log.push_back("double " + std::to_string(x) + "," + std::to_string(y));
  }
  // Exactly x = 500 stands for a column whose menu opens on the press; such a press leaves
  // leftDown at 0.
  bool leftDownOpensMenu(int x, int) override { return x == 500; }
  void viewTick(int code) override { log.push_back("tick " + std::to_string(code)); }
  bool entryBoxOpen() override { return entryOpen; }
};

// The mouse flags and the button settings are globals, so they are reset before and after each
// test. Time comes only from host.now and the `at` arguments.
class MouseInput : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMouseState();
    preferences().allowDoubleClicks = true;
    songSettings().mouseIncButton = 1;
    songSettings().mouseDecButton = 2;
    host.now = 10000;
  }
  void TearDown() override {
    resetMouseState();
    songSettings().mouseIncButton = 1;
    songSettings().mouseDecButton = 2;
  }
  // One poll at `at` ms; returns the clicks it dispatched.
  Log pollAt(std::int32_t at) {
    host.now = at;
    routing.log.clear();
    pollMouse(routing, host);
    // Only the returned list is filtered. routing.log still holds the ticks afterwards, so a test
    // that expects it to be empty clears it first or checks it before a poll.
    Log clicks;
    for (const std::string& s : routing.log)
      if (s.rfind("tick", 0) != 0) clicks.push_back(s);
    return clicks;
  }
  void message(MouseMessage m, std::int32_t at) {
    // The position comes from host.cursor, so a test places the cursor before it sends a message.
    host.now = at;
    mouseMessage(routing, m, host.cursor.x, host.cursor.y, at);
  }

  FakeHost host;
  Routing routing;
};

TEST_F(MouseInput, StepValueFollowsTheButtonSettingsAndTheLastStep) {
  struct Case {
    int inc, dec;
    std::vector<std::pair<int, int>> codesAndResults;  // applied in order from 50
  };
  const Case cases[] = {
      // both buttons before any single one change nothing; after a left click they step +10
      {1, 2, {{3, 50}, {1, 51}, {3, 61}, {2, 60}, {3, 50}, {0, 50}}},
      // "Right button increases"
      {2, 1, {{3, 50}, {2, 51}, {3, 61}, {1, 60}, {3, 50}}},
  };
  for (const Case& c : cases) {
    // Code 3 goes ten steps in the direction of the last single button, so each case starts with
    // none remembered. The first case runs 50, 51, 61, 60, 50: left +1, both +10, right -1, both
    // -10.
    lastStepButton = 0;
    songSettings().mouseIncButton = static_cast<std::int16_t>(c.inc);
    songSettings().mouseDecButton = static_cast<std::int16_t>(c.dec);
    int v = 50;
    for (auto [code, expected] : c.codesAndResults) {
      v = stepValue(v, code);
      EXPECT_EQ(v, expected) << "inc " << c.inc << " code " << code;
    }
  }
  lastStepButton = 0;
  songSettings().mouseIncButton = 1;
  songSettings().mouseDecButton = 2;
  EXPECT_EQ(stepValue(0, 1), 1) << "stepValue(0, code) is the signed step alone";
  EXPECT_EQ(stepValue(0, 2), -1);
}

TEST_F(MouseInput, RepeatGateOpensOnTheFirstTickThenAfterMoreThan150ms) {
  RepeatGate gate;
  // The delay counts from the first tick of the hold, not from the last opening: 1151 is 151 ms
  // after 1000 and opens, and 1161 opens only 10 ms later. The zero code resets this, so 1181
  // opens at once and 1191 is closed again.
  const std::tuple<int, std::int32_t, bool> steps[] = {
      {2, 1000, true},   // first tick of a hold
      {2, 1010, false},
      {2, 1150, false},  // exactly 150 ms: still closed
      {2, 1151, true},
      {2, 1161, true},   // and every tick after
      {0, 1171, true},   // release: the counter is reset (a zero code never dispatches)
      {1, 1181, true},   // a new hold opens at once
      {1, 1191, false},
  };
  for (auto [code, now, open] : steps) EXPECT_EQ(repeatGate(gate, code, now), open) << now;
}

TEST_F(MouseInput, TheRepeatGateSurvivesTheClockWrapping) {
  RepeatGate gate;
  EXPECT_TRUE(repeatGate(gate, 1, INT32_MAX - 100));
  EXPECT_FALSE(repeatGate(gate, 1, INT32_MAX));
  // It takes 101 ms to pass from INT32_MAX - 100 to INT32_MIN and 60 more to get here. Comparing
  // the two signed times directly would see time running backwards and keep the gate shut.
  EXPECT_TRUE(repeatGate(gate, 1, INT32_MIN + 60));  // 161 ms later
}

TEST_F(MouseInput, AHeldButtonOffADoubleClickFieldStepsAtOnceThenRepeatsAfter150ms) {
  host.cursor = {300, 40};
  message(MouseMessage::RightDown, 10000);
  EXPECT_EQ(pollAt(10005), (Log{"click 300,40 code 2"}));
  EXPECT_EQ(rightPressed, 0) << "the press was acted on";
  // The gate opened at the poll at 10005, not at the press, so 10155 is exactly 150 ms and still
  // closed, while 10156 opens it.
  EXPECT_TRUE(pollAt(10105).empty());
  EXPECT_TRUE(pollAt(10155).empty());
  EXPECT_EQ(pollAt(10156), (Log{"click 300,40 code 2"}));
  EXPECT_EQ(pollAt(10166), (Log{"click 300,40 code 2"}));
  message(MouseMessage::RightUp, 10170);
  EXPECT_TRUE(pollAt(10176).empty());
  EXPECT_EQ(routing.log, (Log{"tick 0"})) << "the view's tick runs on every poll";
}

TEST_F(MouseInput, APressAfterAReleaseNoPollSawStartsANewHold) {
  // Two quick clicks with no poll between the first release and the second press: the second
  // press steps once and then waits its own 150 ms, as a hold of its own.
  host.cursor = {300, 40};
  message(MouseMessage::LeftDown, 10000);
  EXPECT_EQ(pollAt(10005), (Log{"click 300,40 code 1"}));
  message(MouseMessage::LeftUp, 10100);
  message(MouseMessage::LeftDown, 10200);
  // No poll saw code 0 in between, so the gate alone could not tell the two holds apart; the
  // release and the new press have to restart it. By 10205 the first hold would be 200 ms old and
  // would also repeat at 10215.
  EXPECT_EQ(pollAt(10205), (Log{"click 300,40 code 1"}));
  EXPECT_TRUE(pollAt(10215).empty()) << "the repeat delay counts from the second press";
  // A second button joining a hold keeps the hold's delay.
  message(MouseMessage::RightDown, 10300);
  // This is 155 ms after the poll that began the hold, so the gate is open and the click carries
  // the code for both buttons.
  EXPECT_EQ(pollAt(10360), (Log{"click 300,40 code 3"}));
}

TEST_F(MouseInput, ASingleClickOnADoubleClickFieldActsOnlyAfter250ms) {
  host.cursor = {40, 40};
  message(MouseMessage::LeftDown, 10000);
  message(MouseMessage::LeftUp, 10080);
  // The wait counts from the press at 10000, not from the release at 10080, so 10251 is the first
  // time past it.
  EXPECT_TRUE(pollAt(10100).empty());
  EXPECT_TRUE(pollAt(10250).empty()) << "250 ms is not yet more than 250 ms";
  EXPECT_EQ(pollAt(10251), (Log{"click 40,40 code 1"})) << "a released click still counts";
  EXPECT_TRUE(pollAt(10261).empty()) << "and acts once";
}

TEST_F(MouseInput, ADoubleClickWithinTheDelayOpensEntryInsteadOfStepping) {
  host.cursor = {40, 40};
  message(MouseMessage::LeftDown, 10000);
  message(MouseMessage::LeftUp, 10060);
  EXPECT_TRUE(pollAt(10100).empty());
  // The poll before left a tick in the log. The double click is dispatched by the message itself,
  // with no poll needed.
  routing.log.clear();
  message(MouseMessage::LeftDoubleClick, 10150);
  EXPECT_EQ(routing.log, (Log{"double 40,40"}));
  message(MouseMessage::LeftUp, 10200);
  // The polls run well past 250 ms after either press (10250 and 10400), so a click left pending
  // by one of them would show up here.
  for (std::int32_t t = 10200; t < 10600; t += 10) EXPECT_TRUE(pollAt(t).empty()) << t;
}

TEST_F(MouseInput, BothButtonsOnADoubleClickFieldActAtOnce) {
  host.cursor = {40, 40};
  message(MouseMessage::LeftDown, 10000);
  message(MouseMessage::RightDown, 10002);
  EXPECT_EQ(pollAt(10005), (Log{"click 40,40 code 3"}));
  // Only 10 ms after the first click: neither the 250 ms wait nor the 150 ms repeat gate holds
  // both buttons back here.
  EXPECT_EQ(pollAt(10015), (Log{"click 40,40 code 3"})) << "held, it acts on every tick";
}

TEST_F(MouseInput, AHeldButtonOnADoubleClickFieldActsOnEveryTickAfterTheDelay) {
  host.cursor = {40, 40};
  message(MouseMessage::RightDown, 10000);
  EXPECT_TRUE(pollAt(10200).empty());
  EXPECT_EQ(pollAt(10260), (Log{"click 40,40 code 2"}));
  // Now nothing is pending: T0 is 0, so a held button acts on every tick.
  EXPECT_EQ(pollAt(10270), (Log{"click 40,40 code 2"}));
}

TEST_F(MouseInput, WithoutDoubleClicksEveryFieldUsesTheRepeatGate) {
  // The same field made a single press wait 250 ms in the tests above; with the preference off it
  // acts at the first poll, 5 ms after the press.
  preferences().allowDoubleClicks = false;
  host.cursor = {40, 40};
  message(MouseMessage::LeftDown, 10000);
  EXPECT_EQ(pollAt(10005), (Log{"click 40,40 code 1"}));
}

TEST_F(MouseInput, ButtonMessagesOnlyRecordState) {
  host.cursor = {500, 10};
  message(MouseMessage::LeftDown, 10000);
  EXPECT_EQ(leftDown, 0) << "a press on the quantize column opens its menu instead";
  host.cursor = {40, 10};
  message(MouseMessage::LeftDown, 10001);
  message(MouseMessage::RightDown, 10002);
  EXPECT_EQ(leftDown + rightDown + leftPressed + rightPressed, 4);
  EXPECT_EQ(leftPressTime, 10001);
  EXPECT_EQ(rightPressTime, 10002);
  // Leaving the client area drops the held state but keeps the recorded presses, so a click
  // already made can still be acted on.
  message(MouseMessage::NonClientMove, 10003);
  EXPECT_EQ(leftDown + rightDown, 0);
  EXPECT_EQ(leftPressed + rightPressed, 2);
  EXPECT_TRUE(routing.log.empty());
}

TEST_F(MouseInput, TheViewTickWaitsWhileTheEntryBoxIsOpen) {
  routing.entryOpen = true;
  pollAt(10000);
  EXPECT_TRUE(routing.log.empty());
}

TEST_F(MouseInput, WaitButtonReleaseWaitsForTheLeftButtonThenClearsEveryFlag) {
  leftDown = rightDown = leftPressed = rightPressed = 1;
  // The fake host lets the button go after three pumps. The right button's flags and both press
  // flags are cleared too, so no later poll acts on this press.
  host.leftButton = true;
  host.releaseAfterPumps = 3;
  waitButtonRelease(host);
  EXPECT_EQ(host.pumps, 3);
  EXPECT_EQ(leftDown + rightDown + leftPressed + rightPressed, 0);
}

}  // namespace
