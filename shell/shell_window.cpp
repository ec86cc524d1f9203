#include "shell/shell_window.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstring>

#include "model/engine_state.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "model/engine_requests.h"
#include "model/locate.h"
#include "model/name_tables.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/help_viewer.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "resources/menus.h"
#include "resources/virtual_keys.h"
#include "shell/about_box.h"
#include "shell/key_commands.h"
#include "shell/menu_commands.h"
#include "shell/program_state.h"
#include "shell/settings_apply.h"
#include "shell/song_recovery.h"
#include "views/field_drawing.h"
#include "views/main_field_table.h"
#include "views/main_routing.h"
#include "views/push_buttons.h"
#include "views/list_panels.h"
#include "views/transport_panel.h"
#include "views/value_entry_box.h"
#include "shell/view_setup.h"
#include "views/layout_units.h"
#include "views/track_list.h"
#include "views/track_list_scroll.h"
#include "views/view_bitmaps.h"
#include "views/zoom_program.h"

namespace {

constexpr const char* UNTITLED = UNTITLED_SONG;
constexpr const char* DEFAULT_SONG = "DEFAULT.SNG";

// The file name and extension of a path.
const char* fileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The last three characters of the path, in capitals.
bool endsWithType(const char* path, const char* type) {
  const std::size_t n = std::strlen(path);
  if (n < 3) return false;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(path[n - 3 + i])) != type[i]) return false;
  return true;
}

// The handler's drawing context for the duration of a message that draws.
class HandlerDrawing {
 public:
  explicit HandlerDrawing(WindowHost& host) : host_(host), dc_(host.beginDrawing()) {
    if (dc_ == nullptr) return;
    setCurrentDc(dc_);
    dc_->setTextAlign(TextAlign::Right);
    dc_->setTransparent(true);
  }
  ~HandlerDrawing() {
    if (dc_ == nullptr) return;
    setCurrentDc(nullptr);
    host_.endDrawing();
  }

 private:
  WindowHost& host_;
  DrawContext* dc_;
};

}  // namespace

WindowHost& ShellWindow::host() { return *window_; }

void ShellWindow::sendClose() { window_->close(); }

void ShellWindow::recentFilesChanged() { window_->recentFilesChanged(); }

bool ShellWindow::startMainTimer() {
  while (!window_->setTimer(MAIN_TIMER_ID, MAIN_TIMER_MS))
    if (messageBox("Too many clocks or timers!", BoxIcon::Exclamation, BoxButtons::RetryCancel) ==
        BoxAnswer::Cancel)
      return false;
  return true;
}

void ShellWindow::onCreate() {
  WindowHost& h = host();
  engineState().hwndMain = 1;

  // The remembered recent files, the eighth first, so that the first ends on top.
  for (int i = 7; i >= 0; --i)
    if (!recentFileArea[i].empty()) addRecentFile(recentFileArea[i]);
  window_->recentFilesChanged();

  // Units and fonts for the zoom program, then the remembered place and size.
  setUpUnitsAndFonts(h);
  const Size screen = h.screenSize();
  const WindowPlacement place = placeRememberedWindow(rememberedWindow, screen.width, screen.height);
  h.moveWindow(place.left, place.top, place.width, place.height);
  setFileDialogExtension(0, "sng");

  window_->loadPopupMenu("QUANT_MENU");
  window_->loadPopupMenu("GM_MENU");
  for (int command = GM_PROGRAM_FIRST; command <= GM_PROGRAM_LAST; ++command)
    h.setMenuItemText(command, programName(command - GM_PROGRAM_FIRST));

  setClearSongViewReset([] {
    resetTrackListView();
    updatePushButtonStates();
  });
  setClearSongSoloOff(switchSoloOff);
  h.setScrollRange(0, TRACK_SCROLL_MAX);
  h.setScrollPos(0);
  firstVisibleTrack = 0;
  checkPreferenceMarks(h);
  loadViewBitmaps(h);

  // The views: their seams, the field tree and the push buttons, rebuilt on a zoom change.
  setWindowHost(&h);
  installEntryBoxRunner();
  resetTransportPanel();
  installViewSeams();
  buildMainTree();
  createPushButtons();
  setViewLayout({&destroyPushButtons, [] {
                   buildMainTree();
                   createPushButtons();
                 }});
  enableCommandItems(h);

  chooseInitialSong();
  locateAtStart(songStartPosition());
}

