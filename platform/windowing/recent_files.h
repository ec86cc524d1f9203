// The recent-file list at the end of the File menu: at most eight song and MIDI files, newest
// first. Item n (1..8) has command number 3800 + n and the text "&n  path" (the path starts at
// the fifth character). The list is model state; the active backend is told when it changes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int RECENT_FILES_MAX = 8;
inline constexpr int RECENT_FILE_FIRST_COMMAND = 3801;

class RecentFileList {
 public:
  // Puts `path` on top and moves the others down; the oldest drops out of a full list. A path
  // already listed changes nothing (the list is not reordered). Returns whether it changed.
  bool add(std::string_view path);
  int count() const { return count_; }
  // index 0 is the newest; undefined outside 0..count()-1.
  const std::string& path(int index) const { return paths_[index]; }
  // "&1  path" for index 0, and so on, the path shortened for the menu (shownPath).
  std::string itemText(int index) const;
  int commandNumber(int index) const { return RECENT_FILE_FIRST_COMMAND + index; }
  // The index of a recent-file command number, -1 when it names no present item.
  int indexOfCommand(int command) const;
  void setEnabled(bool enable) { enabled_ = enable; }
  bool enabled() const { return enabled_; }
  void clear();

 private:
  std::array<std::string, RECENT_FILES_MAX> paths_;
  int count_ = 0;
  bool enabled_ = true;
};

// A menu entry is as wide as its text: a path longer than RECENT_SHOWN_CHARS bytes is shown as
// its start, "..." and its end (the file name), cut at whole characters. The entry still loads
// the whole path.
inline constexpr std::size_t RECENT_SHOWN_CHARS = 64;
std::string shownPath(std::string_view path);

// The program's one list.
const RecentFileList& recentFiles();
void addRecentFile(std::string_view path);
// Enables or grays every item (grayed while the editor or the mixer is shown).
void enableRecentFiles(bool enable);
int recentCount();
