// The windowing layer's backend on Qt: modal message boxes titled "Velmora" with the icon and
// buttons asked for, the standard open and save dialogs with the file kind's filters, the wait
// cursor, the title and recent-file entries of the main window, and the help window.
#pragma once

#include <QString>

#include <memory>

#include "platform/windowing/windowing_backend.h"

class QtMainWindow;
class QtHelpWindow;

class QtWindowingBackend : public WindowingBackend {
 public:
  QtWindowingBackend();
  ~QtWindowingBackend() override;
  // The window that owns the boxes and shows the title; null before it exists.
  void setMainWindow(QtMainWindow* window);

  BoxAnswer showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) override;
  std::optional<std::string> runFileDialog(const FileDialogRequest& request) override;
  void showCursor(CursorShape shape) override;
  void showWindowTitle(std::string_view title) override;
  void recentFilesChanged() override;
  void showHelp(const std::string& file) override;
  void closeHelp() override;
  // The help window while it exists, for tests.
  QtHelpWindow* helpWindow() const { return help_.get(); }

 private:
  QtMainWindow* window_ = nullptr;
  std::unique_ptr<QtHelpWindow> help_;
  QString title_;
  bool waitCursor_ = false;
  CursorShape shown_ = CursorShape::Arrow;
};

// The name filter line Qt shows as `description` and matches with `pattern` in either case
// ("*.*" matches every name, as on the system these filters were written for).
QString qtNameFilter(const FileFilter& filter);
