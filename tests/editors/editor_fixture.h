// The editor view without a toolkit: song memory as the engine library sets it up, the start-up
// song structure (tempo and signature tracks), the units of the default font at zoom program 0
// (unitW 8, unitH 16), a fake window whose clock, pointer, buttons and modifier keys follow a
// script as the handlers pump input, every message box answered by the test's script, and a
// stand-in for the engine's one-message service that records what was auditioned.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "editors/editor_frame.h"
#include "editors/grid_editor.h"
#include "editors/step_input.h"
#include "model/chain_walk.h"
#include "model/engine_state.h"
#include "model/time_base.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "model/song_structure.h"
#include "processing/track_undo.h"
#include "resources/virtual_keys.h"
#include "tests/support/chain_builder.h"
#include "tests/support/chain_checker.h"
#include "tests/support/scripted_windowing.h"
#include "tests/support/test_song.h"
#include "tests/views/fake_window.h"
#include "views/field_drawing.h"
#include "views/layout_units.h"
#include "views/mouse_input.h"

// A window host whose input follows a script on the host's own clock: each pump moves the
// clock on by 10 ms and applies the steps that are due.
class ScriptHost : public FakeHost {
 public:
  struct Step {
    std::int32_t at;
    int x, y;
    bool left = false, right = false;
  };
  std::vector<Step> script;
  std::size_t nextStep = 0;
  bool left = false, right = false;
  bool shift = false, control = false, alt = false;
  std::vector<std::pair<int, bool>> menuChanges;

  bool keyDown(std::uint16_t key) override {
    switch (key) {
      case KEY_LBUTTON: return left;
      case KEY_RBUTTON: return right;
      case KEY_SHIFT: return shift;
      case KEY_CONTROL: return control;
      case KEY_ALT: return alt;
      default: return false;
    }
  }
  std::function<void()> onPump;  // called on every pump, before the script moves on
  void pumpInput() override {
    if (onPump) onPump();
    now += 10;
    while (nextStep < script.size() && script[nextStep].at <= now) {
      const Step& s = script[nextStep++];
      cursor = {s.x, s.y};
      left = s.left;
      right = s.right;
    }
    // A script that ran out releases the buttons, so no handler waits for ever.
    if (nextStep >= script.size() && now > lastStepAt() + 1000) left = right = false;
  }
  void enableMenuItem(int command, bool enabled) override { menuChanges.push_back({command, enabled}); }
  // A modal dialog: the test's answer (without one, Cancel).
  std::function<int(const DialogTemplate&, DialogProcedure&)> dialog;
  int runDialog(const DialogTemplate& t, DialogProcedure& procedure) override {
    return dialog ? dialog(t, procedure) : FakeHost::runDialog(t, procedure);
  }
  std::int32_t lastStepAt() const { return script.empty() ? 0 : script.back().at; }
};

// A note-off carrying the editor's selection mark.
inline ChainEvent selected(ChainEvent e) {
  e.ext = 0x80;
  return e;
}

