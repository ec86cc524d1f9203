// The templates of the track functions' dialogs: Modify Track, Change Note Length, Push Track,
// Mirror Track and Insert / Delete Measures, with the ids of their controls.
#pragma once

#include <cstdint>
#include <string_view>

#include "resources/dialog_templates.h"

// The template of that name among these, or null.
const DialogTemplate* findTrackDialogTemplate(std::string_view name);

// DIALOG_MODIFY_TRK: value and On/Off fields per row, the Locators group.
namespace modify_ids {
inline constexpr std::uint16_t CHANNEL_ON = 70, CHANNEL = 71, LEFT = 72, RIGHT = 73, TRANSPOSE = 75,
                               TRANSPOSE_ON = 76, VELOCITY = 77, VELOCITY_ON = 78, COMPRESS = 80,
                               COMPRESS_ON = 81, QUANTIZE = 83, QUANTIZE_ON = 84, PART = 48;
}
// DIALOG_CHANGE_NOTE_LEN.
namespace length_ids {
inline constexpr std::uint16_t RIGHT = 440, LEFT = 441, MINIMUM = 443, MAXIMUM = 444, ADD = 445, SUB = 446,
                               FIXED = 447, VALUE = 448, PART = 50;
}
// DIALOG_PUSH_TRACK.
namespace push_ids {
inline constexpr std::uint16_t FORWARD = 461, BACKWARD = 462, VALUE = 463;
}
// DIALOG_MIRROR_TRACK.
namespace mirror_ids {
inline constexpr std::uint16_t NOTE = 700, CHANNEL = 701, EXCLUDE = 702;
}
// DIALOG_DELETE_MEASURES.
namespace measures_ids {
inline constexpr std::uint16_t LEFT = 480, RIGHT = 481, ALL_TRACKS = 482, CURRENT_TRACK = 483, TEMPO = 484,
                               SIGNATURE = 485;
}
