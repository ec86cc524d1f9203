/*
 * Holds the layouts of the general dialogs as constant data and finds a layout by its name. An
 * array of controls describes the contents of one dialog, and a row in the templates table joins
 * that array to a name, a caption, a client size and a font size. findDialogTemplate searches this
 * table first and then asks the function dialogs and the track dialogs, so callers need not know
 * where a layout is kept. Nothing is built or changed here: texts left empty, such as the
 * free-event count, have to be supplied once the dialog exists.
 */
#include "resources/dialog_templates.h"

#include "resources/function_dialogs.h"
#include "resources/track_dialog_templates.h"

namespace {

// The control arrays from here on share one row layout: id, kind, text, left, top, width and
// height, the last four in dialog units. Places are fixed by hand, so neighbours must be moved
// together: the "Free events:" label starts at 30 and is 60 wide, so the count begins at 90, and
// its right-aligned digits end at 130. The OK button, 50 wide at 55, leaves 55 on either side of
// the 160 available. VLM_VERSION has to be a string literal macro, because it is joined to
// "Version " at compile time.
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

// MIDI / Memory Setup: the three devices, the channels of each port that follow the General MIDI
// sound set, the memory for the next start and the timer interval.
constexpr DialogControl midiSetupControls[] = {
    {0, ControlKind::GroupBox, "MIDI Setup", 6, 4, 164, 60},
    {0, ControlKind::Text, "Port A to:", 12, 17, 48, 10},
    {MIDI_SETUP_PORT_A, ControlKind::ComboBox, "", 62, 15, 102, 12},
    {0, ControlKind::Text, "Port B to:", 12, 32, 48, 10},
    {MIDI_SETUP_PORT_B, ControlKind::ComboBox, "", 62, 30, 102, 12},
    {0, ControlKind::Text, "Input from:", 12, 47, 48, 10},
    {MIDI_SETUP_INPUT, ControlKind::ComboBox, "", 62, 45, 102, 12},
    {0, ControlKind::GroupBox, "Memory Setup", 6, 68, 164, 28},
    {0, ControlKind::Text, "Allocate memory for:", 12, 81, 84, 10},
    {MIDI_SETUP_MEMORY, ControlKind::ValueFrame, "", 98, 79, 40, 12},
    {0, ControlKind::Text, "Events", 141, 81, 28, 10},
    {0, ControlKind::GroupBox, "Timer Resolution", 6, 100, 164, 28},
    {MIDI_SETUP_TIMER, ControlKind::ValueFrame, "", 12, 111, 20, 12},
    {0, ControlKind::Text, "Milliseconds", 36, 113, 60, 10},
    {0, ControlKind::GroupBox, "General MIDI Sound Set", 176, 4, 172, 124},
    {0, ControlKind::Text, "Port A", 182, 15, 60, 10},
    {MIDI_SETUP_GM_A, ControlKind::ListBox, "", 182, 26, 78, 96},
    {0, ControlKind::Text, "Port B", 264, 15, 60, 10},
    {MIDI_SETUP_GM_B, ControlKind::ListBox, "", 264, 26, 78, 96},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 114, 136, 50, 14},
    {DIALOG_CANCEL, ControlKind::PushButton, "CANCEL", 188, 136, 50, 14},
};

