// The track list and the arrangement list on the whole engine (PlaybackFixture: loopback devices,
// manual clock), drawn into a recording drawing context, with a host whose keys, pointer path,
// clock, pop-up menu and name dialog the test scripts, and every message box answered by the
// test (an unexpected one fails it).
//
// The fields are the main window's table for a 7 x 16 font at zoom program 0 (unitW 8,
// unitH 16), with the lists' panels installed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "model/song_records.h"
#include "resources/virtual_keys.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/chain_checker.h"
#include "tests/support/scripted_windowing.h"
#include "tests/views/fake_window.h"
#include "views/arrangement_list.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"
#include "views/main_field_table.h"
#include "views/track_list.h"
#include "views/list_panels.h"
#include "views/transport_panel.h"
#include "views/upper_area.h"
#include "views/value_entry_box.h"

// A dialog whose edit control holds what the test types.
class TypingDialog : public DialogWindow {
 public:
  std::string text;
  Rect window{0, 0, 120, 30};
  DrawPoint movedTo{-1, -1};
  int maxChars = 0;
  int result = 0;

  void setItemText(int, std::string_view t) override { text = std::string(t); }
  std::string itemText(int) override { return text; }
  void checkItem(int, bool) override {}
  bool itemChecked(int) override { return false; }
  bool itemRect(int, Rect&) override { return false; }
  Rect windowRect() override { return window; }
  void moveTo(int x, int y) override { movedTo = {x, y}; }
  bool setTimer(int, int) override { return true; }
  void killTimer(int) override {}
  void postCommand(int) override {}
  void editItem(int, int chars) override { maxChars = chars; }
  void end(int r) override { result = r; }
  DrawPoint cursorPos() override { return {0, 0}; }
  DrawContext* beginDrawing() override { return nullptr; }
  void endDrawing() override {}
};

class ScriptedHost : public FakeHost {
 public:
  std::set<std::uint16_t> keys;     // keys held besides the left button
  std::deque<DrawPoint> path;       // the pointer's next positions, one per pump
  bool releaseAtPathEnd = true;     // the left button goes up when the path is used up
  int pumpMs = 10;                  // the clock moves on by this much per pump
  std::vector<std::string> menus;   // pop-up menus shown, "NAME x,y"
  int menuChoice = 0;
  std::deque<std::string> typedNames;  // answers of the name dialog, in order (OK each)
  std::vector<std::string> namesShown;  // what the dialog showed at its start
  DrawPoint lastDialogAt{-1, -1};
  int dialogMaxChars = 0;
  int scrollPos = -1;

  bool keyDown(std::uint16_t key) override {
    if (key == KEY_LBUTTON) return leftButton;
    return keys.count(key) != 0 || (key == KEY_SHIFT && shiftDown);
  }
  void pumpInput() override {
    ++pumps;
    now += pumpMs;
    if (!path.empty()) {
      cursor = path.front();
      path.pop_front();
    } else if (releaseAtPathEnd) {
      leftButton = false;
    }
  }
  void setCursorPos(int x, int y) override { cursor = {x, y}; }
  DrawPoint clientToScreen(DrawPoint p) override { return {p.x + 1000, p.y + 2000}; }
  int trackPopupMenu(std::string_view name, int x, int y) override {
    menus.push_back(std::string(name) + " " + std::to_string(x) + "," + std::to_string(y));
    return menuChoice;
  }
  void setScrollPos(int p) override { scrollPos = p; }
  int runDialog(const DialogTemplate& t, DialogProcedure& procedure) override {
    EXPECT_STREQ(t.name, "EditTextBox");
    TypingDialog dialog;
    procedure.onInit(dialog);
    namesShown.push_back(dialog.text);
    lastDialogAt = dialog.movedTo;
    dialogMaxChars = dialog.maxChars;
    if (typedNames.empty()) {
      ADD_FAILURE() << "the name dialog opened without a name to type";
      procedure.onCommand(dialog, DIALOG_CANCEL);
      return dialog.result;
    }
    dialog.text = typedNames.front();
    typedNames.pop_front();
    procedure.onCommand(dialog, DIALOG_OK);
    return dialog.result;
  }

  // The log lines of the drawing context since `from` that start with `prefix`.
  std::vector<std::string> drawn(std::size_t from, const std::string& prefix) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < dc.log.size(); ++i)
      if (dc.log[i].rfind(prefix, 0) == 0) out.push_back(dc.log[i]);
    return out;
  }
};

class ListPanelFixture : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    if (HasFatalFailure()) return;
    resetMouseState();
    resetTransportPanel();
    setWindowHost(&host);
    computeUnits({16, 7, 0}, 0);
    zoomProgram = 0;
    showMainFields();
    buildMainTree();
    installArrangementListPanel();
    installTrackListPanel();
    setCurrentDc(&host.dc);
    firstVisibleTrack = 0;
    highlightedTrack = 0;
    shownPattern = -1;
    drawnMuteMask = 0;
    for (std::int16_t& m : meterLength) m = 0;
  }
  void TearDown() override {
    ValueEntryBox box;
    closeEntryBox(box);
    setArrangementListPanel({});
    setTrackListPanel({});
    setCurrentDc(nullptr);
    setWindowHost(nullptr);
    PlaybackFixture::TearDown();
  }

  // Runs a panel operation that may wait for the engine.
  template <class Operation>
  void act(Operation operation) {
    program(operation);
  }

  static Rect rectOf(int id) { return mainFieldRect(id); }
  static std::string name(const char* n) { return std::string(n, strnlen(n, 11)); }

  // The last entry box: where it was and what it showed.
  std::string lastBox() const {
    if (host.entryRuns.empty()) return "no box";
    const FakeHost::EntryRun& run = host.entryRuns.back();
    return rectText(run.over) + " '" + run.shown + "' " + std::to_string(run.maxChars);
  }

  ScriptedWindowing windowing;
  ScriptedHost host;
};
