/*
 * Builds Qt menus from the program's menu tables and lets the rest of the program address their
 * items by command number. fill() walks a table recursively and addCommand enters each item in
 * actions_, which check, enable, setText and item() search. A click reports its command through
 * chosen_, while available_ limits what may be enabled. Whatever deletes an action must also take
 * it out of actions_, or later lookups would return a dead pointer.
 */
#include "platform/windowing/qt/qt_menus.h"

#include "platform/windowing/recent_files.h"

namespace {

QString menuText(const char* text) { return QString::fromUtf8(text); }

// A path shown as a menu item: its own ampersands are no mnemonics.
QString recentItemText(int number, const std::string& path) {
  // The number is put in before the path is appended, so a percent sign in the path is not taken
  // for a placeholder. Number 2 and a shown path a&b give "&2  a&&b", displayed as "2  a&b" with 2
  // as the mnemonic.
  return QStringLiteral("&%1  ").arg(number) + QString::fromStdString(shownPath(path)).replace('&', "&&");
}

}  // namespace

QtMenus::QtMenus(std::function<bool(int)> available, std::function<void(int)> chosen)
    : available_(std::move(available)), chosen_(std::move(chosen)) {}

QtMenus::~QtMenus() = default;

QAction* QtMenus::addCommand(QMenu& menu, const MenuItem& item) {
  QAction* action = menu.addAction(menuText(item.text));
  const int command = item.command;
  action->setData(command);
  if (item.checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  action->setEnabled(available_ ? available_(command) : true);
  QObject::connect(action, &QAction::triggered, action, [this, action, command] {
    // A check mark changes only through the program (check()); the click itself only commands.
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    if (chosen_) chosen_(command);
  });
  // One action per command: when a command appears in several menus, the one added last is the one
  // found here.
  actions_[command] = action;
  return action;
}

void QtMenus::fill(QMenu& menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItemKind::Separator:
        menu.addSeparator();
        break;
      case MenuItemKind::Popup: {
        QMenu* sub = menu.addMenu(menuText(item.text));
        fill(*sub, item.items);
        break;
      }
      case MenuItemKind::Command:
        addCommand(menu, item);
        break;
    }
  }
}

// Returns false when there is no menu of that name. Top entries that are not popups are skipped.
bool QtMenus::buildBar(QMenuBar& bar, std::string_view name) {
  const MenuResource* resource = findMenu(name);
  if (resource == nullptr) return false;
  for (const MenuItem& top : resource->items) {
    if (top.kind != MenuItemKind::Popup) continue;
    QMenu* menu = bar.addMenu(menuText(top.text));
    fill(*menu, top.items);
    if (fileMenu_ == nullptr) fileMenu_ = menu;  // the first menu is File
  }
  return true;
}

// Uses only the contents of the resource's first entry, which must be a popup. Loading a name
// again replaces the menu kept under it.
bool QtMenus::loadPopup(std::string_view name) {
  const MenuResource* resource = findMenu(name);
  if (resource == nullptr || resource->items.empty() || resource->items[0].kind != MenuItemKind::Popup)
    return false;
  auto menu = std::make_unique<QMenu>();
  fill(*menu, resource->items[0].items);
  popups_[std::string(name)] = std::move(menu);
  return true;
}

void QtMenus::destroyPopups() {
  for (auto& [name, menu] : popups_)
    for (QAction* a : menu->findChildren<QAction*>()) actions_.erase(a->data().toInt());
  popups_.clear();
}

QMenu* QtMenus::popup(std::string_view name) const {
  const auto it = popups_.find(name);
  return it == popups_.end() ? nullptr : it->second.get();
}

// Waits until the menu closes. The result is 0 both for an unknown name and for a menu closed
// without a choice.
int QtMenus::trackPopup(std::string_view name, const QPoint& globalTopLeft) {
  QMenu* menu = popup(name);
  if (menu == nullptr) return 0;
  QAction* chosen = menu->exec(globalTopLeft);
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

QAction* QtMenus::item(int command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void QtMenus::check(int command, bool on) {
  if (QAction* a = item(command)) {
    // Qt ignores setChecked on an action that is not checkable, and items unchecked in the table
    // start that way.
    a->setCheckable(true);
    a->setChecked(on);
  }
}

bool QtMenus::checked(int command) const {
  QAction* a = item(command);
  return a != nullptr && a->isChecked();
}

void QtMenus::enable(int command, bool on) {
  // Asking to enable is not enough: a command that available_ refuses stays gray.
  if (QAction* a = item(command)) a->setEnabled(on && (!available_ || available_(command)));
}

bool QtMenus::enabled(int command) const {
  QAction* a = item(command);
  return a != nullptr && a->isEnabled();
}

void QtMenus::setText(int command, std::string_view text) {
  if (QAction* a = item(command)) a->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Removes the previous entries and adds the present list at the end of the File menu. Two files
// give a separator and two items, so three actions are kept for the next removal; an empty list
// leaves no separator behind.
void QtMenus::rebuildRecentFiles() {
  if (fileMenu_ == nullptr) return;
  for (QAction* a : recentActions_) {
    actions_.erase(a->data().toInt());
    fileMenu_->removeAction(a);
    delete a;
  }
  recentActions_.clear();
  const RecentFileList& list = recentFiles();
  if (list.count() == 0) return;
  QAction* separator = fileMenu_->addSeparator();
  // Command 0 lets the removal loop treat the separator like the file items.
  separator->setData(0);
  recentActions_.push_back(separator);
  for (int i = 0; i < list.count(); ++i) {
    const int command = list.commandNumber(i);
    QAction* a = fileMenu_->addAction(recentItemText(i + 1, list.path(i)));
    a->setData(command);
    a->setEnabled(list.enabled() && (!available_ || available_(command)));
    QObject::connect(a, &QAction::triggered, a, [this, command] {
      if (chosen_) chosen_(command);
    });
    actions_[command] = a;
    recentActions_.push_back(a);
  }
}
