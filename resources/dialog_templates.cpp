#include "resources/dialog_templates.h"

namespace {

constexpr DialogControl aboutControls[] = {
    {0, ControlKind::CentredText, "Velmora", 10, 8, 140, 10},
    {0, ControlKind::CentredText, "MIDI Sequencer", 10, 20, 140, 10},
    {0, ControlKind::CentredText, "Version " VLM_VERSION, 10, 32, 140, 10},
    {0, ControlKind::Text, "Free events:", 30, 50, 60, 10},
    {ABOUT_FREE_EVENTS, ControlKind::RightText, "", 90, 50, 40, 10},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 55, 68, 50, 14},
};

// Dialog 18: a name of at most 10 characters.
constexpr DialogControl editTextControls[] = {
    {EDIT_TEXT_ITEM, ControlKind::Edit, "", 4, 4, 64, 12},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 72, 3, 28, 14},
};

// The mixer's fader controller: one click-and-hold field over control 695.
constexpr DialogControl defineMixerControls[] = {
    {0, ControlKind::Text, "Fader Control", 10, 10, 60, 10},
    {695, ControlKind::ValueFrame, "", 74, 8, 66, 13},
    {DIALOG_OK, ControlKind::DefaultPushButton, "&OK", 55, 32, 50, 14},
};

constexpr DialogTemplate templates[] = {
    {"ABOUTBOX", "About Velmora", 160, 90, 10, aboutControls},
    {"EditTextBox", "", 104, 20, 10, editTextControls},
    {"DEFINE_MIXER_CTRL", "Define Mixer Control", 150, 54, 10, defineMixerControls},
};

}  // namespace

const DialogTemplate* findDialogTemplate(std::string_view name) {
  for (const DialogTemplate& t : templates)
    if (name == t.name) return &t;
  return nullptr;
}