void ShellWindow::chooseInitialSong() {
  std::string display;
  if (!filePath.empty()) {
    display = fileNamePart(filePath.c_str());
  } else {
    filePath = DEFAULT_SONG;
    display = DEFAULT_SONG;
  }
  const int probe = fileOpen(filePath.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (probe == FILE_ERROR) {
    setWindowTitle(UNTITLED);
    setSongFileName(UNTITLED);
    return;
  }
  fileClose(probe);
  // A file that did not load leaves the empty song; it is not offered under the file's name.
  if (endsWithType(filePath.c_str(), "SNG") && loadSong(1) == 1) {
    setWindowTitle(display);
    setSongFileName(display);
    return;
  }
  if (endsWithType(filePath.c_str(), "MID") && importMidiFile(1, 0, 1) == 1) {
    setWindowTitle(display);
    if (display.size() > 2) display.replace(display.size() - 3, 3, "SNG");
    setSongFileName(display);
    return;
  }
  setWindowTitle(UNTITLED);
  setSongFileName(UNTITLED);
}

Tick songStartPosition() { return sharedLoad(&engineState().songMode) != 0 ? entryStart(0) : 3072; }

void moveSongPositionToStart() { locate(songStartPosition()); }

void ShellWindow::onPaint(DrawContext& dc, const Rect& dirty) {
  setCurrentDc(&dc);
  dc.setTransparent(true);
  selectFont(dc, FONT_NORMAL);
  dc.setTextAlign(TextAlign::Right);
  drawMainTree();
  if (const UpperView* view = shownUpperView())
    if (view->paint) view->paint(dirty);
  setCurrentDc(nullptr);
}

void ShellWindow::onTimer(int id) {
  if (id != MAIN_TIMER_ID || destroyed_) return;
  if (splashPending != 0) {
    splashPending = 0;
    showAboutBox(host());
    reportMissingDevices();
  }
  requeueReturnedInputBuffers();
  if (timerMouseReady != 0) timerMouseDuty();
}

void ShellWindow::timerMouseDuty() {
  timerMouseReady = 0;
  {
    HandlerDrawing drawing(host());
    pollMouse(*this, host());
  }
  timerMouseReady = 1;
}

bool ShellWindow::isDoubleClickField(int x, int y) { return ::isDoubleClickField(x, y); }
void ShellWindow::dispatchClick(int x, int y, int code) { ::dispatchClick(x, y, code); }
void ShellWindow::dispatchDoubleClick(int x, int y) {
  HandlerDrawing drawing(host());
  ::dispatchDoubleClick(x, y);
}
bool ShellWindow::leftDownOpensMenu(int x, int y) { return ::leftDownOpensMenu(x, y); }
bool ShellWindow::entryBoxOpen() { return ::entryBoxOpen != 0; }

void ShellWindow::viewTick(int code) {
  // The engine's flags are polled in every view: the transport mirrors the engine whichever
  // view is shown.
  pollEngine(engineHooks_);
  transportTick(code);
  if (mainViewActive != 0) {
    if (arrangementListPanel().tick) arrangementListPanel().tick(code);
    if (trackListPanel().tick) trackListPanel().tick(code);
  } else if (const UpperView* view = shownUpperView()) {
    if (view->tick) view->tick(code);
  }
}

void ShellWindow::onMouse(MouseMessage message, int x, int y) {
  if (message == MouseMessage::Move) {
    // A held button belongs to the handler acting on it; the view's cursor waits for its end.
    if (leftDown != 0 || rightDown != 0) return;
    const UpperView* view = shownUpperView();
    if (view == nullptr || view->mouseMove == nullptr) return;
    HandlerDrawing drawing(host());
    view->mouseMove(x, y);
    return;
  }
  mouseMessage(*this, message, x, y, host().milliseconds());
}

void ShellWindow::onKeyDown(std::uint16_t key, std::uint32_t keyData) {
  HandlerDrawing drawing(host());
  if (keyCommand(*this, key, keyData)) return;
  if (const UpperView* view = shownUpperView())
    if (view->key) view->key(key, keyData);
}

void ShellWindow::onCommand(int command) {
  if (window_->clientWidget() != nullptr) window_->clientWidget()->setFocus();
  HandlerDrawing drawing(host());
  dispatchCommand(*this, command);
}

void ShellWindow::onVScroll(ScrollRequest request, int position) {
  if (mainViewActive == 0) return;
  HandlerDrawing drawing(host());
  scrollTrackList(request, request == ScrollRequest::Thumb ? position : -1);
}

void ShellWindow::onSysColourChange() { host().invalidateAll(); }

void ShellWindow::onClose() {
  const BoxAnswer answer =
      messageBox("Do you want to save your song before closing?", BoxIcon::Question, BoxButtons::YesNoCancel);
  if (answer == BoxAnswer::Cancel) return;
  if (answer == BoxAnswer::Yes && saveSong() == 0) return;
  // The editor and the mixer close with their views; the transport stops here.
  EngineState& e = engineState();
  if (sharedLoad(&e.stopped) == 0) {
    sharedStore(&e.stopped, std::int16_t{1});
    requestAllNotesOff();
  }
  writeSettings();
  window_->destroyWindow();
}

void ShellWindow::endOnSignal() {
  if (destroyed_) return;
  // A question, dialog or menu open at the signal is answered as Cancel; the end follows once its
  // loop has returned to the main one (tried for two seconds, then the end goes on regardless).
  QWidget* open = QApplication::activePopupWidget();
  if (open == nullptr) open = QApplication::activeModalWidget();
  if (open != nullptr && signalEndWaits_++ < 100) {
    if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
    else open->close();
    QTimer::singleShot(20, [this] { endOnSignal(); });
    return;
  }
  {
    HandlerDrawing drawing(host());
    // The transport's Stop: every note released and the pedal up, a recording taken over.
    if (sharedLoad(&engineState().stopped) == 0) stopButton();
    writeSettings();
    saveRecoveryFile();
  }
  window_->destroyWindow();
}

void ShellWindow::writeSettings() {
  const Rect r = host().windowRect();
  writeSettingsFile(settingsPath, currentSettings({r.left, r.top, r.right - r.left, r.bottom - r.top}));
}

void ShellWindow::onDestroy() {
  destroyed_ = true;
  closeHelp();
  closeUpperView();
  destroyPushButtons();
  setViewLayout({nullptr, nullptr});
  window_->deleteFonts();
  window_->destroyPopupMenus();
  stopEngine();
  window_->killTimer(MAIN_TIMER_ID);
  setWindowHost(nullptr);
  QCoreApplication::exit(0);
}

void ShellWindow::onPostedMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  handleEngineMessage({0, message, wParam, lParam});
}