// Overall Settings: what the song keeps of the input filter, the click, MIDI thru, the mouse and
// the controller remapping, and the channels song-mode transpose leaves alone.
constexpr DialogControl overallSettingsControls[] = {
    {0, ControlKind::GroupBox, "Input Filter", 6, 4, 124, 122},
    {620, ControlKind::CheckBox, "Notes", 12, 16, 100, 10},
    {621, ControlKind::CheckBox, "Poly Press", 12, 28, 100, 10},
    {622, ControlKind::CheckBox, "Channel Press", 12, 40, 100, 10},
    {623, ControlKind::CheckBox, "Program", 12, 52, 100, 10},
    {624, ControlKind::CheckBox, "Pitch Wheel", 12, 64, 100, 10},
    {625, ControlKind::CheckBox, "Sys Ex", 12, 76, 100, 10},
    {630, ControlKind::ValueFrame, "", 12, 92, 112, 12},
    {631, ControlKind::ValueFrame, "", 12, 108, 112, 12},
    {0, ControlKind::GroupBox, "Disable Song Mode Transpose", 136, 4, 172, 122},
    {0, ControlKind::Text, "Port A", 142, 15, 60, 10},
    {698, ControlKind::ListBox, "", 142, 26, 78, 96},
    {0, ControlKind::Text, "Port B", 224, 15, 60, 10},
    {699, ControlKind::ListBox, "", 224, 26, 78, 96},
    {0, ControlKind::GroupBox, "MIDI Click", 314, 4, 130, 70},
    {0, ControlKind::Text, "Port", 320, 17, 50, 10},
    {670, ControlKind::ValueFrame, "", 372, 15, 66, 12},
    {0, ControlKind::Text, "Channel", 320, 31, 50, 10},
    {671, ControlKind::ValueFrame, "", 372, 29, 66, 12},
    {0, ControlKind::Text, "Note", 320, 45, 50, 10},
    {672, ControlKind::ValueFrame, "", 372, 43, 66, 12},
    {0, ControlKind::Text, "Velocity", 320, 59, 50, 10},
    {673, ControlKind::ValueFrame, "", 372, 57, 66, 12},
    {0, ControlKind::GroupBox, "MIDI Thru", 314, 78, 130, 26},
    {0, ControlKind::Text, "Off Channel", 320, 90, 50, 10},
    {680, ControlKind::ValueFrame, "", 372, 88, 66, 12},
    {0, ControlKind::GroupBox, "Mouse", 6, 130, 124, 40},
    {690, ControlKind::RadioButton, "Left button increases", 12, 142, 112, 10},
    {691, ControlKind::RadioButton, "Right button increases", 12, 155, 112, 10},
    {0, ControlKind::GroupBox, "Remap controllers", 136, 130, 308, 40},
    {694, ControlKind::CheckBox, "Remap on", 142, 142, 80, 10},
    {695, ControlKind::ValueFrame, "", 142, 154, 112, 12},
    {0, ControlKind::CentredText, "to", 256, 156, 16, 10},
    {696, ControlKind::ValueFrame, "", 274, 154, 112, 12},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 160, 178, 50, 14},
    {DIALOG_CANCEL, ControlKind::PushButton, "CANCEL", 240, 178, 50, 14},
};

// Quantize Settings: the method, the strength and the swing of every quantize run to come.
constexpr DialogControl quantizeSettingsControls[] = {
    {304, ControlKind::GroupBox, "Quantize method", 6, 4, 128, 40},
    {512, ControlKind::RadioButton, "Tight Quantize", 12, 16, 110, 10},
    {513, ControlKind::RadioButton, "Smart Quantize", 12, 29, 110, 10},
    {0, ControlKind::Text, "Quantize Strength", 6, 54, 78, 10},
    {510, ControlKind::ValueFrame, "", 86, 52, 36, 12},
    {0, ControlKind::Text, "%", 126, 54, 12, 10},
    {0, ControlKind::Text, "Swing Factor", 6, 70, 78, 10},
    {511, ControlKind::ValueFrame, "", 86, 68, 36, 12},
    {0, ControlKind::Text, "%", 126, 70, 12, 10},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 48, 88, 50, 14},
};

// Process Tempo Track: all tempo events scaled, or a ramp between the part locators.
constexpr DialogControl processTempoControls[] = {
    {0, ControlKind::Text, "Change all Tempo events", 6, 10, 100, 10},
    {77, ControlKind::ValueFrame, "", 108, 8, 32, 12},
    {0, ControlKind::Text, "%", 144, 10, 12, 10},
    {25, ControlKind::PushButton, "OK", 170, 7, 40, 14},
    {0, ControlKind::GroupBox, "", 4, 26, 212, 42},
    {0, ControlKind::Text, "Start Tempo", 10, 36, 50, 10},
    {80, ControlKind::ValueFrame, "", 62, 34, 28, 12},
    {81, ControlKind::ValueFrame, "", 96, 34, 66, 12},
    {0, ControlKind::Text, "End Tempo", 10, 52, 50, 10},
    {83, ControlKind::ValueFrame, "", 62, 50, 28, 12},
    {84, ControlKind::ValueFrame, "", 96, 50, 66, 12},
    {78, ControlKind::PushButton, "OK", 170, 41, 40, 14},
    {DIALOG_CANCEL, ControlKind::DefaultPushButton, "CANCEL", 85, 74, 50, 14},
};

