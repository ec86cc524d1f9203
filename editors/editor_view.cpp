#include "editors/editor_view.h"

#include "editors/editor_frame.h"
#include "editors/event_list.h"
#include "editors/grid_editor.h"
#include "editors/step_input.h"
#include "model/engine_state.h"
#include "processing/filter_track.h"
#include "processing/quantize.h"
#include "processing/track_undo.h"
#include "resources/virtual_keys.h"
#include "views/layout_units.h"
#include "views/push_buttons.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/window_host.h"

namespace {

// The buttons in the frame's right part: left and width in quarter units, top in quarter units
// of unitH; the filters are H high, every other button 5H/4 + 1.
struct ButtonRow {
  int command;
  const char* caption;
  int left4, top4, width4;
};
constexpr ButtonRow BUTTONS[] = {
    {CMD_EDITOR_OK, "OK", 62 * 4, 20, 24},
    {CMD_EDITOR_UNLOCK, "Unlock", 69 * 4, 20, 24},
    {CMD_EDITOR_DELETE, "Delete", 62 * 4, 26, 24},
    {CMD_EDITOR_CUE, "Cue", 69 * 4, 26, 24},
    {CMD_EDITOR_QUA, "Qua", 62 * 4, 32, 24},
    {CMD_EDITOR_DEQ, "Deq", 69 * 4, 32, 24},
    // The display filters, one above the other left of the others.
    {CMD_FILTER_ON + 0, "on", 56 * 4, 17, 20},
    {CMD_FILTER_ON + 1, "off", 56 * 4, 22, 20},
    {CMD_FILTER_ON + 2, "prg", 56 * 4, 27, 20},
    {CMD_FILTER_ON + 3, "pw", 56 * 4, 32, 20},
    {CMD_FILTER_ON + 4, "aft", 56 * 4, 37, 20},
    {CMD_FILTER_ON + 5, "ctr", 56 * 4, 42, 20},
    {CMD_STEP_INPUT, "Step Input", 62 * 4, 48, 52},
    // Grid mode and list mode share the rows below.
    {CMD_HIDE_GROOVE, "Hide Groove", 62 * 4, 56, 52},
    {CMD_SNAP, "Snap", 62 * 4, 62, 52},
    {CMD_INSERT_NOTE, "Insert Note", 62 * 4, 56, 52},
    {CMD_INSERT_OTHER, "Insert Other", 62 * 4, 62, 52},
    {CMD_CHANGE_EVENT, "Change Event", 62 * 4, 68, 52},
    {CMD_PROCESS, "Process...", 62 * 4, 68, 52},
};

bool handles(int id);
ProcessTempoTrackFunction processTempoTrack = nullptr;

void showButton(int command, bool shown) {
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  host->destroyPushButton(command);
  // A button whose command is not built yet is not shown.
  if (!shown || !handles(command)) return;
  EditorButtonPlace place{};
  if (!editorButtonPlace(command, place)) return;
  host->createPushButton(command, place.caption, place.left, place.top, place.width, place.height);
}

void pushButton(int command, bool pushed) {
  if (command == CMD_GRID || command == CMD_EVENT) {
    updatePushButtonStates();
    return;
  }
  if (WindowHost* host = windowHost()) host->setPushButtonHighlight(command, pushed);
}

void showScrollBar(bool shown) {
  if (WindowHost* host = windowHost()) host->showScrollBar(shown);
}

void showEditor(PanelField*) { showEditorFields(); }

// The units the editor's fields and buttons were laid out for.
int laidOutW = 0, laidOutH = 0;

void open(int mode) {
  editorMode = static_cast<std::int16_t>(mode == EDITOR_MODE_GRID ? EDITOR_MODE_GRID : EDITOR_MODE_LIST);
  const EngineState& s = engineState();
  laidOutW = unitW;
  laidOutH = unitH;
  openEditor(s.currentPattern, s.currentTrack);
}

void paint(const Rect&) {
  // A zoom program change rebuilt the main tree with new units: the editor follows.
  if (laidOutW != unitW || laidOutH != unitH) {
    laidOutW = unitW;
    laidOutH = unitH;
    buildEditorFields();
    for (const ButtonRow& b : BUTTONS) {
      WindowHost* host = windowHost();
      if (host != nullptr && host->destroyPushButton(b.command)) showButton(b.command, true);
    }
  }
  drawEditorArea();
}

void click(PanelField&, int x, int y, int code) { editorClick(x, y, code, false); }
void doubleClick(PanelField&, int x, int y) { editorClick(x, y, 0, true); }
bool isDoubleClick(PanelField&, int x, int y) { return editorDoubleClickField(x, y); }

bool key(std::uint16_t k, std::uint32_t) {
  if (k == KEY_TAB && sharedLoad(&engineState().stepInputOn) != 0) {
    stepForward();
    return true;
  }
  return false;
}

bool undo() {
  editorUndo();
  return true;
}

int pushed() { return editorMode == EDITOR_MODE_GRID ? CMD_GRID : CMD_EVENT; }

// "Process...": the tempo events changed in place; the list and the tempo display show them.
void processButton() {
  WindowHost* host = windowHost();
  if (host == nullptr || !processTempoTrack(*host, takeEditorSnapshot)) return;
  showCurrentEvent();
  tempoOrSignatureTrackEdited();
}

int command(int id) {
  if (id == CMD_PROCESS) {
    if (!editorShown || !tempoEditorOn || processTempoTrack == nullptr) return 0;
    processButton();
    return 1;
  }
  return editorCommand(id);
}

// A wind or a position key moved the song position: the editor goes there as after "Unlock".
void followPosition() { editorCommand(CMD_EDITOR_UNLOCK); }

bool handles(int id) {
  if (id == CMD_PROCESS) return processTempoTrack != nullptr;
  return (id >= CMD_EDITOR_OK && id <= CMD_PROCESS) || (id >= 3217 && id <= 3221);
}

bool modeBuilt(int mode) {
  return mode == EDITOR_MODE_GRID ? activeModeViewFor(EDITOR_MODE_GRID) != nullptr
                                  : activeModeViewFor(EDITOR_MODE_LIST) != nullptr;
}

bool editorIsShown() { return editorShown != 0; }
// A track operation in the tempo or signature track editor changes a MIDI track, not the edited one.
bool takeOperationSnapshot() {
  if (!editsMidiTrack()) return false;
  takeEditorSnapshot();
  return true;
}
bool editorShowsMidiTrackNow() { return editorShown != 0 && editsMidiTrack(); }

}  // namespace

