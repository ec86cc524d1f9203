/*
 * Places the main window's push buttons from one table, creates and destroys them through the
 * window host, and carries out their commands. The `created` flag keeps state updates and
 * destruction from touching buttons that do not exist. pushButtonCommandBuilt decides both whether
 * a button is enabled and whether its command is acted on, so the two stay in step.
 */
#include "views/push_buttons.h"

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "platform/windowing/message_box.h"
#include "views/layout_units.h"
#include "views/tempo_signature_fields.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/window_host.h"

namespace {

struct Row {
  int command;
  const char* caption;
  int left, right;  // in units of W; Undo's left depends on the clock
  int row;          // 1, 2 or 3
};
// The order here is the index order of pushButtonPlace, and the count must match the loop in
// createPushButtons.
constexpr Row ROWS[9] = {
    {CMD_UNDO, "Undo", 8, 17, 1},        {CMD_MIXER, "Mixer", 8, 17, 2},
    {CMD_EVENT, "Event", 5, 12, 3},      {CMD_GRID, "Grid", 13, 20, 3},
    {CMD_CYCLE, "Cycle", 21, 28, 3},     {CMD_PUNCH, "Punch", 29, 36, 3},
    {CMD_SOLO, "Solo", 50, 57, 3},       {CMD_SIGNATURE_TRACK, "Sign T", 58, 65, 3},
    {CMD_TEMPO_TRACK, "Tempo T", 66, 74, 3},
};

bool created = false;

}  // namespace

PushButtonPlace pushButtonPlace(int index) {
  const Row& r = ROWS[index];
  const int W = unitW, H = unitH;
  int left = r.left * W;
  int right = r.right * W;
  if (r.command == CMD_UNDO) {
    // Undo keeps its width of 9 units and only shifts: 4 to 13 with the clock shown, 8 to 17
    // without.
    left = (preferences().showRealTimeClock ? 4 : 8) * W;
    right = left + 9 * W;
  }
  // With H = 16 the tops are 338, 370 and 404, and the height is 80 / 4 + 1 = 21.
  const int top = r.row == 1 ? 21 * H + H / 4 - 2 : r.row == 2 ? 23 * H + H / 4 - 2 : 25 * H + H / 4;
  return {r.command, r.caption, left, top, right - left + 1, 5 * H / 4 + 1};
}

void createPushButtons() {
  WindowHost* host = windowHost();
  if (host == nullptr) return;
  for (int i = 0; i < 9; ++i) {
    const PushButtonPlace p = pushButtonPlace(i);
    host->createPushButton(p.command, p.caption, p.left, p.top, p.width, p.height);
  }
  // Must be set before the update, which returns at once while it is false.
  created = true;
  updatePushButtonStates();
}

void destroyPushButtons() {
  WindowHost* host = windowHost();
  if (host == nullptr || !created) return;
  for (const Row& r : ROWS)
    if (!host->destroyPushButton(r.command))
      messageBox("ERROR! Could not destroy child window", BoxIcon::Exclamation, BoxButtons::Ok);
  // Cleared even when a button could not be destroyed, so a second call does not try again.
  created = false;
}

void updatePushButtonStates() {
  WindowHost* host = windowHost();
  if (host == nullptr || !created) return;
  const EngineState& e = engineState();
  // With no active editor, or none that reports a button, this is 0, which matches neither Grid
  // nor Event, so both are shown unpushed.
  const int pushedView = editorActive != 0 && editorView().pushedButton ? editorView().pushedButton() : 0;
  // Only the low byte of `cycle` counts; a value of 0x100 would show the button as off.
  host->setPushButtonHighlight(CMD_CYCLE, (sharedLoad(&e.cycle) & 0xFF) != 0);
  host->setPushButtonHighlight(CMD_PUNCH, sharedLoad(&e.punch) != 0);
  host->setPushButtonHighlight(CMD_SOLO, soloOn != 0);
  host->setPushButtonHighlight(CMD_TEMPO_TRACK, sharedLoad(&e.tempoTrackOn) != 0);
  host->setPushButtonHighlight(CMD_SIGNATURE_TRACK, sharedLoad(&e.signatureTrackOn) != 0);
  host->setPushButtonHighlight(CMD_GRID, pushedView == CMD_GRID);
  host->setPushButtonHighlight(CMD_EVENT, pushedView == CMD_EVENT);
  for (const Row& r : ROWS) host->enablePushButton(r.command, pushButtonCommandBuilt(r.command));
}

bool pushButtonCommandBuilt(int command) {
  switch (command) {
    case CMD_GRID:
    case CMD_EVENT:
      // An editor without a modeBuilt hook counts as having both modes. The codes 1 and 16 are the
      // ones pushButtonCommand passes to openEditorView.
      return editorView().open != nullptr &&
             (editorView().modeBuilt == nullptr || editorView().modeBuilt(command == CMD_GRID ? 1 : 16));
    case CMD_MIXER: return mixerView().open != nullptr;
    case CMD_SOLO:
    case CMD_TEMPO_TRACK:
    case CMD_SIGNATURE_TRACK:
    case CMD_CYCLE:
    case CMD_PUNCH:
    case CMD_UNDO: return true;
    default: return false;
  }
}

bool pushButtonCommand(int command) {
  if (!pushButtonCommandBuilt(command)) return false;
  switch (command) {
    // The view commands return the result of opening directly and skip the refresh below. The
    // others return true even when the toggle declined to change anything, as toggleTempoTrack
    // does under external sync.
    case CMD_GRID: return openEditorView(1);
    case CMD_EVENT: return openEditorView(16);
    case CMD_MIXER: return openMixerView();
    case CMD_SOLO: toggleSolo(); break;
    case CMD_TEMPO_TRACK: toggleTempoTrack(); break;
    case CMD_SIGNATURE_TRACK: toggleSignatureTrack(); break;
    case CMD_CYCLE: toggleCycle(); break;
    case CMD_PUNCH: togglePunch(); break;
    case CMD_UNDO: undoButton(); break;
  }
  updatePushButtonStates();
  return true;
}
