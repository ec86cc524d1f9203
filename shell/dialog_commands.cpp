/*
 * Connects menu commands to the dialogs they open. Each handler ignores the command number,
 * because its table entry covers a single command, and passes on the target's window host.
 * Internal recording also refreshes the preference marks.
 */
#include "shell/dialog_commands.h"

#include "dialogs/internal_recording_dialog.h"
#include "dialogs/midi_setup.h"
#include "dialogs/note_pad.h"
#include "dialogs/overall_settings.h"
#include "dialogs/quantize_settings.h"

namespace {

void midiSetupCommand(CommandTarget& target, int) { runMidiSetup(target.host()); }
void overallSettingsCommand(CommandTarget& target, int) { runOverallSettings(target.host()); }
void quantizeSettingsCommand(CommandTarget& target, int) { runQuantizeSettings(target.host()); }
void internalRecordingMenuCommand(CommandTarget& target, int) {
  internalRecordingCommand(target.host());
  // The metronome and "&Reset On Stop" change with internal recording: their check marks follow.
  checkPreferenceMarks(target.host());
}
void notePadCommand(CommandTarget& target, int) { runNotePad(target.host()); }

// With `built` left out it is null, which counts as always able to run.
constexpr CommandHandlerEntry DIALOG_COMMANDS[] = {
    {3101, 3101, midiSetupCommand},
    {3201, 3201, overallSettingsCommand},
    {3202, 3202, quantizeSettingsCommand},
    {3205, 3205, internalRecordingMenuCommand},
    {3207, 3207, notePadCommand},
};

}  // namespace

// The registry keeps the span without copying, so the table must have static lifetime.
std::span<const CommandHandlerEntry> dialogCommands() { return DIALOG_COMMANDS; }
