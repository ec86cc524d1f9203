/*
 * Thin adapters that give the copy and event-filter dialogs the handler signature of the command
 * table, turning the command number into a dialog's mode where one handler serves several
 * commands.
 */
#include "shell/function_dialog_commands.h"

#include "dialogs/copy_pattern_dialog.h"
#include "dialogs/copy_segment_dialog.h"
#include "dialogs/copy_track_dialog.h"
#include "dialogs/delete_events_dialog.h"

namespace {

void copyTrack(CommandTarget&, int) { copyTrackCommand(); }
void copyPattern(CommandTarget&, int) { copyPatternCommand(); }
void filterEvents(CommandTarget&, int command) {
  filterEventsCommand(static_cast<DeleteMode>(command - 2105));  // 2105 delete, 2106 keep, 2107 transform
}
void copySegment(CommandTarget&, int command) {
  // The table sends only 2111 and 2112 here, so any number but 2111 means Pattern.
  copySegmentCommand(command == 2111 ? SegmentMode::Track : SegmentMode::Pattern);
}

constexpr CommandHandlerEntry FUNCTION_DIALOG_COMMANDS[] = {
    {2102, 2102, copyTrack},
    {2103, 2103, copyPattern},
    {2105, 2107, filterEvents},
    {2111, 2112, copySegment},
};

}  // namespace

std::span<const CommandHandlerEntry> functionDialogCommands() { return FUNCTION_DIALOG_COMMANDS; }
