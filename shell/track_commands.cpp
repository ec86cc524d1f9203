/*
 * Connects the menu command ids of the track functions to the code that carries them out.
 * TRACK_COMMANDS pairs a first and a last id with a handler, and trackCommands() hands that table
 * out. Handlers that need a dialog pass on the target's host, the others call the processing
 * function directly, and the two checks first look up the current pattern and track.
 */
#include "shell/track_commands.h"

#include "dialogs/measures_dialog.h"
#include "dialogs/mirror_track_dialog.h"
#include "dialogs/modify_track_dialog.h"
#include "dialogs/note_length_dialog.h"
#include "dialogs/push_track_dialog.h"
#include "model/engine_state.h"
#include "processing/mixdown.h"
#include "processing/modify_track.h"
#include "processing/remix.h"
#include "processing/track_check.h"
#include "processing/twelve_tone.h"

namespace {

constexpr int CMD_MODIFY_TRACK = 2101;
constexpr int CMD_PUSH_TRACK = 2104;
constexpr int CMD_MIRROR_PITCHES = 2109;
constexpr int CMD_REVERSE_PITCHES = 2110;
constexpr int CMD_CHECK_TRACK = 3102;
constexpr int CMD_CHECK_NOTE_OVERLAP = 3103;
constexpr int CMD_CHANGE_NOTE_LENGTH = 3104;
constexpr int CMD_FREEZE_TRACK_PARAMETERS = 3106;
constexpr int CMD_INSERT_MEASURES = 3107;
constexpr int CMD_DELETE_MEASURES = 3108;
constexpr int CMD_MIXDOWN = 3109;
constexpr int CMD_REMIX_BY_NOTE = 3110;
constexpr int CMD_REMIX_BY_CHANNEL = 3111;

void modifyTrackCommand(CommandTarget& target, int) { showModifyTrackDialog(target.host()); }
void pushTrackCommand(CommandTarget& target, int) { showPushTrackDialog(target.host()); }
void mirrorPitchesCommand(CommandTarget& target, int) { showMirrorTrackDialog(target.host()); }
void noteLengthCommand(CommandTarget& target, int) { showNoteLengthDialog(target.host()); }
// Serves both measure commands: 3108 passes true and opens the dialog for deleting, 3107 passes
// false and opens it for inserting.
void measuresCommand(CommandTarget& target, int command) {
  showMeasuresDialog(target.host(), command == CMD_DELETE_MEASURES);
}
void reverseCommand(CommandTarget&, int) { reversePitchesCommand(); }
// Passes 1 as the last argument, where the check that follows a transform passes 0 to go without
// an undo copy.
void checkTrackCommand(CommandTarget&, int) {
  const EngineState& s = engineState();
  checkTrack(s.currentPattern, s.currentTrack, 1);
}
void checkOverlapCommand(CommandTarget&, int) {
  const EngineState& s = engineState();
  checkNoteOverlap(s.currentPattern, s.currentTrack);
}
void freezeCommand(CommandTarget&, int) { freezeTrackParamsCommand(); }
void mixdownCommand(CommandTarget&, int) { mixdownPattern(); }
void remixNoteCommand(CommandTarget&, int) { remixByNote(); }
void remixChannelCommand(CommandTarget&, int) { remixByChannel(); }

// Only the measures entry spans two ids, so its handler is the one that reads the command
// argument.
constexpr CommandHandlerEntry TRACK_COMMANDS[] = {
    {CMD_MODIFY_TRACK, CMD_MODIFY_TRACK, modifyTrackCommand},
    {CMD_PUSH_TRACK, CMD_PUSH_TRACK, pushTrackCommand},
    {CMD_MIRROR_PITCHES, CMD_MIRROR_PITCHES, mirrorPitchesCommand},
    {CMD_REVERSE_PITCHES, CMD_REVERSE_PITCHES, reverseCommand},
    {CMD_CHECK_TRACK, CMD_CHECK_TRACK, checkTrackCommand},
    {CMD_CHECK_NOTE_OVERLAP, CMD_CHECK_NOTE_OVERLAP, checkOverlapCommand},
    {CMD_CHANGE_NOTE_LENGTH, CMD_CHANGE_NOTE_LENGTH, noteLengthCommand},
    {CMD_FREEZE_TRACK_PARAMETERS, CMD_FREEZE_TRACK_PARAMETERS, freezeCommand},
    {CMD_INSERT_MEASURES, CMD_DELETE_MEASURES, measuresCommand},
    {CMD_MIXDOWN, CMD_MIXDOWN, mixdownCommand},
    {CMD_REMIX_BY_NOTE, CMD_REMIX_BY_NOTE, remixNoteCommand},
    {CMD_REMIX_BY_CHANNEL, CMD_REMIX_BY_CHANNEL, remixChannelCommand},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const CommandHandlerEntry> trackCommands() { return TRACK_COMMANDS; }