bool editorButtonPlace(int command, EditorButtonPlace& out) {
  for (const ButtonRow& b : BUTTONS) {
    if (b.command != command) continue;
    const bool filter = command >= CMD_FILTER_ON && command <= CMD_FILTER_CTR;
    const char* caption = b.caption;
    if (command == CMD_INSERT_OTHER && tempoEditorOn) caption = "Insert Tempo";
    if (command == CMD_INSERT_OTHER && signEditorOn) caption = "Insert Sign";
    out = {b.left4 * unitW / 4, b.top4 * unitH / 4, b.width4 * unitW / 4, filter ? unitH : unitH * 5 / 4 + 1, caption};
    return true;
  }
  return false;
}

bool openTrackEditor(int command) {
  if (command != CMD_TEMPO_TRACK_EDITOR && command != CMD_SIGNATURE_TRACK_EDITOR) return false;
  closeUpperView();
  tempoEditorOn = command == CMD_TEMPO_TRACK_EDITOR ? 1 : 0;
  signEditorOn = tempoEditorOn ? 0 : 1;
  openEditorView(EDITOR_MODE_LIST);
  // A refused opening leaves no track editor flag behind.
  if (!editorShown) tempoEditorOn = signEditorOn = 0;
  return true;
}

void setProcessTempoTrack(ProcessTempoTrackFunction run) { processTempoTrack = run; }

void installEditorView() {
  installGridEditor();
  installEventList();
  EditorShellHooks hooks;
  hooks.showEditorFields = showEditor;
  hooks.showMainFields = showMainFields;
  hooks.showButton = showButton;
  hooks.pushButton = pushButton;
  hooks.showScrollBar = showScrollBar;
  hooks.stopTransport = stopButton;
  hooks.continueTransport = pauseButton;
  setEditorShellHooks(hooks);

  UpperView view;
  view.open = open;
  view.close = closeEditor;
  view.fields = editorFieldStorage();
  view.paint = paint;
  view.click = click;
  view.doubleClick = doubleClick;
  view.isDoubleClickField = isDoubleClick;
  view.key = key;
  view.mouseMove = editorMouseMove;
  view.tick = editorTick;
  view.undo = undo;
  view.pushedButton = pushed;
  view.command = command;
  view.handlesCommand = handles;
  view.modeBuilt = modeBuilt;
  view.followPosition = followPosition;
  setEditorView(view);

  QuantizeHooks quantize = quantizeHooks();
  quantize.editorShown = editorIsShown;
  quantize.takeEditorSnapshot = takeOperationSnapshot;
  setQuantizeHooks(quantize);
  TrackUndoHooks undoHooks = trackUndoHooks();
  undoHooks.editorShowsMidiTrack = editorShowsMidiTrackNow;
  undoHooks.editorUndo = editorUndo;
  setTrackUndoHooks(undoHooks);
  setClearEditorMarks(clearEditorMarks);
}
