// Menus from the resource tables: the main menu bar, the loaded pop-ups and the recent-file
// entries, with every item reachable by its command number.
#pragma once

#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/menus.h"

class QtMenus {
 public:
  // `available` tells whether a command's handler exists; items of the others are grayed.
  // `chosen` receives the command of every item the user picks.
  QtMenus(std::function<bool(int)> available, std::function<void(int)> chosen);
  ~QtMenus();

  // Fills the bar from the menu resource; false when there is no such resource.
  bool buildBar(QMenuBar& bar, std::string_view name);
  // Loads a pop-up resource and keeps its first sub-menu; false when there is none.
  bool loadPopup(std::string_view name);
  void destroyPopups();
  // Shows a loaded pop-up at a global point; returns the command chosen, 0 for none.
  int trackPopup(std::string_view name, const QPoint& globalTopLeft);
  QMenu* popup(std::string_view name) const;

  QAction* item(int command) const;
  void check(int command, bool checked);
  bool checked(int command) const;
  void enable(int command, bool enabled);
  bool enabled(int command) const;
  void setText(int command, std::string_view text);

  // Rebuilds the recent-file entries at the end of the File menu from the windowing layer's
  // list: a separator and "&n  path" items with the commands 3801 and up.
  void rebuildRecentFiles();

 private:
  void fill(QMenu& menu, std::span<const MenuItem> items);
  QAction* addCommand(QMenu& menu, const MenuItem& item);

  std::function<bool(int)> available_;
  std::function<void(int)> chosen_;
  std::map<int, QAction*> actions_;
  QMenu* fileMenu_ = nullptr;
  std::vector<QAction*> recentActions_;
  std::map<std::string, std::unique_ptr<QMenu>, std::less<>> popups_;
};
