// The seam between the program and the windowing system that shows it.
//
// A backend shows what needs a screen (or a terminal, or a test script): message boxes, the
// standard open and save dialogs, the cursor and the window caption. What the program's menus
// and dialogs read back (the recent-file list, the dialog filter, the current title and cursor)
// is state shared by every backend and lives in the files beside this one.
//
// Backends: Qt (the program), console (vlmtool, the default until another is installed) and
// scripted (tests). Everything here runs on the program's thread, never in an engine callback.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/windowing/message_box.h"

// Caption of every message box and the start of the window title.
inline constexpr std::string_view PROGRAM_TITLE = "Velmora";

// The resource cursors beside the arrow and the wait cursor: "MOVE_CURSOR", "PENCIL", "ERASER",
// "MAGNIFY_GLAS", "POINT_FING".
enum class CursorShape { Arrow, Wait, Move, Pencil, Eraser, Magnifier, PointingFinger };

// One line of a dialog's file-type box: its description and its pattern.
struct FileFilter {
  std::string_view description;  // "Song Files (*.SNG)"
  std::string_view pattern;      // "*.sng"
};

enum class FileDialogMode {
  Open,  // the chosen file must exist
  Save,  // choosing an existing file asks before it is replaced
};

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::Open;
  std::string initialDirectory;  // empty: the current directory
  std::string proposedName;      // the name the dialog starts with (may be empty)
  int fileType = 0;              // the type chosen by setFileDialogExtension
  std::span<const FileFilter> filters;
  std::string defaultExtension;  // added by the dialog to a typed name without one
};

class WindowingBackend {
 public:
  virtual ~WindowingBackend() = default;
  // A modal box captioned PROGRAM_TITLE; returns the button chosen, which is one of `buttons`.
  virtual BoxAnswer showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) = 0;
  // The full path chosen, or nothing on cancel.
  virtual std::optional<std::string> runFileDialog(const FileDialogRequest& request) = 0;
  virtual void showCursor(CursorShape shape) = 0;
  // `title` is the whole caption, already composed and cut to length.
  virtual void showWindowTitle(std::string_view title) = 0;
  // The recent-file list changed (recent_files.h); a backend with menus rebuilds its items.
  virtual void recentFilesChanged() {}
  // Shows the help page `file` (an HTML file) in the help window, opening it when it is not
  // open; closeHelp closes it (help_viewer.h). A backend without a screen shows nothing.
  virtual void showHelp(const std::string& /*file*/) {}
  virtual void closeHelp() {}
};

// The active backend; the console backend until one is installed.
WindowingBackend& windowingBackend();
// Installs `backend` (nullptr: the console backend again) and returns the one it replaces. The
// caller keeps ownership and must reinstall another before destroying it.
WindowingBackend* setWindowingBackend(WindowingBackend* backend);

// The answer that changes nothing: Cancel where the box has it, otherwise No, otherwise OK.
BoxAnswer safeAnswer(BoxButtons buttons);
// Whether `answer` is one of the buttons of `buttons`.
bool answerFits(BoxButtons buttons, BoxAnswer answer);
// Names as a terminal or a test report shows them: "Stop", "Yes/No/Cancel", "OK".
const char* boxIconName(BoxIcon icon);
const char* boxButtonsName(BoxButtons buttons);
const char* boxAnswerName(BoxAnswer answer);

// Back to the state at window creation: arrow cursor, title "Velmora", empty recent list (items
// enabled), song-file filter with extension "sng", remembered paths on. Tests start from here.
void resetWindowingState();