// Internal Recording: the output of one port recorded into the current track.
constexpr DialogControl internalRecordingControls[] = {
    {50, ControlKind::CheckBox, "Enable Internal Recording", 10, 6, 150, 10},
    {0, ControlKind::GroupBox, "Operation", 6, 20, 164, 40},
    {461, ControlKind::RadioButton, "Channel A1 - A16 to current track", 12, 32, 152, 10},
    {462, ControlKind::RadioButton, "Channel B1 - B16 to current track", 12, 45, 152, 10},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 28, 66, 50, 14},
    {DIALOG_CANCEL, ControlKind::PushButton, "CANCEL", 98, 66, 50, 14},
};

// Note Pad: a free text kept with the song.
constexpr DialogControl notePadControls[] = {
    {NOTE_PAD_TEXT_ITEM, ControlKind::MultiLineEdit, "", 6, 6, 200, 84},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 46, 96, 50, 14},
    {DIALOG_CANCEL, ControlKind::PushButton, "CANCEL", 116, 96, 50, 14},
};

// A text event or a system exclusive message, typed on one line.
constexpr DialogControl sysEditControls[] = {
    {SYSEDIT_TITLE_ITEM, ControlKind::Text, "", 6, 4, 248, 10},
    {SYSEDIT_EDIT_ITEM, ControlKind::Edit, "", 6, 16, 248, 12},
    {DIALOG_OK, ControlKind::DefaultPushButton, "OK", 74, 34, 50, 14},
    {DIALOG_CANCEL, ControlKind::PushButton, "Cancel", 136, 34, 50, 14},
};

// The span in each row takes its length from the control array, so adding a control needs no count
// to be updated. The client size does not follow by itself: in "DIALOG_MIDI_SETUP" the right group
// box ends at 176 + 172 = 348 and the buttons at 136 + 14 = 150, which leaves a margin of 6 inside
// 354 x 156. A control placed further out needs a larger size here. Ids have a meaning only within
// their own dialog: 695 is used both by the mixer controller and by Overall Settings, and 18 by
// the name box and the note pad.
constexpr DialogTemplate templates[] = {
    {"ABOUTBOX", "About Velmora", 160, 90, 10, aboutControls},
    {"EditTextBox", "", 104, 20, 10, editTextControls},
    {"DEFINE_MIXER_CTRL", "Define Mixer Control", 150, 54, 10, defineMixerControls},
    {"DIALOG_MIDI_SETUP", "MIDI / Memory Setup", 354, 156, 10, midiSetupControls},
    {"DIALOG_OVERALL_SETTINGS", "Overall Settings", 450, 198, 10, overallSettingsControls},
    {"DIALOG_QUANT_SET", "Quantize Settings", 146, 108, 10, quantizeSettingsControls},
    {"DIALOG_PROCESS_TEMPO_TRK", "Process Tempo Track", 220, 94, 10, processTempoControls},
    {"DIALOG_INTERNAL_REC", "Internal Recording", 176, 86, 10, internalRecordingControls},
    {"NOTE_PAD_BOX", "Note Pad", 212, 116, 10, notePadControls},
    {"SYSEDITBOX", "Velmora", 260, 54, 10, sysEditControls},
};

}  // namespace

// The three lookups run in a fixed order and the first hit wins, so a name present in this table
// hides an equal name in the function or track dialogs. A new dialog therefore needs a name that
// none of the three uses. A template found in this table is constant data that lives as long as
// the program: the caller may keep the pointer but must not free it.
const DialogTemplate* findDialogTemplate(std::string_view name) {
  // The loop variable has to be a reference, because its address is returned; with a copy the
  // pointer would dangle as soon as the function ended. The comparison goes through string_view,
  // so it compares characters and not pointers, over the full length and with upper and lower case
  // distinct: "ABOUTBOX" is found, "AboutBox" is not, although other names in the table, such as
  // "EditTextBox", are in mixed case.
  for (const DialogTemplate& t : templates)
    if (name == t.name) return &t;
  // Reached only when no row above matched. The pointer is tested before it is returned, because a
  // null here means that the track dialogs still have to be searched.
  if (const DialogTemplate* t = findFunctionDialogTemplate(name)) return t;
  // The last lookup's answer is passed on untested, so its null becomes the null that tells the
  // caller the name is unknown. A caller has to check for it before reading the caption or the
  // controls.
  return findTrackDialogTemplate(name);
}
