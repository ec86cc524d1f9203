/*
 * Routes both track editor commands to one handler, which passes the id on so that openTrackEditor
 * can tell them apart.
 */
#include "shell/track_editor_commands.h"

#include "editors/editor_view.h"

namespace {

void trackEditor(CommandTarget&, int command) { openTrackEditor(command); }

constexpr CommandHandlerEntry ENTRIES[] = {
    {CMD_TEMPO_TRACK_EDITOR, CMD_SIGNATURE_TRACK_EDITOR, trackEditor},
};

}  // namespace

std::span<const CommandHandlerEntry> trackEditorCommands() { return ENTRIES; }
