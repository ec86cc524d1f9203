/*
 * Handlers for menu commands, most of them short calls into the views, the engine requests or the
 * song settings, bound to command numbers by the table at the end. The preference toggles are
 * driven by a second table that pairs each command with a getter and a setter, so one handler
 * serves them all. That handler takes the old state from the menu's check mark, not from the
 * setting, so checkPreferenceMarks has to bring the marks in line with the settings before the
 * first toggle.
 */
#include "shell/menu_commands.h"

#include "editors/editor_frame.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/song_settings.h"
#include "model/time_base.h"
#include "platform/windowing/file_dialogs.h"
#include "processing/quantize.h"
#include "shell/about_box.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/push_buttons.h"
#include "views/tempo_signature_fields.h"
#include "views/track_list.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/zoom_program.h"

namespace {

constexpr int CMD_QUIT = 1;
constexpr int CMD_ABOUT = 1120;
constexpr int CMD_UNDO_KEY = 2108;
constexpr int CMD_FULL_VOLUME = 3206;
constexpr int CMD_DEFAULT_WINDOW = 3210;
constexpr int CMD_SYNC_INTERNAL = 3211;
constexpr int CMD_SYNC_EXTERNAL = 3212;
constexpr int CMD_EVENT_EDITOR = 3213;
constexpr int CMD_GRID_EDITOR = 3214;
constexpr int CMD_ACTUAL_POSITION = 3306;
constexpr int CMD_SIMPLE_BAR_DISPLAY = 3309;
constexpr int CMD_REAL_TIME_CLOCK = 3310;

EngineState& st() { return engineState(); }

// ---- File and Edit ---------------------------------------------------------------------------

void quit(CommandTarget& target, int) { target.sendClose(); }
void about(CommandTarget& target, int) { showAboutBox(target.host()); }

// The view buttons, and the Edit menu's editors, which send them.
int viewButtonOf(int command) {
  // The two editor commands of the menu are translated to their buttons' commands, and other
  // numbers pass unchanged.
  if (command == CMD_GRID_EDITOR) return CMD_GRID;
  if (command == CMD_EVENT_EDITOR) return CMD_EVENT;
  return command;
}
// A menu command counts as built exactly when the button behind it does.
bool viewButtonBuilt(int command) { return pushButtonCommandBuilt(viewButtonOf(command)); }
void viewButton(CommandTarget& target, int command) {
  if (command == CMD_GRID_EDITOR || command == CMD_EVENT_EDITOR) {
    // Sent through the command table again under the button's own number. For that number
    // viewButtonOf changes nothing, so the second pass ends at pushButtonCommand and does not
    // loop.
    dispatchCommand(target, viewButtonOf(command));
    return;
  }
  pushButtonCommand(command);
}

// Alt+Backspace: the "Undo" button's undo, the button shown pressed meanwhile.
void undoKey(CommandTarget& target, int) {
  WindowHost& host = target.host();
  host.setPushButtonHighlight(CMD_UNDO, true);
  undoButton();
  host.setPushButtonHighlight(CMD_UNDO, false);
}

void freezeQuantizeCommand(CommandTarget&, int) { freezeQuantize(st().currentPattern, st().currentTrack); }

// ---- Options ---------------------------------------------------------------------------------

void fullVolume(CommandTarget&, int) { requestVolumeMax(); }

// The two marks are set together, so exactly one of them is checked.
void markSync(WindowHost& host, bool external) {
  host.checkMenuItem(CMD_SYNC_INTERNAL, !external);
  host.checkMenuItem(CMD_SYNC_EXTERNAL, external);
}

void invalidateTempoField(WindowHost& host) {
  // Without a main tree there is no field rectangle to ask for.
  if (mainTree() == nullptr) return;
  const Rect r = mainFieldRect(FIELD_TEMPO);
  host.invalidate(&r, false);
}

void synchronisation(CommandTarget& target, int command) {
  EngineState& s = st();
  WindowHost& host = target.host();
  if (command == CMD_SYNC_INTERNAL) {
    // The external flag is cleared first, then the tempo stored in the song is set again.
    sharedStore(&s.extSync, std::uint8_t{0});
    setSongTempo(songSettings().songTempo);
  } else {
    // The call is a toggle, so it may run only when the tempo track is on; otherwise it would
    // switch it on.
    if (sharedLoad(&s.tempoTrackOn) != 0) toggleTempoTrack();
    sharedStore(&s.extSync, std::uint8_t{1});
    // The tick budget starts from zero at each choice of external sync, even if it was already
    // chosen.
    sharedStore(&s.extTickBudget, std::int8_t{0});
  }
  markSync(host, command == CMD_SYNC_EXTERNAL);
  invalidateTempoField(host);
}

void defaultWindow(CommandTarget& target, int) { applyDefaultWindowSize(target.host()); }

// A row different from the current one rebuilds the layout and applies the default window size;
// the active row does nothing.
void zoomProgram(CommandTarget& target, int command) { changeZoomProgram(target.host(), command - ZOOM_COMMAND_FIRST); }

// The Preferences toggles and where each setting lives.
struct Toggle {
  int command;
  // Plain function pointers without an argument for the setting: each getter and setter already
  // knows its own field.
  bool (*get)();
  void (*set)(bool);
};

// The field is a template argument, so each flag gets its own function that fits the pointers in
// Toggle. Engine flags go through sharedLoad and sharedStore, while the preferences below are read
// and written directly.
template <std::uint8_t EngineState::*Field>
bool engineFlag() {
  return sharedLoad(&(engineState().*Field)) != 0;
}
template <std::uint8_t EngineState::*Field>
void setEngineFlag(bool on) {
  // Stored as exactly 1 or 0, though the getter takes any nonzero value as on.
  sharedStore(&(engineState().*Field), static_cast<std::uint8_t>(on ? 1 : 0));
}
template <bool Preferences::*Field>
bool preference() {
  return preferences().*Field;
}
template <bool Preferences::*Field>
void setPreference(bool on) {
  preferences().*Field = on;
}

// One row per toggle, in any order, since toggleOf searches by number. There is no row for 3304,
// and 3312 uses a pair of existing functions instead of a field. A new toggle needs a row here, a
// place in the ranges of ENTRIES and a place in the list of checkPreferenceMarks.
const Toggle TOGGLES[] = {
    {3301, engineFlag<&EngineState::clickOn>, setEngineFlag<&EngineState::clickOn>},
    {3302, engineFlag<&EngineState::clickPlaying>, setEngineFlag<&EngineState::clickPlaying>},
    {3303, engineFlag<&EngineState::clockOut>, setEngineFlag<&EngineState::clockOut>},
    {3305, preference<&Preferences::resetOnStop>, setPreference<&Preferences::resetOnStop>},
    {3306, preference<&Preferences::actualPosition>, setPreference<&Preferences::actualPosition>},
    {3307, preference<&Preferences::countIn2Bars>, setPreference<&Preferences::countIn2Bars>},
    {3308, preference<&Preferences::chaseEvents>, setPreference<&Preferences::chaseEvents>},
    {3309, preference<&Preferences::simpleBarDisplay>, setPreference<&Preferences::simpleBarDisplay>},
    {3310, preference<&Preferences::showRealTimeClock>, setPreference<&Preferences::showRealTimeClock>},
    {3311, preference<&Preferences::allowDoubleClicks>, setPreference<&Preferences::allowDoubleClicks>},
    {3312, rememberPaths, setRememberPaths},
};

const Toggle* toggleOf(int command) {
  for (const Toggle& t : TOGGLES)
    if (t.command == command) return &t;
  return nullptr;
}

bool toggleBuilt(int command) { return toggleOf(command) != nullptr; }

void preferenceToggle(CommandTarget& target, int command) {
  WindowHost& host = target.host();
  // The result is used unchecked, so each number that ENTRIES sends here must have a row in
  // TOGGLES. This is why the ranges there leave out 3304.
  const Toggle* t = toggleOf(command);
  // The new state is the opposite of the mark: a checked item is unchecked and its setting turned
  // off.
  const bool on = !host.menuItemChecked(command);
  host.checkMenuItem(command, on);
  t->set(on);
  // The setting is already stored at this point, so the reopened editor is built with the new
  // value. The tempo and signature editors are left alone.
  if (command == CMD_ACTUAL_POSITION && editorActive != 0 && !tempoEditorOn && !signEditorOn) {
    // The grid and the list show positions with or without the entry's offset: the editor is
    // opened again on the same track in the same mode.
    const int mode = editorMode;
    // The mode was copied beforehand, so reopening does not depend on what closing does to
    // editorMode.
    closeUpperView();
    openEditorView(mode);
  }
  // The clock moves "Undo" and shows field 6, so the layout is built again.
  if (command == CMD_REAL_TIME_CLOCK) {
    // The buttons are removed before the layout is rebuilt and created again after it, so that
    // they are placed by the new layout.
    destroyPushButtons();
    buildMainTree();
    createPushButtons();
  }
  if (command == CMD_SIMPLE_BAR_DISPLAY) updatePositionHeader();
  // These two change what the whole window shows, so all of it is repainted; the other toggles do
  // not ask for this.
  if (command == CMD_SIMPLE_BAR_DISPLAY || command == CMD_REAL_TIME_CLOCK) host.invalidateAll();
}

void quantizeValue(CommandTarget&, int command) { quantizeMenuCommand(command); }

// Each entry covers its first to last number, both included, and some add a test of whether the
// command is built. The quantize values have gaps between them, so each has an entry of its own; a
// single range would also take the numbers in between.
constexpr CommandHandlerEntry ENTRIES[] = {
    {CMD_QUIT, CMD_QUIT, quit},
    {CMD_ABOUT, CMD_ABOUT, about},
    {CMD_EVENT_EDITOR, CMD_GRID_EDITOR, viewButton, viewButtonBuilt},
    {CMD_GRID, CMD_MIXER, viewButton, viewButtonBuilt},
    {CMD_UNDO_KEY, CMD_UNDO_KEY, undoKey},
    {FREEZE_QUANTIZE_COMMAND, FREEZE_QUANTIZE_COMMAND, freezeQuantizeCommand},
    {CMD_FULL_VOLUME, CMD_FULL_VOLUME, fullVolume},
    {CMD_DEFAULT_WINDOW, CMD_DEFAULT_WINDOW, defaultWindow},
    {CMD_SYNC_INTERNAL, CMD_SYNC_EXTERNAL, synchronisation},
    {ZOOM_COMMAND_FIRST, ZOOM_COMMAND_FIRST + ZOOM_PROGRAMS - 1, zoomProgram},
    {3301, 3303, preferenceToggle, toggleBuilt},
    {3305, 3312, preferenceToggle, toggleBuilt},
    {QUANT_MENU_COMMAND_BASE + 0, QUANT_MENU_COMMAND_BASE + 0, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 4, QUANT_MENU_COMMAND_BASE + 4, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 6, QUANT_MENU_COMMAND_BASE + 6, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 8, QUANT_MENU_COMMAND_BASE + 8, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 12, QUANT_MENU_COMMAND_BASE + 12, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 16, QUANT_MENU_COMMAND_BASE + 16, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 24, QUANT_MENU_COMMAND_BASE + 24, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 32, QUANT_MENU_COMMAND_BASE + 32, quantizeValue},
    {QUANT_MENU_COMMAND_BASE + 48, QUANT_MENU_COMMAND_BASE + 48, quantizeValue},
};

}  // namespace

std::span<const CommandHandlerEntry> menuCommands() { return ENTRIES; }

void checkPreferenceMarks(WindowHost& host) {
  // Each number listed must have a row in TOGGLES, because the result of toggleOf is used without
  // a null check.
  for (int command : {3309, 3302, 3301, 3303, 3306, 3307, 3308, 3305, 3310, 3311, 3312})
    host.checkMenuItem(command, toggleOf(command)->get());
  // The synchronisation is no toggle, so its pair of marks is set from the engine's flag: any
  // nonzero value marks external.
  markSync(host, sharedLoad(&st().extSync) != 0);
}
