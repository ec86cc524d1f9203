// Dialog templates: every dialog of the program is built from one of these, loaded by name.
//
// Places and sizes are in dialog units: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height, so a dialog scales with the
// font size that the zoom program patches in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

enum class ControlKind : std::uint8_t {
  PushButton,
  DefaultPushButton,
  Text,         // static text, left-aligned
  CentredText,  // static text, centred
  RightText,    // static text, right-aligned
  Edit,
  MultiLineEdit,
  CheckBox,
  RadioButton,
  GroupBox,
  ListBox,      // multiple selection
  ComboBox,     // drop-down list
  ValueFrame,   // an empty sunken frame over which a value field is drawn
};

struct DialogControl {
  std::uint16_t id;  // 0 for controls nobody addresses
  ControlKind kind;
  const char* text;
  std::int16_t x, y, cx, cy;
};

struct DialogTemplate {
  const char* name;
  const char* caption;
  std::int16_t cx, cy;  // client size
  std::int16_t pointSize;
  std::span<const DialogControl> controls;
};

// The template of that name, or null when there is none.
const DialogTemplate* findDialogTemplate(std::string_view name);

// Results of a modal dialog.
constexpr int DIALOG_OK = 1;
constexpr int DIALOG_CANCEL = 2;

// The About box's free-event count.
constexpr std::uint16_t ABOUT_FREE_EVENTS = 7777;

// The edit control of "EditTextBox", where track, pattern and entry names are typed.
constexpr std::uint16_t EDIT_TEXT_ITEM = 18;

// MIDI / Memory Setup's controls.
constexpr std::uint16_t MIDI_SETUP_PORT_A = 101;
constexpr std::uint16_t MIDI_SETUP_PORT_B = 102;
constexpr std::uint16_t MIDI_SETUP_INPUT = 103;
constexpr std::uint16_t MIDI_SETUP_GM_A = 110;
constexpr std::uint16_t MIDI_SETUP_GM_B = 111;
constexpr std::uint16_t MIDI_SETUP_MEMORY = 55;
constexpr std::uint16_t MIDI_SETUP_TIMER = 57;

// The note pad's multi-line edit control.
constexpr std::uint16_t NOTE_PAD_TEXT_ITEM = 18;
// "SYSEDITBOX", where text events and system exclusive messages are typed: its title line and
// its edit control.
constexpr std::uint16_t SYSEDIT_TITLE_ITEM = 44;
constexpr std::uint16_t SYSEDIT_EDIT_ITEM = 19;
