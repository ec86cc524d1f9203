// The track list and the arrangement list on the whole engine (PlaybackFixture: loopback devices,
// manual clock), drawn into a recording drawing context, with a host whose keys, pointer path,
// clock, pop-up menu and name dialog the test scripts, and every message box answered by the
// test (an unexpected one fails it).
//
// The fields are those of the main window's table for a 7 x 16 font at zoom program 0
// (unitW 8, unitH 16), built here as the window's builder lays them out.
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
#include "views/panel_tree.h"
#include "views/track_list.h"
#include "views/value_fields.h"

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
    return keys.count(key) != 0;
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
    computeUnits({16, 7, 0}, 0);
    buildFields();
    setPanelTreeRoot(&fields[0]);
    setWindowHost(&host);
    setCurrentDc(&host.dc);
    setEntryBoxRunner(&ListPanelFixture::typeIntoEntryBox);
    typedEntries.clear();
    entryBoxes.clear();
    firstVisibleTrack = 0;
    highlightedTrack = 0;
    shownPattern = -1;
    drawnMuteMask = 0;
    for (std::int16_t& m : meterLength) m = 0;
    setTrackListHooks({});
    setArrangementHooks({});
  }
  void TearDown() override {
    setEntryBoxRunner(nullptr);
    setCurrentDc(nullptr);
    setWindowHost(nullptr);
    setPanelTreeRoot(nullptr);
    PlaybackFixture::TearDown();
  }

  // Runs a panel operation that may wait for the engine.
  template <class Operation>
  void act(Operation operation) {
    program(operation);
  }

  // The rectangle of a field as the test tree has it.
  static Rect rectOf(int id) { return panelFieldRect(id); }

  static std::string name(const char* n) { return std::string(n, strnlen(n, 11)); }

  // Entry box answers: the texts typed, in order; each box records its rectangle and text.
  static inline std::deque<std::string> typedEntries;
  static inline std::vector<std::string> entryBoxes;
  static bool typeIntoEntryBox(const Rect& over, char* text, std::size_t capacity) {
    entryBoxes.push_back(rectText(over) + " '" + text + "'");
    if (typedEntries.empty()) {
      ADD_FAILURE() << "an entry box opened without text to type";
      return false;
    }
    std::snprintf(text, capacity, "%s", typedEntries.front().c_str());
    typedEntries.pop_front();
    return true;
  }

  ScriptedWindowing windowing;
  ScriptedHost host;
  PanelField fields[40] = {};

 private:
  void buildFields() {
    const int W = unitW, H = unitH;
    int count = 0;
    auto add = [&](PanelField*& list, int id, int l, int t, int r, int b, int grow, int framed, int style,
                   int kind = FIELD_FRAME) -> PanelField& {
      PanelField& f = fields[count++];
      initField(f, id);
      f.state = 0;
      setFieldRect(f, shrinkRect({static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                                  static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)},
                                 -grow));
      f.framed = static_cast<std::int16_t>(framed);
      f.style = static_cast<std::int16_t>(style);
      f.kind = static_cast<std::int16_t>(kind);
      appendField(list, f);
      return f;
    };
    PanelField* root = nullptr;
    PanelField& f1 = add(root, 1, -32000, -32000, 32000, 32000, 0, 0, 0);
    PanelField& f13 = add(f1.firstChild, 13, 2 * W, 2 * H, 76 * W, 19 * H, H / 4 + 1, 1, 1);
    PanelField& f14 = add(f13.firstChild, 14, 2 * W, 2 * H, 25 * W, 19 * H, 1, 1, 1);
    add(f14.firstChild, 15, 6 * W, 2 * H, 19 * W, 3 * H - 1, 1, 0, 0, FIELD_BUTTON);
    add(f14.firstChild, 26, 23 * W, 3 * H, 25 * W, 19 * H, 1, 1, 1);
    add(f14.firstChild, 27, 23 * W, 2 * H, 25 * W, 3 * H - 1, 1, 0, 0, FIELD_BUTTON);
    PanelField& f16 = add(f14.firstChild, 16, 2 * W, 2 * H, 22 * W, 18 * H + H / 2, 1, 1, 1);
    add(f16.firstChild, 18, 2 * W, 4 * H, 7 * W, 13 * H, 0, 0, 0);
    add(f16.firstChild, 17, 7 * W + W / 4, 4 * H, 9 * W + W / 4 + 3 * W / 4, 13 * H, 0, 0, 0);
    add(f16.firstChild, 25, 10 * W, 4 * H, 22 * W, 13 * H, 0, 0, 0);
    add(f16.firstChild, 19, 2 * W, 14 * H, 15 * W, 15 * H, 1, 1, 1);
    add(f16.firstChild, 20, 2 * W, 17 * H, 15 * W, 18 * H, 1, 1, 1);
    add(f16.firstChild, 7, 17 * W, 14 * H, 21 * W, 15 * H, 1, 1, 1);
    add(f16.firstChild, 23, 19 * W + W / 4, 17 * H + H / 8, 21 * W + W / 4, 18 * H + H / 8, W / 2, 0, 0, FIELD_BUTTON);
    add(f16.firstChild, 24, 16 * W + W / 4, 17 * H + H / 8, 18 * W + W / 4, 18 * H + H / 8, W / 2, 0, 0, FIELD_BUTTON);
    add(f16.firstChild, 21, 16 * W + W / 4, 15 * H + H / 2 + H / 8, 18 * W + W / 4, 16 * H + H / 2 + H / 8, W / 2, 0, 0,
        FIELD_BUTTON);
    add(f16.firstChild, 22, 19 * W + W / 4, 15 * H + H / 2 + H / 8, 21 * W + W / 4, 16 * H + H / 2 + H / 8, W / 2, 0, 0,
        FIELD_BUTTON);
    PanelField& f28 = add(f13.firstChild, 28, 26 * W, 2 * H, 76 * W, 19 * H, 1, 1, 1);
    const int columns[][3] = {{31, 26 * W, 29 * W}, {35, 29 * W, 33 * W}, {33, 33 * W + W / 2, 37 * W},
                              {36, 37 * W, 50 * W}, {37, 50 * W, 54 * W}, {38, 54 * W, 58 * W},
                              {39, 59 * W, 62 * W}, {41, 62 * W, 66 * W}, {32, 66 * W, 70 * W},
                              {40, 70 * W, 73 * W}, {34, 73 * W, 76 * W}};
    for (const auto& c : columns) add(f28.firstChild, c[0], c[1], 3 * H, c[2], 19 * H, 0, 0, 0);
    add(f28.firstChild, 30, 50 * W - W / 2, 2 * H, 52 * W - W / 2, 3 * H, 1, 0, 1);
    add(f28.firstChild, 29, 37 * W, 2 * H, 50 * W - W / 2, 3 * H, 1, 0, 1);
  }
};
