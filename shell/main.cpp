// velmora: the desktop program's entry.
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

#include "engine/engine_interface.h"

namespace {

const char* const usage =
    "Usage: velmora [FILE]\n"
    "A pattern-based MIDI sequencer. FILE is a song (.SNG) to load or a Standard MIDI File to\n"
    "import; without it DEFAULT.SNG is loaded when present.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("velmora %s\n", VLM_VERSION);
      return 0;
    }
  }
  // Qt aborts when it cannot reach a display; say so in one line instead.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::fputs("velmora: no display to open a window on (DISPLAY is not set)\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Velmora");
  window.resize(800, 600);
  window.show();
  return app.exec();
}
