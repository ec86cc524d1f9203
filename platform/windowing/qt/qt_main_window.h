// The program's one main window on Qt: a menu bar from "MAIN_MENU", a client area whose paint,
// mouse and key events reach the window procedure, a vertical scroll bar, timers by id, the
// accelerator table applied before any key reaches the procedure (a grayed command's key goes on
// to it), and the engine's posted messages delivered to it.
//
// The client area draws into a backing image, so that handlers can draw at once outside a paint
// (beginDrawing), as the field machinery does after a click; a paint shows the image.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QMainWindow>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>

#include "platform/windowing/qt/qt_draw_context.h"
#include "platform/windowing/qt/qt_menus.h"
#include "platform/windowing/qt/qt_timers.h"
#include "resources/accelerators.h"
#include "views/window_host.h"

class QtMainWindow : public QMainWindow, public WindowHost {
 public:
  // `commandAvailable` tells which commands have a handler; menu items of the others are grayed.
  QtMainWindow(WindowProcedure& procedure, std::function<bool(int)> commandAvailable);
  ~QtMainWindow() override;

  // The window's creation: class icon and background, caption, menu, scroll bar; then the
  // procedure's onCreate runs, before the window is shown.
  void create(std::string_view caption, std::string_view menuName, std::string_view iconName);
  // The procedure's onDestroy, then the window goes away; the loop ends with postQuit.
  void destroyWindow();
  bool isDestroyed() const { return destroyed_; }
  // The accelerator table used from now on (empty when there is none of that name).
  void loadAccelerators(std::string_view name);
  // Pop-up menus kept for trackPopupMenu.
  bool loadPopupMenu(std::string_view name) { return menus_.loadPopup(name); }
  void destroyPopupMenus() { menus_.destroyPopups(); }
  QtMenus& menus() { return menus_; }
  // Rebuilds the File menu's recent-file entries from the windowing layer's list.
  void recentFilesChanged() { menus_.rebuildRecentFiles(); }

  // For tests and start-up: the clock, screen and font the host reports (defaults: the
  // multimedia timer's millisecond clock, the primary screen, the application font).
  void setClock(std::function<std::int32_t()> clock) { clock_ = std::move(clock); }
  void setScreenSizeOverride(std::optional<Size> size) { screenOverride_ = size; }
  void setWindowFontMetricsOverride(std::optional<TextMetrics> m) { fontOverride_ = m; }
  void setKeyStateOverride(std::function<bool(std::uint16_t)> keyDown) { keyOverride_ = std::move(keyDown); }
  // Grabs the whole window as it is shown now.
  QImage screenshot();
  QWidget* clientWidget() const;
  const QtDrawingResources& drawingResources() const { return resources_; }
  int vScrollPosition() const;
  bool hasTimer(int id) const { return timers_.has(id); }

  // WindowHost.
  Size screenSize() override;
  Rect windowRect() override;
  Rect clientRect() override;
  void moveWindow(int x, int y, int width, int height) override;
  TextMetrics windowFontMetrics() override;
  void invalidate(const Rect* r, bool erase) override;
  DrawContext* beginDrawing() override;
  void endDrawing() override;
  void createFonts(std::span<const FontSpec, 4> fontTable) override;
  void deleteFonts() override;
  BitmapHandle loadBitmap(std::string_view name) override;
  Size bitmapSize(BitmapHandle bitmap) override;
  bool setTimer(int id, int milliseconds) override;
  void killTimer(int id) override;
  DrawPoint cursorPos() override;
  void setCursorPos(int x, int y) override;
  DrawPoint clientToScreen(DrawPoint p) override;
  bool keyDown(std::uint16_t key) override;
  std::int32_t milliseconds() override;
  void pumpInput() override;
  void checkMenuItem(int command, bool checked) override { menus_.check(command, checked); }
  bool menuItemChecked(int command) override { return menus_.checked(command); }
  void enableMenuItem(int command, bool enabled) override { menus_.enable(command, enabled); }
  bool menuItemEnabled(int command) override { return menus_.enabled(command); }
  void setMenuItemText(int command, std::string_view text) override { menus_.setText(command, text); }
  int trackPopupMenu(std::string_view menuName, int x, int y) override;
  void setScrollRange(int low, int high) override;
  void setScrollPos(int position) override;
  void showScrollBar(bool shown) override;
  int runDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) override;
  void runEntryBox(const Rect& over, char* text, std::size_t capacity, int maxChars) override;
  bool createPushButton(int command, std::string_view caption, int x, int y, int width, int height) override;
  bool destroyPushButton(int command) override;
  void setPushButtonHighlight(int command, bool pushed) override;
  void enablePushButton(int command, bool enabled) override;

  // For tests: the push button of a command (null when there is none), and the entry box while
  // it is open.
  QPushButton* pushButton(int command) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Client;
  friend class Client;
  void paintClient(QPainter& onImage, const QRegion& region);
  void resizeBacking(const QSize& size);
  void key(QKeyEvent* event);
  void deliverPostedMessages();

  WindowProcedure& procedure_;
  QtMenus menus_;
  Client* client_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QtDrawingResources resources_;
  QImage backing_;
  QRegion eraseRegion_;
  // What the procedure must paint again: invalidated, or new after a resize. Other updates only
  // show the image, which already holds what the handlers drew.
  QRegion invalidRegion_;
  QPainter* painter_ = nullptr;
  std::unique_ptr<QtDrawContext> dc_;
  int drawDepth_ = 0;
  QtTimers timers_{*this};
  QTimer postedMessages_;
  std::span<const Accelerator> accelerators_;
  std::set<std::uint16_t> keysDown_;
  std::function<std::int32_t()> clock_;
  std::optional<Size> screenOverride_;
  std::optional<TextMetrics> fontOverride_;
  std::function<bool(std::uint16_t)> keyOverride_;
  std::map<int, QPushButton*> pushButtons_;
  bool destroyed_ = false;
};
