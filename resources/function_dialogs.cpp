/*
 * Holds the constant layouts of four dialogs and hands one out by name. A control line gives an
 * id, a kind, a text and then left, top, width and height; a template line ties such a table to a
 * name, a title and the size of the dialog. Controls that the program reads or fills carry an id
 * from the header, while plain captions and frames share id 0 and so cannot be told apart by id.
 * The tables are constants, so values shown in the frames have to come from the code that opens
 * the dialog.
 */
#include "resources/function_dialogs.h"

namespace {

using K = ControlKind;

// Id 48 is COPY_MODE here but SEGMENT_TARGET in the segment dialog and DELETE_PART_USE in the
// delete dialog. An id has a meaning only together with its template, so it must be unique within
// one table, not across them.
constexpr DialogControl copyTrackControls[] = {
    {0, K::GroupBox, "Source", 6, 4, 86, 46},
    {0, K::Text, "Pattern", 12, 17, 36, 10},
    {COPY_SRC_PATTERN, K::ValueFrame, "", 56, 15, 28, 12},
    {0, K::Text, "Track", 12, 33, 36, 10},
    {COPY_SRC_TRACK, K::ValueFrame, "", 56, 31, 28, 12},
    {0, K::GroupBox, "Destination", 98, 4, 86, 46},
    {0, K::Text, "Pattern", 104, 17, 36, 10},
    {COPY_DST_PATTERN, K::ValueFrame, "", 148, 15, 28, 12},
    {0, K::Text, "Track", 104, 33, 36, 10},
    {COPY_DST_TRACK, K::ValueFrame, "", 148, 31, 28, 12},
    {0, K::GroupBox, "Locators", 6, 54, 178, 30},
    {0, K::Text, "Left", 12, 68, 18, 10},
    {COPY_PART_LEFT, K::ValueFrame, "", 30, 66, 62, 12},
    {0, K::Text, "Right", 98, 68, 22, 10},
    {COPY_PART_RIGHT, K::ValueFrame, "", 120, 66, 62, 12},
    {COPY_MODE, K::ComboBox, "", 6, 92, 84, 14},
    {DIALOG_OK, K::DefaultPushButton, "OK", 98, 92, 40, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 144, 92, 40, 14},
};

// Uses its own ids 300 and 301, not the COPY_SRC and COPY_DST ids of the two track dialogs, so
// code written for those does not find its fields here.
constexpr DialogControl copyPatternControls[] = {
    {0, K::Text, "Source", 8, 11, 44, 10},
    {COPY_PAT_SOURCE, K::ValueFrame, "", 56, 9, 28, 12},
    {0, K::Text, "Destination", 8, 29, 44, 10},
    {COPY_PAT_DESTINATION, K::ValueFrame, "", 56, 27, 28, 12},
    {DIALOG_OK, K::DefaultPushButton, "OK", 96, 8, 46, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 96, 26, 46, 14},
};

// Shares the pattern, track and locator ids with copyTrackControls, so the same code can address
// those fields in both. The extra "At" row is 16 high, which moves the Locators group from top 54
// to 70. COPY_MODE must not be added here, as its number is taken by SEGMENT_TARGET.
constexpr DialogControl copySegmentControls[] = {
    {0, K::GroupBox, "Source", 6, 4, 70, 62},
    {0, K::Text, "Pattern", 12, 17, 30, 10},
    {COPY_SRC_PATTERN, K::ValueFrame, "", 44, 15, 28, 12},
    {0, K::Text, "Track", 12, 33, 30, 10},
    {COPY_SRC_TRACK, K::ValueFrame, "", 44, 31, 28, 12},
    {0, K::GroupBox, "Destination", 82, 4, 102, 62},
    {0, K::Text, "Pattern", 88, 17, 30, 10},
    {COPY_DST_PATTERN, K::ValueFrame, "", 150, 15, 28, 12},
    {0, K::Text, "Track", 88, 33, 30, 10},
    {COPY_DST_TRACK, K::ValueFrame, "", 150, 31, 28, 12},
    {0, K::Text, "At", 88, 49, 12, 10},
    {SEGMENT_TARGET, K::ValueFrame, "", 104, 47, 74, 12},
    {0, K::GroupBox, "Locators", 6, 70, 178, 30},
    {0, K::Text, "Left", 12, 84, 18, 10},
    {COPY_PART_LEFT, K::ValueFrame, "", 30, 82, 62, 12},
    {0, K::Text, "Right", 98, 84, 22, 10},
    {COPY_PART_RIGHT, K::ValueFrame, "", 120, 82, 62, 12},
    {0, K::Text, "Copies", 6, 110, 28, 10},
    {SEGMENT_COPIES, K::ValueFrame, "", 36, 108, 24, 12},
    {SEGMENT_REPLACE, K::CheckBox, "Replace", 68, 108, 44, 12},
    {DIALOG_OK, K::DefaultPushButton, "OK", 98, 124, 40, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 144, 124, 40, 14},
};

// The Note Length and Result groups both start at left 6, top 86 and overlap, so they are
// alternatives and must not be visible together. This is why their frames have ids, unlike the
// other group boxes. The captions of the result groups count up from RESULT_LABEL_FIRST, 2540 to
// 2545, so one loop over the id range reaches them; a new caption has to stay at or below
// RESULT_LABEL_LAST.
constexpr DialogControl deleteControls[] = {
    {0, K::Text, "Events", 6, 7, 30, 10},
    {DELETE_KIND, K::ComboBox, "", 38, 4, 92, 14},
    {0, K::GroupBox, "Between", 6, 22, 124, 58},
    {0, K::Text, "Chan", 12, 36, 24, 10},
    {DELETE_CHANNEL_LOW, K::ValueFrame, "", 40, 34, 38, 12},
    {DELETE_CHANNEL_HIGH, K::ValueFrame, "", 84, 34, 38, 12},
    {0, K::Text, "-1-", 12, 52, 24, 10},
    {DELETE_DATA1_LOW, K::ValueFrame, "", 40, 50, 38, 12},
    {DELETE_DATA1_HIGH, K::ValueFrame, "", 84, 50, 38, 12},
    {0, K::Text, "-2-", 12, 68, 24, 10},
    {DELETE_DATA2_LOW, K::ValueFrame, "", 40, 66, 38, 12},
    {DELETE_DATA2_HIGH, K::ValueFrame, "", 84, 66, 38, 12},
    {0, K::GroupBox, "Locators", 136, 4, 108, 46},
    {0, K::Text, "Left", 142, 19, 20, 10},
    {DELETE_PART_LEFT, K::ValueFrame, "", 166, 17, 74, 12},
    {0, K::Text, "Right", 142, 35, 22, 10},
    {DELETE_PART_RIGHT, K::ValueFrame, "", 166, 33, 74, 12},
    {DELETE_PART_USE, K::ComboBox, "", 136, 56, 108, 14},
    {LENGTH_GROUP, K::GroupBox, "Note Length", 6, 86, 124, 32},
    {LENGTH_TEST, K::ComboBox, "", 12, 99, 62, 14},
    {LENGTH_LIMIT, K::ValueFrame, "", 78, 100, 48, 12},
    {RESULT_GROUP, K::GroupBox, "Result", 6, 86, 238, 40},
    {RESULT_LABEL_FIRST, K::Text, "Events", 12, 97, 40, 10},
    {RESULT_KIND, K::ComboBox, "", 12, 107, 92, 14},
    {RESULT_LABEL_FIRST + 1, K::Text, "Chan", 110, 97, 30, 10},
    {RESULT_CHANNEL, K::ValueFrame, "", 110, 108, 38, 12},
    {RESULT_LABEL_FIRST + 2, K::Text, "-1-", 154, 97, 30, 10},
    {RESULT_DATA1, K::ValueFrame, "", 154, 108, 40, 12},
    {RESULT_LABEL_FIRST + 3, K::Text, "-2-", 200, 97, 30, 10},
    {RESULT_DATA2, K::ValueFrame, "", 200, 108, 40, 12},
    {PROCESS_GROUP, K::GroupBox, "Process result", 6, 130, 238, 30},
    {RESULT_LABEL_FIRST + 4, K::Text, "-1-", 12, 144, 16, 10},
    {PROCESS_OP1, K::ValueFrame, "", 30, 142, 16, 12},
    {PROCESS_VALUE1, K::ValueFrame, "", 50, 142, 36, 12},
    {RESULT_LABEL_FIRST + 5, K::Text, "-2-", 124, 144, 16, 10},
    {PROCESS_OP2, K::ValueFrame, "", 142, 142, 16, 12},
    {PROCESS_VALUE2, K::ValueFrame, "", 162, 142, 36, 12},
    {DELETE_DO_IT, K::PushButton, "DO IT", 6, 168, 50, 14},
    {DIALOG_OK, K::DefaultPushButton, "OK", 136, 168, 50, 14},
    {DIALOG_CANCEL, K::PushButton, "CANCEL", 194, 168, 50, 14},
};

// Sizes must enclose the controls: in Copy Track the CANCEL button ends at 144 + 40 = 184 and 92 +
// 14 = 106, within 190 by 112.
constexpr DialogTemplate templates[] = {
    {"DIALOG_COPY_TRK", "Copy Track / Part Copy / Extract", 190, 112, 10, copyTrackControls},
    {"DIALOG_COPY_PAT", "Copy Pattern", 150, 46, 10, copyPatternControls},
    {"DIALOG_COPY_SEGMENT", "Copy Track Segment", 190, 144, 10, copySegmentControls},
    {"DIALOG_DELETE", "Delete Events", 250, 188, 10, deleteControls},
};

}  // namespace

// Compares the whole name, with case. The result points into the constant table, so it stays valid
// for the whole run and is not to be freed.
const DialogTemplate* findFunctionDialogTemplate(std::string_view name) {
  for (const DialogTemplate& t : templates)
    if (name == t.name) return &t;
  return nullptr;
}
