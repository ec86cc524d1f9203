// The Insert / Delete Measures dialog (DIALOG_DELETE_MEASURES): all MIDI tracks of the pattern
// or the current one, the tempo and signature tracks, and the range between the part locators.
// In the tempo and signature editors it works on those tracks only.
#pragma once

class WindowHost;

// Commands "&Insert Measures..." (deleting false) and "&Delete Measures..." (true): refused
// while recording, otherwise the dialog for the current pattern.
void showMeasuresDialog(WindowHost& host, bool deleting);
