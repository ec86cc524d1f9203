#include "shell/commands.h"

#include <array>

#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "platform/windowing/message_box.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"

namespace {

constexpr std::uint8_t R = GUARD_RECORDING;
constexpr std::uint8_t S = GUARD_THRU;

struct CommandRange {
  std::uint16_t first, last;
  std::uint8_t guards;
};

// Every command of the menus, the pop-up menus, the recent-file entries and the push buttons.
// The editor's own buttons (5250..5268) and the mixer's (5677..5680) are their views' commands
// and reach them before this table.
constexpr CommandRange TABLE[] = {
    // File menu.
    {1101, 1101, R | S},  // "&Load Song...\tCtrl+O"
    {1102, 1102, R | S},  // "&Save Song...\tCtrl+S"
    {1105, 1105, R | S},  // "L&oad MIDI / Karaoke File...\tCtrl+Shift+O"
    {1106, 1106, R | S},  // "S&ave MIDI File...\tCtrl+Shift+S"
    {1107, 1110, R | S},  // pattern and track files
    {1201, 1201, R},      // "&Clear Song...\tCtrl+N"
    {1120, 1120, 0},      // "A&bout..."
    {1, 1, 0},            // "&Quit...\tCtrl+Q"
    {3801, 3808, R | S},  // the recent files
    // Edit menu and the view buttons.
    {3213, 3214, 0},  // "&Event Editor\tE", "&Grid Editor\tG"
    {3203, 3204, 0},  // the tempo and signature track editors
    {3217, 3221, 0},  // "S&elect": the grid editor's selections
    {5201, 5209, 0},  // "Grid" .. "Mixer"
    // Functions and Extra menus.
    {2101, 2112, 0},  // 2108 is the undo of Alt+Backspace
    {3102, 3111, 0},
    // Options menu.
    {3101, 3101, 0},
    {3201, 3202, 0},
    {3205, 3207, 0},
    {3210, 3212, 0},
    {3228, 3233, 0},  // the zoom programs
    {3301, 3303, 0},  // Preferences
    {3305, 3312, 0},
    // Help menu.
    {1111, 1113, 0},
    // Pop-up menus: the General MIDI programs, the track quantize values.
    {101, 228, 0},
    {4000, 4000, 0},
    {4004, 4004, 0},
    {4006, 4006, 0},
    {4008, 4008, 0},
    {4012, 4012, 0},
    {4016, 4016, 0},
    {4024, 4024, 0},
    {4032, 4032, 0},
    {4048, 4048, 0},
};

const CommandRange* rangeOf(int command) {
  for (const CommandRange& r : TABLE)
    if (command >= r.first && command <= r.last) return &r;
  return nullptr;
}

// The registered handlers: a span per module, in the order they were registered.
constexpr int MAX_MODULES = 32;
std::array<std::span<const CommandHandlerEntry>, MAX_MODULES> modules;
int moduleCount = 0;
bool installed = false;

const CommandHandlerEntry* registeredEntry(int command) {
  for (int m = 0; m < moduleCount; ++m)
    for (const CommandHandlerEntry& e : modules[m])
      if (command >= e.first && command <= e.last) return &e;
  return nullptr;
}

const CommandHandlerEntry* handlerOf(int command) {
  if (!installed) {
    installed = true;
    installCommandHandlers();
  }
  return registeredEntry(command);
}

// An entry can be taken when it has a handler and every command it names is in the table and
// has no handler yet, neither registered nor among the entries taken before it.
bool entryKnown(const CommandHandlerEntry& e, std::span<const CommandHandlerEntry> before) {
  if (e.handler == nullptr || e.first > e.last) return false;
  for (int c = e.first; c <= e.last; ++c) {
    if (rangeOf(c) == nullptr || registeredEntry(c) != nullptr) return false;
    for (const CommandHandlerEntry& b : before)
      if (c >= b.first && c <= b.last) return false;
  }
  return true;
}

bool viewHandles(const UpperView& view, int command) { return view.handlesCommand && view.handlesCommand(command); }

bool isViewButton(int command) { return command >= CMD_GRID && command <= CMD_MIXER; }

}  // namespace

bool commandGuards(int command, std::uint8_t& guards) {
  const CommandRange* r = rangeOf(command);
  if (r == nullptr) return false;
  guards = r->guards;
  return true;
}

int commandCount() {
  int n = 0;
  for (const CommandRange& r : TABLE) n += r.last - r.first + 1;
  return n;
}

int commandAt(int index) {
  for (const CommandRange& r : TABLE) {
    const int size = r.last - r.first + 1;
    if (index < size) return r.first + index;
    index -= size;
  }
  return 0;
}

void clearCommandHandlers(bool reinstall) {
  moduleCount = 0;
  installed = !reinstall;
}

bool registerCommandHandlers(std::span<const CommandHandlerEntry> entries) {
  if (moduleCount == MAX_MODULES) return false;
  bool allTaken = true;
  // Entries that clash are left out of a copy-free span by splitting it around them.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    if (i < entries.size() && entryKnown(entries[i], entries.subspan(start, i - start))) continue;
    if (i > start && moduleCount < MAX_MODULES) modules[moduleCount++] = entries.subspan(start, i - start);
    if (i < entries.size()) allTaken = false;
    start = i + 1;
  }
  return allTaken;
}

bool commandBuilt(int command) {
  if (viewHandles(editorView(), command) || viewHandles(mixerView(), command)) return true;
  const CommandHandlerEntry* e = handlerOf(command);
  return e != nullptr && (e->built == nullptr || e->built(command));
}

void enableCommandItems(WindowHost& host) {
  for (int i = 0; i < commandCount(); ++i) {
    const int command = commandAt(i);
    // The editor enables its Select menu while it shows the grid; the mixer's programs are
    // chosen only from its own pop-up.
    if (viewHandles(editorView(), command)) continue;
    host.enableMenuItem(command, commandBuilt(command));
  }
}

int dispatchCommand(CommandTarget& target, int command) {
  if (!isViewButton(command))
    if (const UpperView* view = shownUpperView())
      if (view->command && view->command(command)) return 1;
  const CommandHandlerEntry* e = handlerOf(command);
  if (e == nullptr || (e->built != nullptr && !e->built(command))) return 0;
  std::uint8_t guards = 0;
  commandGuards(command, guards);
  EngineState& s = engineState();
  if ((guards & GUARD_RECORDING) != 0 && sharedLoad(&s.recording) != 0) {
    messageBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok);
    return 1;
  }
  if ((guards & GUARD_THRU) != 0) requestThruNotesOff();
  e->handler(target, command);
  return 1;
}
