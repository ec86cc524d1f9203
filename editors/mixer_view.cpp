#include "editors/mixer_view.h"

#include "editors/mixer.h"
#include "model/engine_state.h"
#include "model/transport.h"
#include "resources/menus.h"
#include "resources/virtual_keys.h"
#include "views/layout_units.h"
#include "views/push_buttons.h"
#include "views/window_host.h"

namespace {

// Commands that must not run while the mixer is shown (the file commands, the copy commands,
// remix and mixdown, the zoom programs), and the recent files.
constexpr int GRAYED[] = {1101, 1102, 1107, 1108, 1109, 1110, 1105, 1106, 1201, 2102, 2103, 2111, 2112,
                          3110, 3111, 3109, 3228, 3229, 3230, 3231, 3232, 3233};

void grayCommands(WindowHost& host, bool gray) {
  for (int command : GRAYED) host.enableMenuItem(command, !gray);
  for (int i = 0; i < RECENT_FILE_MAX; ++i) host.enableMenuItem(RECENT_FILE_FIRST + i, !gray);
}

void showButtons(WindowHost& host, bool show) {
  for (int i = 0; i < MIXER_BUTTON_COUNT; ++i) {
    const MixerButton& b = mixerButton(i);
    if (show) {
      host.createPushButton(b.command, b.caption, b.rect.left, b.rect.top, b.rect.right - b.rect.left + 1,
                            b.rect.bottom - b.rect.top + 1);
    } else {
      host.destroyPushButton(b.command);
    }
  }
}

void open(int) {
  EngineState& s = engineState();
  // The units may have changed (zoom program) since the list was built.
  buildMixerFields();
  // A recording started in the mixer refers to the song position shown when it opened.
  sharedStore(&s.recordEntry, sharedLoad(&s.songPosition));
  sharedStore(&s.recordByLocator, std::int16_t{0});
  mixerOpened();
  WindowHost* host = windowHost();
  if (host != nullptr) {
    grayCommands(*host, true);
    host->showScrollBar(false);  // it scrolls the track list, which the mixer covers
  }
  showMixerFields();
  if (host != nullptr) {
    showButtons(*host, true);
    host->setPushButtonHighlight(CMD_MIXER, true);
  }
}

void close() {
  EngineState& s = engineState();
  WindowHost* host = windowHost();
  if (host != nullptr) grayCommands(*host, false);
  if (sharedLoad(&s.recording) != 0 || sharedLoad(&s.recordPending) != 0) transportStop();
  if (host != nullptr) {
    showButtons(*host, false);
    host->setPushButtonHighlight(CMD_MIXER, false);
    host->showScrollBar(true);
  }
  sharedStore(&s.recordByLocator, std::int16_t{1});
  showMainFields();
}

void click(PanelField&, int x, int y, int code) { mixerMouse(x, y, code, false); }
void doubleClick(PanelField&, int x, int y) { mixerMouse(x, y, 0, true); }
bool doubleClickField(PanelField&, int x, int y) { return isMixerDoubleClickField(x, y); }

bool key(std::uint16_t key, std::uint32_t keyData) {
  // Enter on the main keyboard closes the mixer; the keypad's Enter does not.
  if (key != KEY_RETURN || (keyData & KEY_DATA_EXTENDED) != 0) return false;
  closeUpperView();
  return true;
}

}  // namespace

UpperView mixerUpperView() {
  buildMixerFields();
  UpperView view;
  view.open = open;
  view.close = close;
  view.fields = mixerFields();
  view.click = click;
  view.doubleClick = doubleClick;
  view.isDoubleClickField = doubleClickField;
  view.key = key;
  view.tick = mixerTimer;
  view.command = [](int id) { return mixerViewCommand(id) ? 1 : 0; };
  view.handlesCommand = isMixerViewCommand;
  return view;
}

int mixerPortShown() { return mixerPort; }

bool isMixerViewCommand(int command) {
  return (command >= MIXER_CMD_OK && command <= MIXER_CMD_DEFINE) ||
         (command >= GM_PROGRAM_FIRST && command <= GM_PROGRAM_LAST);
}

bool mixerViewCommand(int command) {
  if (command == MIXER_CMD_OK) {
    closeUpperView();
    return true;
  }
  if (command >= GM_PROGRAM_FIRST && command <= GM_PROGRAM_LAST) {
    mixerSetProgram(command - GM_PROGRAM_FIRST);
    return true;
  }
  return mixerCommand(command) != 0;
}
