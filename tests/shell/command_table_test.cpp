// The command table: which numbers it knows (every menu item, accelerator, recent-file entry and
// view button, and nothing else), how modules register their handlers, the guards it applies
// before a handler, and the order in which a shown view and the table see a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "model/engine_state.h"
#include "resources/accelerators.h"
#include "resources/menus.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"
#include "tests/views/main_window_fixture.h"
#include "views/push_buttons.h"
#include "views/upper_area.h"

namespace {

// Stands in for the program's window when a command is dispatched: a request to close is merely
// counted, so a test can read how often it came while nothing really closes, and news of a changed
// recent-file list is dropped.
class Target : public CommandTarget {
 public:
  explicit Target(WindowHost& host) : host_(host) {}
  WindowHost& host() override { return host_; }
  void sendClose() override { ++closes; }
  void recentFilesChanged() override {}
  int closes = 0;

 private:
  WindowHost& host_;
};

// What the probe handlers saw.
std::vector<int> called;
// Null except in the recording test, which points it at its own local RequestServer. TearDown sets
// it back to null, since the pointer would otherwise outlive that object and the next probe would
// read through it.
RequestServer* server = nullptr;
std::vector<int> thruServedAtCall;

// Notes the served count at the moment the handler runs. A count read after dispatchCommand()
// returns could not tell a release before the handler from one after it. Without a server the
// entry is -1, so both vectors stay the same length and index i means the same call in each.
void probe(CommandTarget&, int command) {
  called.push_back(command);
  thruServedAtCall.push_back(server != nullptr ? server->thruNotesOffServed() : -1);
}

// Descends into popups at any depth and takes the number of each command item; items of other
// kinds add nothing. Because the result is a set, a command found in several menus or also on a
// key counts once.
void collectMenu(std::span<const MenuItem> items, std::set<int>& out) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::Popup) collectMenu(item.items, out);
    if (item.kind == MenuItemKind::Command) out.insert(item.command);
  }
}

// Every command the program can send: the three menus, the accelerators, the recent-file
// entries and the view buttons.
std::set<int> commandsSent() {
  std::set<int> sent;
  for (const char* name : {"MAIN_MENU", "QUANT_MENU", "GM_MENU"}) collectMenu(findMenu(name)->items, sent);
  for (const Accelerator& a : findAccelerators("VELMORA")) sent.insert(a.command);
  for (int i = 0; i < RECENT_FILE_MAX; ++i) sent.insert(RECENT_FILE_FIRST + i);
  // Takes the view buttons as one unbroken run of numbers, both ends included. A button numbered
  // outside CMD_GRID to CMD_MIXER would have to be added here by hand.
  for (int c = CMD_GRID; c <= CMD_MIXER; ++c) sent.insert(c);
  return sent;
}

// The set swallows duplicates, so a number listed twice in the table makes it smaller than
// commandCount(). The first test uses that difference to find double entries.
std::set<int> tableCommands() {
  std::set<int> table;
  for (int i = 0; i < commandCount(); ++i) table.insert(commandAt(i));
  return table;
}

class CommandTable : public MainWindowFixture {
 protected:
  // The two vectors are globals and outlive a test, so each test has to start with them empty.
  void SetUp() override {
    MainWindowFixture::SetUp();
    called.clear();
    thruServedAtCall.clear();
  }
  void TearDown() override {
    server = nullptr;
    clearCommandHandlers();
    MainWindowFixture::TearDown();
  }
  Target target{host};
};

