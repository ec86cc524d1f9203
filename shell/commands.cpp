#include "shell/commands.h"

#include "model/engine_state.h"
#include "model/song_settings.h"
#include "platform/windowing/file_dialogs.h"
#include "processing/quantize.h"
#include "shell/about_box.h"
#include "views/layout_units.h"
#include "views/main_field_table.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"
#include "views/track_list.h"
#include "views/zoom_program.h"

namespace {

constexpr int CMD_QUIT = 1;
constexpr int CMD_ABOUT = 1120;
constexpr int CMD_DEFAULT_WINDOW = 3210;
// "&Event Editor\tE" and "&Grid Editor\tG" send the buttons' commands.
constexpr int CMD_EVENT_EDITOR = 3213;
constexpr int CMD_GRID_EDITOR = 3214;

// The command a view's menu item stands for.
int viewButtonOf(int command) {
  if (command == CMD_GRID_EDITOR) return CMD_GRID;
  if (command == CMD_EVENT_EDITOR) return CMD_EVENT;
  return command;
}

bool viewHandles(const UpperView& view, int command) { return view.handlesCommand && view.handlesCommand(command); }

// The Preferences toggles and where each setting lives.
struct Toggle {
  int command;
  bool (*get)();
  void (*set)(bool);
};

template <std::uint8_t EngineState::*Field>
bool engineFlag() {
  return sharedLoad(&(engineState().*Field)) != 0;
}
template <std::uint8_t EngineState::*Field>
void setEngineFlag(bool on) {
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

const Toggle toggles[] = {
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

// The QUANT_MENU commands: 4000 + the quantize value.
bool isQuantizeMenuCommand(int command) {
  for (int value : QUANTIZE_VALUES)
    if (command == QUANT_MENU_COMMAND_BASE + value) return true;
  return false;
}

const Toggle* toggleOf(int command) {
  for (const Toggle& t : toggles)
    if (t.command == command) return &t;
  return nullptr;
}

}  // namespace

bool commandBuilt(int command) {
  return command == CMD_QUIT || command == CMD_ABOUT || command == CMD_DEFAULT_WINDOW ||
         (command >= ZOOM_COMMAND_FIRST && command < ZOOM_COMMAND_FIRST + ZOOM_PROGRAMS) ||
         toggleOf(command) != nullptr || pushButtonCommandBuilt(viewButtonOf(command)) ||
         viewHandles(editorView(), command) || viewHandles(mixerView(), command) ||
         isQuantizeMenuCommand(command);
}

int dispatchCommand(CommandTarget& target, int command) {
  WindowHost& host = target.host();
  if (command == CMD_QUIT) {
    target.sendClose();
    return 1;
  }
  if (command == CMD_ABOUT) {
    showAboutBox(host);
    return 1;
  }
  if (command == CMD_DEFAULT_WINDOW) {
    applyDefaultWindowSize(host);
    return 1;
  }
  if (command >= ZOOM_COMMAND_FIRST && command < ZOOM_COMMAND_FIRST + ZOOM_PROGRAMS) {
    // A row different from the current one rebuilds the layout and applies the default window
    // size; the active row does nothing.
    changeZoomProgram(host, command - ZOOM_COMMAND_FIRST);
    return 1;
  }
  if (pushButtonCommand(viewButtonOf(command))) return 1;
  // The shown view's own commands come before the table.
  if (const UpperView* view = shownUpperView())
    if (view->command && view->command(command)) return 1;
  if (isQuantizeMenuCommand(command)) {
    quantizeMenuCommand(command);
    return 1;
  }
  if (const Toggle* t = toggleOf(command)) {
    const bool on = !host.menuItemChecked(command);
    host.checkMenuItem(command, on);
    t->set(on);
    // The bar display and the clock field show on the whole window; the clock also moves
    // "Undo" and shows field 6, so the layout is built again.
    if (command == 3310) {
      destroyPushButtons();
      buildMainTree();
      createPushButtons();
    }
    if (command == 3309) updatePositionHeader();
    if (command == 3309 || command == 3310) host.invalidateAll();
    return 1;
  }
  return 0;
}

void checkPreferenceMarks(WindowHost& host) {
  for (int command : {3309, 3302, 3301, 3303, 3306, 3307, 3308, 3305, 3310, 3311, 3312})
    host.checkMenuItem(command, toggleOf(command)->get());
}
