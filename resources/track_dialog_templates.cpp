/*
 * Holds the constant layouts of five dialogs for changing tracks and measures and looks one up by
 * its name. Control lines give id, kind, text, left, top, width and height, and the template table
 * at the end adds a title and the dialog size. Ids are grouped in one scope for each dialog, so
 * names such as LEFT and VALUE can recur without clashing. The layouts carry no current values or
 * selections; the code that opens a dialog has to supply them through the ids.
 */
#include "resources/track_dialog_templates.h"

namespace {

using K = ControlKind;

// Each of the five parameters has two frames in a row, the value and next to it the one with the
// matching _ON id. Rows are 16 apart, so a sixth would start at 88 and run into the buttons at 98,
// which would have to move down along with the dialog's height.
constexpr DialogControl modifyControls[] = {
    {0, K::Text, "MIDI Channel", 8, 10, 60, 10},
    {modify_ids::CHANNEL, K::ValueFrame, "", 72, 8, 24, 12},
    {modify_ids::CHANNEL_ON, K::ValueFrame, "", 100, 8, 22, 12},
    {0, K::Text, "Transpose", 8, 26, 60, 10},
    {modify_ids::TRANSPOSE, K::ValueFrame, "", 72, 24, 24, 12},
    {modify_ids::TRANSPOSE_ON, K::ValueFrame, "", 100, 24, 22, 12},
    {0, K::Text, "Velocity", 8, 42, 60, 10},
    {modify_ids::VELOCITY, K::ValueFrame, "", 72, 40, 24, 12},
    {modify_ids::VELOCITY_ON, K::ValueFrame, "", 100, 40, 22, 12},
    {0, K::Text, "Compress", 8, 58, 60, 10},
    {modify_ids::COMPRESS, K::ValueFrame, "", 72, 56, 24, 12},
    {modify_ids::COMPRESS_ON, K::ValueFrame, "", 100, 56, 22, 12},
    {0, K::Text, "Quantize", 8, 74, 60, 10},
    {modify_ids::QUANTIZE, K::ValueFrame, "", 72, 72, 24, 12},
    {modify_ids::QUANTIZE_ON, K::ValueFrame, "", 100, 72, 22, 12},
    {0, K::GroupBox, "Locators", 132, 2, 92, 88},
    {0, K::Text, "Left", 140, 14, 40, 10},
    {modify_ids::LEFT, K::ValueFrame, "", 140, 24, 76, 12},
    {0, K::Text, "Right", 140, 40, 40, 10},
    {modify_ids::RIGHT, K::ValueFrame, "", 140, 50, 76, 12},
    {modify_ids::PART, K::ComboBox, "", 140, 70, 76, 14},
    {DIALOG_OK, K::DefaultPushButton, "OK", 40, 98, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 140, 98, 50, 14},
};

// The five radio buttons are alternatives that share the one Value frame. None is marked as chosen
// here, so a selection has to be set when the dialog opens.
constexpr DialogControl lengthControls[] = {
    {0, K::GroupBox, "Operation", 6, 2, 92, 92},
    {length_ids::MINIMUM, K::RadioButton, "Minimum Length", 12, 14, 82, 12},
    {length_ids::MAXIMUM, K::RadioButton, "Maximum Length", 12, 29, 82, 12},
    {length_ids::ADD, K::RadioButton, "Add Length", 12, 44, 82, 12},
    {length_ids::SUB, K::RadioButton, "Sub Length", 12, 59, 82, 12},
    {length_ids::FIXED, K::RadioButton, "Fixed Length", 12, 74, 82, 12},
    {0, K::GroupBox, "Value", 104, 2, 92, 28},
    {length_ids::VALUE, K::ValueFrame, "", 112, 13, 76, 12},
    {0, K::GroupBox, "Locators", 104, 34, 180, 60},
    {0, K::Text, "Left", 112, 46, 40, 10},
    {length_ids::LEFT, K::ValueFrame, "", 112, 56, 76, 12},
    {0, K::Text, "Right", 200, 46, 40, 10},
    {length_ids::RIGHT, K::ValueFrame, "", 200, 56, 76, 12},
    {length_ids::PART, K::ComboBox, "", 112, 74, 76, 14},
    {DIALOG_OK, K::DefaultPushButton, "OK", 60, 102, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 180, 102, 50, 14},
};

// The direction is chosen by the radio buttons, separately from the amount in the Value frame.
constexpr DialogControl pushControls[] = {
    {0, K::GroupBox, "Operation", 6, 2, 70, 46},
    {push_ids::FORWARD, K::RadioButton, "Forward", 12, 14, 60, 12},
    {push_ids::BACKWARD, K::RadioButton, "Backward", 12, 30, 60, 12},
    {0, K::GroupBox, "Value", 82, 2, 92, 46},
    {push_ids::VALUE, K::ValueFrame, "", 90, 20, 76, 12},
    {DIALOG_OK, K::DefaultPushButton, "OK", 24, 56, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 106, 56, 50, 14},
};

// The check box and the channel frame beside it belong together: the box names the exclusion and
// the frame holds the channel it refers to.
constexpr DialogControl mirrorControls[] = {
    {0, K::Text, "Mirror Note", 8, 10, 60, 10},
    {mirror_ids::NOTE, K::ValueFrame, "", 118, 8, 30, 12},
    {mirror_ids::EXCLUDE, K::CheckBox, "Exclude MIDI Channel", 8, 28, 106, 12},
    {mirror_ids::CHANNEL, K::ValueFrame, "", 118, 28, 30, 12},
    {DIALOG_OK, K::DefaultPushButton, "OK", 22, 52, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "Cancel", 88, 52, 50, 14},
};

// The radio buttons exclude each other, while the tempo and signature check boxes can be combined
// freely with either. They stand below the Operation frame, which ends at 48. Unlike the Modify
// Track and Change Note Length dialogs, this one has no PART combo box beside its locators.
constexpr DialogControl measuresControls[] = {
    {0, K::GroupBox, "Operation", 6, 2, 120, 46},
    {measures_ids::ALL_TRACKS, K::RadioButton, "All MIDI tracks in pattern", 12, 14, 110, 12},
    {measures_ids::CURRENT_TRACK, K::RadioButton, "Current MIDI track only", 12, 30, 110, 12},
    {measures_ids::TEMPO, K::CheckBox, "Tempo Track", 12, 54, 100, 12},
    {measures_ids::SIGNATURE, K::CheckBox, "Signature Track", 12, 70, 100, 12},
    {0, K::GroupBox, "Locators", 132, 2, 92, 80},
    {0, K::Text, "Left", 140, 14, 40, 10},
    {measures_ids::LEFT, K::ValueFrame, "", 140, 24, 76, 12},
    {0, K::Text, "Right", 140, 42, 40, 10},
    {measures_ids::RIGHT, K::ValueFrame, "", 140, 52, 76, 12},
    {DIALOG_OK, K::DefaultPushButton, "OK", 40, 90, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 140, 90, 50, 14},
};

// The size has to leave room for the lowest and rightmost controls: in Push Track the buttons end
// at 56 + 14 = 70 of 76, and the Value group at 82 + 92 = 174 of 180. A table that is not listed
// here cannot be found.
constexpr DialogTemplate templates[] = {
    {"DIALOG_MODIFY_TRK", "Modify Track", 230, 118, 10, modifyControls},
    {"DIALOG_CHANGE_NOTE_LEN", "Change Note Length", 290, 122, 10, lengthControls},
    {"DIALOG_PUSH_TRACK", "Push Track", 180, 76, 10, pushControls},
    {"DIALOG_MIRROR_TRACK", "Mirror Track", 160, 72, 10, mirrorControls},
    {"DIALOG_DELETE_MEASURES", "DELETE MEASURES", 230, 110, 10, measuresControls},
};

}  // namespace

// Knows just the dialogs of this table; other names, or a difference in case, give null, so the
// result must be tested before use. A found template is static and stays owned by the table.
const DialogTemplate* findTrackDialogTemplate(std::string_view name) {
  for (const DialogTemplate& t : templates)
    if (name == t.name) return &t;
  return nullptr;
}