struct Audition {
  int status, data1, data2, port;
  bool operator==(const Audition&) const = default;
};

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpTestSong(2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(startUpSongStructure(), 1);
    songSettings() = SongSettings{};
    preferences() = Preferences{};
    trackUndo() = TrackUndo{};
    computeUnits({16, 7, 0}, 0);
    setWindowHost(&host);
    setCurrentDc(&host.dc);
    resetMouseState();
    resetEditorFrame();
    resetGridEditor();
    installGridEditor();
    EngineState& s = engineState();
    s.currentPattern = 0;
    s.currentTrack = 0;
    s.tickPos = SONG_START;
    s.stopped = 1;
    server_ = std::thread([this] { serveAuditions(); });
  }

  void TearDown() override {
    quit_.store(true);
    server_.join();
    closeEditor();
    setCurrentDc(nullptr);
    setWindowHost(nullptr);
    tearDownTestSong();
  }

  // Installs the track and opens the grid editor on it, then lets one tick position it.
  void openGrid(const std::vector<ChainEvent>& events, int pattern = 0, int track = 0) {
    installTrack(pattern, track, events);
    engineState().currentTrack = static_cast<std::int16_t>(track);
    editorMode = EDITOR_MODE_GRID;
    ASSERT_EQ(openEditor(pattern, track), 1);
    tick();
  }

  void tick() { editorTick(0); }

  GridGeometry geometry() { return gridGeometry(); }
  int xOf(int pitch) { return xOfPitch(geometry(), pitch) + 2; }
  int yOf(Tick tick) { return yOfTick(geometry(), tick); }

  // A press of `code` at (x, y) as the mouse poll dispatches it; the buttons go up at `release`
  // ms after the press, and the pointer follows `moves` (ms after the press, x, y) meanwhile.
  void press(int code, int x, int y, int release, std::vector<ScriptHost::Step> moves = {}) {
    const std::int32_t start = host.now;
    host.script.clear();
    host.nextStep = 0;
    for (ScriptHost::Step s : moves) {
      s.at += start;
      s.left = (code & 1) != 0;
      s.right = (code & 2) != 0;
      host.script.push_back(s);
    }
    const int endX = moves.empty() ? x : moves.back().x, endY = moves.empty() ? y : moves.back().y;
    host.script.push_back({start + release, endX, endY, false, false});
    host.cursor = {x, y};
    host.left = (code & 1) != 0;
    host.right = (code & 2) != 0;
    leftDown = host.left ? 1 : 0;
    rightDown = host.right ? 1 : 0;
    editorClick(x, y, code, false);
    // The handler returns once the action ends; the rest of the script plays out.
    while (host.left || host.right) host.pumpInput();
    leftDown = rightDown = 0;
    tick();
  }

  static std::vector<ChainEvent> trackEvents(int pattern = 0, int track = 0) {
    return decodeChain(trackRecord(pattern, track).firstEvent);
  }
  static ::testing::AssertionResult poolOk() {
    const TrackUndo& undo = trackUndo();
    if (undo.undoValid && undo.undoRecord.hasData) return poolIsConsistent({undo.undoRecord.firstEvent});
    return poolIsConsistent();
  }
  // The note-on at the given time and pitch in the edited track.
  static FarPtr noteAt(Tick time, int pitch) {
    for (FarPtr e = editTrackFirst; !isChainEnd(e); e = nextEvent(e))
      if (getTime(e) == static_cast<std::uint32_t>(time) && getKind(e) >= 0x90 && getKind(e) <= 0x9F && getData1(e) == pitch)
        return e;
    return 0;
  }

  // What was auditioned, once the stand-in has served the last request.
  std::vector<Audition> auditions() {
    for (int i = 0; i < 100000 && sharedLoad(&engineState().reqSendOne, std::memory_order_acquire) != 0; ++i)
      std::this_thread::yield();
    std::lock_guard<std::mutex> hold(auditionLock_);
    return heard_;
  }

  ScriptHost host;
  ScriptedWindowing windowing;

 private:
  void serveAuditions() {
    EngineState& s = engineState();
    while (!quit_.load()) {
      if (sharedLoad(&s.reqSendOne, std::memory_order_acquire) != 0) {
        std::lock_guard<std::mutex> hold(auditionLock_);
        heard_.push_back({sharedLoad(&s.oneStatus), sharedLoad(&s.oneData1), sharedLoad(&s.oneData2), sharedLoad(&s.onePort)});
        sharedStore(&s.reqSendOne, std::uint8_t{0}, std::memory_order_release);
      }
      // The engine's other requests the edits wait for are served at once.
      for (std::uint8_t* request : {&s.reqThruNotesOff, &s.reqTrackNotesOff, &s.reqAllNotesOff})
        if (sharedLoad(request) != 0) sharedStore(request, std::uint8_t{0}, std::memory_order_release);
      std::this_thread::yield();
    }
  }
  std::thread server_;
  std::atomic<bool> quit_{false};
  std::mutex auditionLock_;
  std::vector<Audition> heard_;
};
