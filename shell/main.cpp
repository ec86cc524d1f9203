// velmora: the desktop program's entry.
#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell/start_ahead.h"
#include "shell/startup.h"

namespace {

const char* const usage =
    "Usage: velmora [FILE]\n"
    "A pattern-based MIDI sequencer. FILE is a song (.SNG) to load or a Standard MIDI File to\n"
    "import; without it DEFAULT.SNG is loaded when present.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// While the application object connects to the display, Qt's complaints are held back; when it
// cannot connect at all it ends the process, and this says so in one line instead, with the
// first line of Qt's first complaint (which names the display and what failed).
QByteArray firstComplaint;

void startingUp(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    if (firstComplaint.isEmpty()) firstComplaint = message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
    return;
  }
  if (firstComplaint.isEmpty())
    std::fputs("velmora: cannot open a display to show the window on\n", stderr);
  else
    std::fprintf(stderr, "velmora: cannot open a display to show the window on (%s)\n", firstComplaint.constData());
  _exit(1);
}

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
  const StartAhead ahead;
  const QtMessageHandler standard = qInstallMessageHandler(startingUp);
  QApplication app(argc, argv);
  qInstallMessageHandler(standard);
  const FontsAhead fonts;

  StartOptions options;
  // The program's own file, wherever it was started from: the help lies beside it.
  options.programFile = QCoreApplication::applicationFilePath().toStdString();
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') {
      options.commandLine = argv[i];
      break;
    }
  return runVelmora(options);
}
