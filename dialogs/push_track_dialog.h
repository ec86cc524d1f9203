// The Push Track dialog (DIALOG_PUSH_TRACK): forward or backward, and by how much. OK pushes the
// current track (with its undo copy).
#pragma once

class WindowHost;

// Command "&Push Track...": the refusals, then the dialog.
void showPushTrackDialog(WindowHost& host);
