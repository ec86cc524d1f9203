// "Internal Recording" (DIALOG_INTERNAL_REC): the check box that switches internal recording on
// and the port whose output is recorded into the current track. OK applies both
// (setInternalRecording); CANCEL changes nothing.
#pragma once

#include "views/window_host.h"

inline constexpr int INTERNAL_REC_ENABLE_ITEM = 50;
inline constexpr int INTERNAL_REC_PORT_A_ITEM = 461;
inline constexpr int INTERNAL_REC_PORT_B_ITEM = 462;

class InternalRecordingDialog : public DialogProcedure {
 public:
  explicit InternalRecordingDialog(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;

 private:
  WindowHost& host_;
};

// The command "&Internal Recording...": refused while recording, in cycle mode and with punch on
// (in that order, each with its message); otherwise the dialog, and then the main window's MIDI
// thru field is drawn again, since MIDI thru may have changed.
void internalRecordingCommand(WindowHost& host);
