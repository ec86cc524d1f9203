// The main window procedure: creation, paint, the 10 ms timer duties, mouse and key messages,
// commands, scrolling, the engine's posted messages, the close question and the orderly teardown.
#pragma once

#include "shell/commands.h"
#include "shell/engine_link.h"
#include "shell/transport_link.h"
#include "views/mouse_input.h"
#include "views/window_host.h"

class QtMainWindow;

inline constexpr int MAIN_TIMER_ID = 1;
inline constexpr int MAIN_TIMER_MS = 10;

class ShellWindow : public WindowProcedure, public MouseRouting, public CommandTarget {
 public:
  // The window this procedure serves; set before the window is created.
  void attach(QtMainWindow& window) { window_ = &window; }
  // The window's timer 1 (start-up step 13): false when Cancel gave up on it.
  bool startMainTimer();
  bool destroyed() const { return destroyed_; }
  // The end of a signal: as the close question's No, without the question; a song with changes
  // goes to its recovery file. Run from the event loop.
  void endOnSignal();

  // WindowProcedure.
  void onCreate() override;
  void onPaint(DrawContext& dc, const Rect& dirty) override;
  void onTimer(int id) override;
  void onMouse(MouseMessage message, int x, int y) override;
  void onKeyDown(std::uint16_t key, std::uint32_t keyData) override;
  void onCommand(int command) override;
  void onVScroll(ScrollRequest request, int position) override;
  void onMenuClosed() override {}
  void onSysColourChange() override;
  void onClose() override;
  void onDestroy() override;
  void onPostedMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;

  // MouseRouting: the main window's field table (views/main_routing.h).
  bool isDoubleClickField(int x, int y) override;
  void dispatchClick(int x, int y, int code) override;
  void dispatchDoubleClick(int x, int y) override;
  bool leftDownOpensMenu(int x, int y) override;
  void viewTick(int code) override;
  bool entryBoxOpen() override;

  // CommandTarget.
  WindowHost& host() override;
  void sendClose() override;
  void recentFilesChanged() override;

 private:
  void chooseInitialSong();
  void timerMouseDuty();
  void writeSettings();

  QtMainWindow* window_ = nullptr;
  TransportEngineHooks engineHooks_;
  bool destroyed_ = false;
  int signalEndWaits_ = 0;
};

// The song position's start: tick 3072 in pattern mode, the first arrangement entry's start in
// song mode.
Tick songStartPosition();
// Moves the song position to the start; the engine is located there.
void moveSongPositionToStart();
