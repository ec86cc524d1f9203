// The Modify Track dialog (DIALOG_MODIFY_TRK): channel, transposition, velocity, compression and
// quantize, each with its On/Off switch (all Off at every opening), on the whole track or the
// part between the part locators ("Part Modify"). OK modifies the current track.
#pragma once

class WindowHost;

// Command "&Modify Track...": the refusals, the position display settled, then the dialog.
void showModifyTrackDialog(WindowHost& host);
