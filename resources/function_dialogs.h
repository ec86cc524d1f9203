// The templates of the dialogs of the copy and filter functions (DIALOG_COPY_TRK,
// DIALOG_COPY_PAT, DIALOG_COPY_SEGMENT, DIALOG_DELETE) and their control ids.
#pragma once

#include <cstdint>
#include <string_view>

#include "resources/dialog_templates.h"

// DIALOG_COPY_TRK and DIALOG_COPY_SEGMENT.
constexpr std::uint16_t COPY_SRC_PATTERN = 250;
constexpr std::uint16_t COPY_SRC_TRACK = 254;
constexpr std::uint16_t COPY_DST_PATTERN = 256;
constexpr std::uint16_t COPY_DST_TRACK = 257;
constexpr std::uint16_t COPY_PART_LEFT = 251;
constexpr std::uint16_t COPY_PART_RIGHT = 252;
constexpr std::uint16_t COPY_MODE = 48;  // Copy Track: the mode combo box
constexpr std::uint16_t SEGMENT_TARGET = 48;
constexpr std::uint16_t SEGMENT_COPIES = 50;
constexpr std::uint16_t SEGMENT_REPLACE = 54;
// DIALOG_COPY_PAT.
constexpr std::uint16_t COPY_PAT_SOURCE = 300;
constexpr std::uint16_t COPY_PAT_DESTINATION = 301;
// DIALOG_DELETE.
constexpr std::uint16_t DELETE_KIND = 2500;
constexpr std::uint16_t DELETE_CHANNEL_LOW = 2501;
constexpr std::uint16_t DELETE_CHANNEL_HIGH = 2502;
constexpr std::uint16_t DELETE_DATA1_LOW = 2503;
constexpr std::uint16_t DELETE_DATA1_HIGH = 2504;
constexpr std::uint16_t DELETE_DATA2_LOW = 2505;
constexpr std::uint16_t DELETE_DATA2_HIGH = 2506;
constexpr std::uint16_t DELETE_PART_LEFT = 2507;
constexpr std::uint16_t DELETE_PART_RIGHT = 2508;
constexpr std::uint16_t DELETE_PART_USE = 48;
constexpr std::uint16_t DELETE_DO_IT = 2510;
constexpr std::uint16_t LENGTH_GROUP = 2529;
constexpr std::uint16_t LENGTH_TEST = 2531;
constexpr std::uint16_t LENGTH_LIMIT = 2530;
constexpr std::uint16_t RESULT_GROUP = 2519;
constexpr std::uint16_t RESULT_KIND = 2520;
constexpr std::uint16_t RESULT_CHANNEL = 2521;
constexpr std::uint16_t RESULT_DATA1 = 2522;
constexpr std::uint16_t RESULT_DATA2 = 2523;
constexpr std::uint16_t PROCESS_GROUP = 2524;
constexpr std::uint16_t PROCESS_OP1 = 2525;
constexpr std::uint16_t PROCESS_VALUE1 = 2526;
constexpr std::uint16_t PROCESS_OP2 = 2527;
constexpr std::uint16_t PROCESS_VALUE2 = 2528;
// Labels of the Result and Process result groups (shown and hidden with them).
constexpr std::uint16_t RESULT_LABEL_FIRST = 2540;
constexpr std::uint16_t RESULT_LABEL_LAST = 2547;

// One of the four templates, or null.
const DialogTemplate* findFunctionDialogTemplate(std::string_view name);
