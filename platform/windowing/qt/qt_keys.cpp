/*
 * Turns a Qt key event into a virtual key code with its modifier states and key data flags. The
 * tests run from the specific to the general: keypad keys, then letters, digits and function keys
 * by range, then single named keys. Only a key that none of these matched, pressed with Shift, is
 * looked up as a digit's symbol.
 */
#include "platform/windowing/qt/qt_keys.h"

#include "resources/virtual_keys.h"

namespace {

// Digits typed with Shift arrive as their symbols; the key is still the digit. The X server's
// key codes of the digit row tell them apart on any layout; the US symbols serve where no code is
// reported.
std::uint16_t shiftedDigit(const QKeyEvent& event) {
  const quint32 code = event.nativeScanCode();
  // The codes 10 to 19 run 1 to 9 and then 0, so 12 gives '1' + 2 = '3', while 19 needs its own
  // case because '0' does not follow '9'.
  if (code >= 10 && code <= 19) return static_cast<std::uint16_t>(code == 19 ? '0' : '1' + (code - 10));
  // Reached when the code is outside the digit row, including 0, which Qt gives when it has none.
  // A result of 0 means no digit.
  switch (event.key()) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

}  // namespace

VirtualKeyPress virtualKeyOf(const QKeyEvent& event) {
  VirtualKeyPress press;
  const Qt::KeyboardModifiers mods = event.modifiers();
  press.shift = mods & Qt::ShiftModifier;
  press.ctrl = mods & Qt::ControlModifier;
  press.alt = mods & Qt::AltModifier;
  if (event.isAutoRepeat()) press.keyData |= KEY_DATA_REPEAT;
  const bool keypad = mods & Qt::KeypadModifier;
  const int k = event.key();

  // Must come before the general tests: Qt uses the same key value for both sets of digits, and
  // only the modifier separates them. Keypad 5 becomes KEY_NUMPAD0 + 5, not '5'.
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
      press.key = static_cast<std::uint16_t>(KEY_NUMPAD0 + (k - Qt::Key_0));
      return press;
    }
    switch (k) {
      case Qt::Key_Plus: press.key = KEY_ADD; return press;
      case Qt::Key_Minus: press.key = KEY_SUBTRACT; return press;
      case Qt::Key_Asterisk: press.key = KEY_MULTIPLY; return press;
      case Qt::Key_Slash: press.key = KEY_DIVIDE; return press;
      // The decimal key sends a period or a comma depending on the layout; both are the same
      // virtual key.
      case Qt::Key_Period:
      case Qt::Key_Comma: press.key = KEY_DECIMAL; return press;
      case Qt::Key_Enter:
        press.key = KEY_RETURN;
        // Both Enter keys share KEY_RETURN, and this flag is what tells the keypad's from the main
        // one.
        press.keyData |= KEY_DATA_EXTENDED;
        return press;
      default: break;  // the keypad's arrows, Insert and Delete are the ordinary keys
    }
  }
  // Qt reports a letter key by its capital whether or not Shift is down, so a and A both give 'A';
  // press.shift holds the difference.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) {
    press.key = static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
    return press;
  }
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    press.key = static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
    return press;
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
    press.key = static_cast<std::uint16_t>(KEY_F1 + (k - Qt::Key_F1));
    return press;
  }
  switch (k) {
    case Qt::Key_Backspace: press.key = KEY_BACK; return press;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the direction remains in press.shift.
    case Qt::Key_Backtab: press.key = KEY_TAB; return press;
    case Qt::Key_Return: press.key = KEY_RETURN; return press;
    case Qt::Key_Enter:
      press.key = KEY_RETURN;
      press.keyData |= KEY_DATA_EXTENDED;
      return press;
    case Qt::Key_Escape: press.key = KEY_ESCAPE; return press;
    case Qt::Key_Space: press.key = KEY_SPACE; return press;
    case Qt::Key_PageUp: press.key = KEY_PRIOR; return press;
    case Qt::Key_PageDown: press.key = KEY_NEXT; return press;
    case Qt::Key_End: press.key = KEY_END; return press;
    case Qt::Key_Home: press.key = KEY_HOME; return press;
    case Qt::Key_Left: press.key = KEY_LEFT; return press;
    case Qt::Key_Up: press.key = KEY_UP; return press;
    case Qt::Key_Right: press.key = KEY_RIGHT; return press;
    case Qt::Key_Down: press.key = KEY_DOWN; return press;
    case Qt::Key_Insert: press.key = KEY_INSERT; return press;
    case Qt::Key_Delete: press.key = KEY_DELETE; return press;
    case Qt::Key_Shift: press.key = KEY_SHIFT; return press;
    case Qt::Key_Control: press.key = KEY_CONTROL; return press;
    case Qt::Key_Alt: press.key = KEY_ALT; return press;
    default: break;
  }
  // A Shift press that is no digit either leaves with key 0. The keypad's asterisk has returned
  // above, so it is not taken for an 8 here.
  if (press.shift) press.key = shiftedDigit(event);
  return press;
}
