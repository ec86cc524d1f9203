#include "views/mouse_input.h"

#include "model/song_settings.h"
#include "resources/virtual_keys.h"

std::int16_t leftDown = 0, rightDown = 0;
std::int16_t leftPressed = 0, rightPressed = 0;
std::int32_t leftPressTime = 0, rightPressTime = 0;
std::int16_t buttonState = 0;
std::int16_t lastStepButton = 0;

namespace {

RepeatGate mainGate;
RepeatGate dialogGate;

// Milliseconds from `then` to `now` on a clock that may wrap.
std::int32_t elapsed(std::int32_t now, std::int32_t then) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then));
}

}  // namespace

int stepValue(int v, int code) {
  const int inc = songSettings().mouseIncButton;
  const int dec = songSettings().mouseDecButton;
  if (code == inc) {
    lastStepButton = static_cast<std::int16_t>(inc);
    return v + 1;
  }
  if (code == dec) {
    lastStepButton = static_cast<std::int16_t>(dec);
    return v - 1;
  }
  if (code == 3 && lastStepButton == inc) return v + 10;
  if (code == 3 && lastStepButton == dec) return v - 10;
  return v;
}

bool repeatGate(RepeatGate& gate, int code, std::int32_t now) {
  if (code == 0) {
    gate.counter = 0;
  } else {
    // The counter only has to tell the first call of a hold from the others; it stops at 2.
    if (gate.counter < 2) ++gate.counter;
    if (gate.counter == 1) gate.since = now;
  }
  return gate.counter == 1 || elapsed(now, gate.since) > REPEAT_DELAY_MS;
}

RepeatGate& mainRepeatGate() { return mainGate; }
RepeatGate& dialogRepeatGate() { return dialogGate; }

void mouseMessage(MouseRouting& routing, MouseMessage message, int x, int y, std::int32_t now) {
  // A press with no button held starts a new hold even when no poll saw the release before it:
  // the repeat delay counts from this press, not from the last one.
  const bool freshPress = leftDown == 0 && rightDown == 0;
  switch (message) {
    case MouseMessage::LeftDown:
      if (routing.leftDownOpensMenu(x, y)) return;
      if (freshPress) mainGate.counter = 0;
      leftDown = leftPressed = 1;
      leftPressTime = now;
      break;
    case MouseMessage::LeftUp:
      leftDown = 0;
      break;
    case MouseMessage::RightDown:
      if (freshPress) mainGate.counter = 0;
      rightDown = rightPressed = 1;
      rightPressTime = now;
      break;
    case MouseMessage::RightUp:
      rightDown = 0;
      break;
    case MouseMessage::LeftDoubleClick:
      leftDown = rightDown = leftPressed = rightPressed = 0;
      routing.dispatchDoubleClick(x, y);
      break;
    case MouseMessage::NonClientMove:
      leftDown = rightDown = 0;
      break;
    case MouseMessage::Move:
      break;
  }
}

void pollMouse(MouseRouting& routing, WindowHost& host) {
  if (leftDown == 0 && rightDown == 0 && leftPressed == 0 && rightPressed == 0) {
    // Nothing held and no press waiting: no field can receive a step, so the cursor (a round
    // trip to the display server) is not read.
    buttonState = 0;
    repeatGate(mainGate, 0, host.milliseconds());
    if (!routing.entryBoxOpen()) routing.viewTick(buttonState);
    return;
  }
  const DrawPoint at = host.cursorPos();
  const std::int32_t now = host.milliseconds();
  if (preferences().allowDoubleClicks && routing.isDoubleClickField(at.x, at.y)) {
    std::int32_t t0 = 0;
    if (leftPressed != 0 && rightPressed == 0) t0 = leftPressTime;
    if (rightPressed != 0 && leftPressed == 0) t0 = rightPressTime;
    bool act = elapsed(now, t0) > DOUBLE_CLICK_DELAY_MS;
    if (leftDown != 0 && rightDown != 0) act = true;
    if (leftDown != 0 || rightDown != 0)
      buttonState = static_cast<std::int16_t>(2 * rightDown + leftDown);
    else
      buttonState = static_cast<std::int16_t>(2 * rightPressed + leftPressed);
    if (act && buttonState != 0) {
      routing.dispatchClick(at.x, at.y, buttonState);
      leftPressed = rightPressed = 0;
    }
  } else {
    buttonState = static_cast<std::int16_t>(2 * rightDown + leftDown);
    if (repeatGate(mainGate, buttonState, now) && buttonState != 0) {
      routing.dispatchClick(at.x, at.y, buttonState);
      leftPressed = rightPressed = 0;
    }
  }
  if (!routing.entryBoxOpen()) routing.viewTick(buttonState);
}

void waitButtonRelease(WindowHost& host) {
  while (host.keyDown(KEY_LBUTTON)) host.pumpInput();
  leftDown = rightDown = leftPressed = rightPressed = 0;
}

void resetMouseState() {
  leftDown = rightDown = leftPressed = rightPressed = 0;
  leftPressTime = rightPressTime = 0;
  buttonState = 0;
  lastStepButton = 0;
  mainGate = {};
  dialogGate = {};
}
