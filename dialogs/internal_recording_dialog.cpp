/*
 * Runs the box behind the internal recording command and keeps its choices in the globals
 * internalRecEnabled and internalRecChoice. The command checks the engine state before it opens
 * anything. The dialog then reads the globals as it starts and writes them back on OK alone.
 */
#include "dialogs/internal_recording_dialog.h"

#include "model/engine_state.h"
#include "platform/windowing/message_box.h"
#include "processing/internal_recording.h"
#include "views/dialog_support.h"
#include "views/main_field_table.h"

void InternalRecordingDialog::onInit(DialogWindow& dialog) {
  dialog.checkItem(INTERNAL_REC_ENABLE_ITEM, internalRecEnabled != 0);
  // Any choice other than 1 counts as port B: a stored 0 checks B and becomes 2 on OK.
  dialog.checkItem(INTERNAL_REC_PORT_A_ITEM, internalRecChoice == 1);
  dialog.checkItem(INTERNAL_REC_PORT_B_ITEM, internalRecChoice != 1);
  centreDialog(dialog, host_);
  dialog.focusItem(DIALOG_OK);
}

void InternalRecordingDialog::onCommand(DialogWindow& dialog, int id) {
  if (id == DIALOG_OK) {
    // setInternalRecording is passed only the switch, so the port choice is stored before the
    // call.
    internalRecChoice = dialog.itemChecked(INTERNAL_REC_PORT_A_ITEM) ? 1 : 2;
    internalRecEnabled = dialog.itemChecked(INTERNAL_REC_ENABLE_ITEM) ? 1 : 0;
    setInternalRecording(internalRecEnabled != 0);
    dialog.end(DIALOG_OK);
  } else if (id == DIALOG_CANCEL) {
    dialog.end(DIALOG_CANCEL);
  }
}

void internalRecordingCommand(WindowHost& host) {
  const EngineState& s = engineState();
  const char* refusal = nullptr;
  // The first hit wins. For cycle only the low byte counts: 0x100 would not refuse.
  if (sharedLoad(&s.recording) != 0) refusal = "Can't do this while recording!";
  else if ((sharedLoad(&s.cycle) & 0xFF) != 0) refusal = "Can't do this in Cycle mode!";
  else if (sharedLoad(&s.punch) != 0) refusal = "Can't do this while\nPunch is actived!";
  if (refusal != nullptr) {
    messageBox(refusal, BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  const auto dialogTemplate = patchDialogFont("DIALOG_INTERNAL_REC");
  if (!dialogTemplate) return;
  InternalRecordingDialog dialog(host);
  host.runDialog(*dialogTemplate, dialog);
  if (mainTree() != nullptr) {
    const Rect thru = mainFieldRect(FIELD_MIDI_THRU);
    host.invalidate(&thru, false);
  }
}
