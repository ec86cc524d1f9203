#include "shell/startup.h"

#include <QApplication>
#include <QScreen>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/engine_interface.h"
#include "model/engine_state.h"
#include "files/song_file.h"
#include "platform/multimedia/multimedia.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/qt/qt_backend.h"
#include "platform/windowing/qt/qt_main_window.h"
#include "platform/windowing/windowing_backend.h"
#include "processing/track_undo.h"
#include "shell/engine_link.h"
#include "shell/program_state.h"
#include "shell/device_entries.h"
#include "shell/settings_apply.h"
#include "shell/shell_window.h"
#include "shell/signal_end.h"
#include "shell/single_instance.h"
#include "shell/transport_link.h"
#include "views/mouse_input.h"

namespace {

// Installs the Qt backend for the program's lifetime, unless the caller keeps its own.
class BackendScope {
 public:
  explicit BackendScope(bool keepInstalled) {
    if (!keepInstalled) previous_ = setWindowingBackend(&qt_), installed_ = true;
  }
  ~BackendScope() {
    if (installed_) setWindowingBackend(previous_);
  }
  void setWindow(QtMainWindow* window) { qt_.setMainWindow(window); }

 private:
  QtWindowingBackend qt_;
  WindowingBackend* previous_ = nullptr;
  bool installed_ = false;
};

Size primaryScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {640, 480};
  return {screen->size().width(), screen->size().height()};
}

// The current directory with its trailing separator, whatever its length.
std::string currentDirectory() {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return "./";
  std::string dir = cwd;
  std::free(cwd);
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

int runVelmora(const StartOptions& options) {
  BackendScope backend(options.keepInstalledBackend);
  resetProgramState();
  resetMouseState();

  // 1. The command line into filePath.
  filePath = options.commandLine;

  // 2, 3. One program per user.
  if (!acquireInstanceLock()) {
    messageBox("VELMORA is already running!", BoxIcon::Exclamation, BoxButtons::Ok);
    return 0;
  }
  struct LockScope {
    ~LockScope() { releaseInstanceLock(); }
  } lock;

  // 4 to 10: the engine record, the file buffer (a fixed block), settingsPath, the defaults, the
  // four directories, the settings file and the engine library with the song data. The record
  // starts zeroed, as it is when the library is loaded: a start after an earlier one in the same
  // process (the tests) must not find the old song's far pointers, which clean-up left behind.
  arenaBase = static_cast<std::uint8_t*>(GET_POINTER_TO_DLL_DATA());
  std::memset(&engineState(), 0, sizeof(EngineState));
  // Nor the undo copy of the old song's track, whose chain lay in the song memory built anew now.
  trackUndo() = TrackUndo{};
  const std::string directory = currentDirectory();
  composeStartSettingsPath(directory);
  const Size screen = options.screenSize ? *options.screenSize : primaryScreenSize();
  bool fromFile = false;
  // The remembered devices are found in the same lists the engine numbers them by.
  holdDeviceLists();
  const int engine = startEngine([&] {
    SettingsImage image = startupSettings(screen.width, screen.height, directory);
    fromFile = readSettingsFile(settingsPath, image);
    findRememberedDevices(image, fromFile, deviceEntryNames(DeviceDirection::Output),
                          deviceEntryNames(DeviceDirection::Input));
    applySettings(image);
  });
  releaseDeviceLists();
  dropPreparedSynth();  // made ahead for a device the engine did not open after all
  if (engine != 0) return 0;
  // A first start that plays on the built-in synth greets nobody with the setup message: a new
  // user without a MIDI keyboard has nothing to set up yet.
  if (!fromFile && engineState().hMidiOutA != 0) engineState().deviceMissing = 0;
  installTransportHooks();

  // 11. The main window; its creation runs WM_CREATE.
  ShellWindow procedure;
  auto window = std::make_unique<QtMainWindow>(procedure, commandBuilt);
  procedure.attach(*window);
  backend.setWindow(window.get());
  if (options.screenSize) window->setScreenSizeOverride(options.screenSize);
  if (options.beforeCreate) options.beforeCreate(*window);
  window->create(PROGRAM_TITLE, "MAIN_MENU", "VELMORA");

  // 12. The recent files now live in the File menu; the help file lies beside the program.
  recentFileArea = {};
  composeHelpPath(options.programFile);

  // 13. Timer 1.
  if (!procedure.startMainTimer()) {
    backend.setWindow(nullptr);
    window.reset();
    stopEngine();
    return 0;
  }

  // 14. Show; the double-click time; the accelerators.
  window->show();
  QApplication::setDoubleClickInterval(250);
  window->loadAccelerators("VELMORA");

  // 15. The message loop; a signal ends it as the program's own exit does.
  int code = 0;
  {
    const SignalEnd signalEnd([&procedure] { procedure.endOnSignal(); });
    code = QApplication::exec();
  }
  backend.setWindow(nullptr);
  if (!procedure.destroyed()) window->destroyWindow();
  return code;
}
