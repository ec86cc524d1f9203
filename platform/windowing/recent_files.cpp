/*
 * Keeps the list in a fixed array whose first count_ entries are in use, newest at index 0.
 * Changes made through addRecentFile and enableRecentFiles tell the active backend, which then
 * reads the list back.
 */
#include "platform/windowing/recent_files.h"

#include "platform/windowing/reset_state.h"
#include "platform/windowing/windowing_backend.h"

bool RecentFileList::add(std::string_view path) {
  for (int i = 0; i < count_; ++i)
    if (paths_[i] == path) return false;
  // In a full list the count stays at 8 and the shift below overwrites the last entry.
  if (count_ < RECENT_FILES_MAX) ++count_;
  for (int i = count_ - 1; i > 0; --i) paths_[i] = std::move(paths_[i - 1]);
  paths_[0] = std::string(path);
  return true;
}

std::string RecentFileList::itemText(int index) const {
  std::string text = "&";
  text += static_cast<char>('1' + index);
  text += "  ";
  text += shownPath(paths_[index]);
  return text;
}

namespace {
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string shownPath(std::string_view path) {
  if (path.size() <= RECENT_SHOWN_CHARS) return std::string(path);
  constexpr std::string_view GAP = "...";
  // The end carries the file name, so it gets the larger part.
  const std::size_t room = RECENT_SHOWN_CHARS - GAP.size();
  // With 61 bytes of room the head gets 20 and the tail 41: a 100-byte path shows bytes 0 to 19
  // and 59 to 99. Moving off a split character only shortens either part.
  std::size_t head = room / 3;
  std::size_t tail = path.size() - (room - head);
  while (head > 0 && isContinuationByte(path[head])) --head;
  while (tail < path.size() && isContinuationByte(path[tail])) ++tail;
  return std::string(path.substr(0, head)) + std::string(GAP) + std::string(path.substr(tail));
}

int RecentFileList::indexOfCommand(int command) const {
  // Command 3803 gives index 2, which is valid only while at least three files are listed.
  int index = command - RECENT_FILE_FIRST_COMMAND;
  return index >= 0 && index < count_ ? index : -1;
}

void RecentFileList::clear() {
  for (std::string& p : paths_) p.clear();
  count_ = 0;
  enabled_ = true;
}

namespace {
RecentFileList list;
}  // namespace

const RecentFileList& recentFiles() { return list; }

void addRecentFile(std::string_view path) {
  if (list.add(path)) windowingBackend().recentFilesChanged();
}

void enableRecentFiles(bool enable) {
  if (list.enabled() == enable) return;
  list.setEnabled(enable);
  windowingBackend().recentFilesChanged();
}

int recentCount() { return list.count(); }

void resetRecentFileState() { list.clear(); }
