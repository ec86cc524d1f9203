// The windowing layer's backend on Qt: modal message boxes titled "Velmora" with the icon and
// buttons asked for, the standard open and save dialogs with the file kind's filters, the wait
// cursor, and the title and recent-file entries of the main window.
#pragma once

#include <QString>

#include "platform/windowing/windowing_backend.h"

class QtMainWindow;

class QtWindowingBackend : public WindowingBackend {
 public:
  // The window that owns the boxes and shows the title; null before it exists.
  void setMainWindow(QtMainWindow* window);

  BoxAnswer showMessageBox(std::string_view text, BoxIcon icon, BoxButtons buttons) override;
  std::optional<std::string> runFileDialog(const FileDialogRequest& request) override;
  void showCursor(CursorShape shape) override;
  void showWindowTitle(std::string_view title) override;
  void recentFilesChanged() override;

 private:
  QtMainWindow* window_ = nullptr;
  QString title_;
  bool waitCursor_ = false;
  CursorShape shown_ = CursorShape::Arrow;
};

// The name filter line Qt shows as `description` and matches with `pattern` in either case
// ("*.*" matches every name, as on the system these filters were written for).
QString qtNameFilter(const FileFilter& filter);
