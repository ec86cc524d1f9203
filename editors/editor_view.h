// The editor view in the main window: the upper area's seam (views/upper_area.h) filled from the
// editor frame and its modes, the editor's push buttons, and the hooks through which the track
// operations of the processing layer reach the editor while it is shown.
#pragma once

class WindowHost;

// Installs the seam, the frame's shell hooks and the processing hooks (at window creation).
void installEditorView();

// The tempo and signature track editors (commands 3203 and 3204): the list mode on those
// tracks, after closing a track editor or the mixer that is open. False for another command.
inline constexpr int CMD_TEMPO_TRACK_EDITOR = 3203;
inline constexpr int CMD_SIGNATURE_TRACK_EDITOR = 3204;
bool openTrackEditor(int command);

// "Process..." of the tempo track editor runs this (the Process Tempo Track dialog, which lives
// with the other dialogs): it calls `beforeChange` before it changes the tempo events and returns
// whether it did. Until it is set, the button is not shown.
using ProcessTempoTrackFunction = bool (*)(WindowHost& host, void (*beforeChange)());
void setProcessTempoTrack(ProcessTempoTrackFunction run);

// Where the editor's push button `command` (5250..5268) lies for the current units; false for
// another command.
struct EditorButtonPlace {
  int left, top, width, height;
  const char* caption;
};
bool editorButtonPlace(int command, EditorButtonPlace& out);
