#include "shell/track_commands.h"

#include "model/engine_state.h"
#include "processing/mixdown.h"
#include "processing/modify_track.h"
#include "processing/track_check.h"
#include "processing/twelve_tone.h"

namespace {

constexpr int CMD_REVERSE_PITCHES = 2110;
constexpr int CMD_CHECK_TRACK = 3102;
constexpr int CMD_CHECK_NOTE_OVERLAP = 3103;
constexpr int CMD_FREEZE_TRACK_PARAMETERS = 3106;
constexpr int CMD_MIXDOWN = 3109;

void reverseCommand(CommandTarget&, int) { reversePitchesCommand(); }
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

constexpr CommandHandlerEntry TRACK_COMMANDS[] = {
    {CMD_REVERSE_PITCHES, CMD_REVERSE_PITCHES, reverseCommand},
    {CMD_CHECK_TRACK, CMD_CHECK_TRACK, checkTrackCommand},
    {CMD_CHECK_NOTE_OVERLAP, CMD_CHECK_NOTE_OVERLAP, checkOverlapCommand},
    {CMD_FREEZE_TRACK_PARAMETERS, CMD_FREEZE_TRACK_PARAMETERS, freezeCommand},
    {CMD_MIXDOWN, CMD_MIXDOWN, mixdownCommand},
};

}  // namespace

std::span<const CommandHandlerEntry> trackCommands() { return TRACK_COMMANDS; }