TEST_F(CommandTable, KnowsEveryCommandTheMenusKeysAndButtonsSendAndNoOther) {
  const std::set<int> sent = commandsSent();
  const std::set<int> table = tableCommands();
  std::vector<int> missing, extra;
  // set_difference needs both ranges sorted, which std::set guarantees. It is run in both
  // directions because each run finds only what the first range has and the second lacks.
  std::set_difference(sent.begin(), sent.end(), table.begin(), table.end(), std::back_inserter(missing));
  std::set_difference(table.begin(), table.end(), sent.begin(), sent.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "sent but not in the table: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << "in the table but sent by nothing: " << ::testing::PrintToString(extra);
  EXPECT_EQ(static_cast<int>(table.size()), commandCount()) << "a command is listed twice";
}

TEST_F(CommandTable, GuardsAreThoseOfTheFileCommands) {
  struct Row {
    int command;
    std::uint8_t guards;
  };
  const Row rows[] = {
      {1101, GUARD_RECORDING | GUARD_THRU}, {1102, GUARD_RECORDING | GUARD_THRU}, {1105, GUARD_RECORDING | GUARD_THRU},
      {1106, GUARD_RECORDING | GUARD_THRU}, {1107, GUARD_RECORDING | GUARD_THRU}, {1110, GUARD_RECORDING | GUARD_THRU},
      {1201, GUARD_RECORDING},              {3801, GUARD_RECORDING | GUARD_THRU}, {3808, GUARD_RECORDING | GUARD_THRU},
      {1120, 0}, {1, 0}, {3214, 0}, {5208, 0}, {2108, 0}, {3212, 0}, {3312, 0}, {4016, 0}, {101, 0},
  };
  for (const Row& r : rows) {
    // Starts at a value no unguarded row expects, so a lookup that returned true without writing
    // the guards could not pass for a row with 0.
    std::uint8_t guards = 0xFF;
    ASSERT_TRUE(commandGuards(r.command, guards)) << r.command;
    EXPECT_EQ(guards, r.guards) << r.command;
  }
  std::uint8_t guards = 0;
  EXPECT_FALSE(commandGuards(3304, guards)) << "no Preferences item has 3304";
  EXPECT_FALSE(commandGuards(3809, guards)) << "at most eight recent files";
}

TEST_F(CommandTable, EveryHandlerOfTheShellNamesACommandOfTheTable) {
  clearCommandHandlers(false);
  // The handlers were cleared just above, so the first registration finds every number free and
  // must succeed whole. It would return false if one entry named a number the table does not know.
  EXPECT_TRUE(registerCommandHandlers(menuCommands()));
  EXPECT_FALSE(registerCommandHandlers(menuCommands())) << "a second registration of the same commands";
}

TEST_F(CommandTable, ARegistrationTakesItsGoodEntriesAndRefusesTheOthers) {
  clearCommandHandlers(false);
  RequestServer engine;
  const CommandHandlerEntry entries[] = {
      {1107, 1108, probe},     // taken
      {3304, 3304, probe},     // not a command
      {1108, 1109, probe},     // 1108 is taken above
      {1110, 1110, nullptr},   // no handler
      {1201, 1201, probe},     // taken
  };
  // One bad entry makes the result false, but the good ones stay registered. The third entry is
  // refused as a whole: its range 1108 to 1109 meets the taken 1108, so 1109 stays without a
  // handler although it was free.
  EXPECT_FALSE(registerCommandHandlers(entries));
  for (int c : {1107, 1108, 1201}) EXPECT_TRUE(commandBuilt(c)) << c;
  for (int c : {1109, 1110, 3304}) EXPECT_FALSE(commandBuilt(c)) << c;
  EXPECT_EQ(dispatchCommand(target, 1109), 0);
  EXPECT_EQ(dispatchCommand(target, 3304), 0);
  EXPECT_TRUE(called.empty());
  EXPECT_EQ(dispatchCommand(target, 1108), 1);
  EXPECT_EQ(called, std::vector<int>{1108});
}

TEST_F(CommandTable, WhileRecordingTheGuardedCommandsOnlyShowTheMessage) {
  clearCommandHandlers(false);
  RequestServer engine;
  server = &engine;
  std::vector<CommandHandlerEntry> entries;
  // Gives each command a range of its own, first equal to last, so no two entries overlap. With
  // probe behind all of them, a guard that let a command through would show up in called.
  for (int i = 0; i < commandCount(); ++i) entries.push_back({static_cast<std::uint16_t>(commandAt(i)),
                                                              static_cast<std::uint16_t>(commandAt(i)), probe});
  ASSERT_TRUE(registerCommandHandlers(entries));
  sharedStore(&engineState().recording, std::int16_t{1});
  int refused = 0;
  for (int i = 0; i < commandCount(); ++i) {
    const int command = commandAt(i);
    std::uint8_t guards = 0;
    commandGuards(command, guards);
    if ((guards & GUARD_RECORDING) == 0) continue;
    windowing.expectBox("Can't do this while recording!", BoxIcon::Stop, BoxButtons::Ok, BoxAnswer::Ok);
    // A refused command still returns 1: showing the message counts as having dealt with it. A 0
    // is what a command without a handler gives.
    EXPECT_EQ(dispatchCommand(target, command), 1) << command;
    ++refused;
  }
  // The eight file commands are 1101, 1102 and 1105 to 1110, Clear Song is 1201, and the recent
  // files are 3801 to 3808, which makes 17 messages.
  EXPECT_EQ(refused, 8 + 1 + 8) << "the file commands, Clear Song and the recent files";
  EXPECT_TRUE(called.empty()) << "no guarded handler ran";
  EXPECT_EQ(engine.thruNotesOffServed(), 0) << "a refused command releases nothing";

  // Not recording: (S) releases the thru notes before its handler runs; (R) alone does not.
  sharedStore(&engineState().recording, std::int16_t{0});
  EXPECT_EQ(dispatchCommand(target, 1107), 1);
  EXPECT_EQ(dispatchCommand(target, 1201), 1);
  EXPECT_EQ(dispatchCommand(target, 3210), 1);
  // Fatal on a mismatch, because the lines below index thruServedAtCall, which has one entry for
  // each call in called.
  ASSERT_EQ(called, (std::vector<int>{1107, 1201, 3210}));
  EXPECT_EQ(thruServedAtCall[0], 1) << "served before the handler of 1107";
  EXPECT_EQ(thruServedAtCall[1], 1) << "Clear Song releases nothing";
  EXPECT_EQ(thruServedAtCall[2], 1);
}

// A view's own commands reach it before the table; the view buttons reach the table first.
int viewCommandsSeen = 0;
// Claims CMD_SOLO as well as 3217 on purpose: if the view were asked about a view button, it would
// take it and the table's probe would not run, so the test would fail.
int viewCommand(int id) {
  ++viewCommandsSeen;
  return id == 3217 || id == CMD_SOLO ? 1 : 0;
}

TEST_F(CommandTable, AShownViewSeesItsCommandsBeforeTheTableButNotTheViewButtons) {
  clearCommandHandlers(false);
  const CommandHandlerEntry entries[] = {{3217, 3217, probe}, {3218, 3218, probe}, {CMD_SOLO, CMD_SOLO, probe}};
  ASSERT_TRUE(registerCommandHandlers(entries));
  UpperView view;
  view.open = [](int) { showMixerFields(); };
  view.command = viewCommand;
  setMixerView(view);
  viewCommandsSeen = 0;

  EXPECT_EQ(dispatchCommand(target, 3217), 1);
  EXPECT_EQ(called, std::vector<int>{3217}) << "no view shown: the table";
  called.clear();
  ASSERT_TRUE(openMixerView());
  EXPECT_EQ(dispatchCommand(target, 3217), 1);
  EXPECT_TRUE(called.empty()) << "the view took it";
  EXPECT_EQ(dispatchCommand(target, 3218), 1);
  EXPECT_EQ(called, std::vector<int>{3218}) << "the view passed it on";
  EXPECT_EQ(dispatchCommand(target, CMD_SOLO), 1);
  EXPECT_EQ(called, (std::vector<int>{3218, CMD_SOLO})) << "a view button goes to the table";
  // Counts 3217 and 3218, both sent while the view was shown. The first 3217 came before it was
  // opened, and CMD_SOLO went past it.
  EXPECT_EQ(viewCommandsSeen, 2);
  closeUpperView();
}

TEST_F(CommandTable, ACommandWhoseHandlerCannotRunNowIsNotBuiltAndDoesNothing) {
  // "Grid" without an installed editor: its handler exists but cannot run.
  EXPECT_FALSE(commandBuilt(CMD_GRID));
  EXPECT_FALSE(commandBuilt(3214)) << "the Edit menu's Grid Editor sends Grid";
  // The handlers are not cleared in this test, so this goes to the program's own handler for 3214,
  // and the 0 shows that it was passed over. The main view must still be active afterwards.
  EXPECT_EQ(dispatchCommand(target, 3214), 0);
  EXPECT_NE(mainViewActive, 0);
  EXPECT_TRUE(commandBuilt(1));
  EXPECT_EQ(dispatchCommand(target, 1), 1);
  EXPECT_EQ(target.closes, 1);
}

}  // namespace
