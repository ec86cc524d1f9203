#include "platform/windowing/file_dialogs.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/windowing/message_box.h"
#include "platform/windowing/reset_state.h"

namespace {

constexpr std::array<FileFilter, 2> songFilters{{
    {"Song Files (*.SNG)", "*.sng"},
    {"All Files (*.*)", "*.*"},
}};
constexpr std::array<FileFilter, 3> midiImportFilters{{
    {"MIDI Files (*.MID)", "*.mid"},
    {"KARAOKE Files (*.KAR)", "*.kar"},
    {"All Files (*.*)", "*.*"},
}};
constexpr std::array<FileFilter, 2> midiExportFilters{{
    {"MIDI Files (*.MID)", "*.mid"},
    {"All Files (*.*)", "*.*"},
}};
constexpr std::array<FileFilter, 2> patternFilters{{
    {"Pattern Files (*.PAT)", "*.pat"},
    {"All Files (*.*)", "*.*"},
}};
constexpr std::array<FileFilter, 2> trackFilters{{
    {"Track Files (*.TRK)", "*.trk"},
    {"All Files (*.*)", "*.*"},
}};

constexpr std::string_view INITIAL_EXTENSION = "sng";

int dialogType = 0;
std::string defaultExtension(INITIAL_EXTENSION);
bool rememberPathsOn = true;

std::string_view zeroTerminated(std::span<const char> buffer) {
  return std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies `text` and its terminating zero into `buffer`, cut at a whole character when it is
// longer than the buffer allows.
void copyCut(std::span<char> buffer, std::string_view text) {
  if (buffer.empty()) return;
  std::size_t n = text.size();
  if (n > buffer.size() - 1) {
    n = buffer.size() - 1;
    while (n > 0 && isContinuationByte(text[n])) --n;
  }
  std::memcpy(buffer.data(), text.data(), n);
  buffer[n] = '\0';
}

bool choose(FileDialogMode mode, std::string_view directory, std::span<char> filePath,
            std::span<char> fileTitle) {
  FileDialogRequest request;
  request.mode = mode;
  if (rememberPathsOn) request.initialDirectory = std::string(directory);
  if (!filePath.empty()) request.proposedName = std::string(zeroTerminated(filePath));
  request.fileType = dialogType;
  request.filters = fileDialogFilters(dialogType);
  request.defaultExtension = defaultExtension;

  std::optional<std::string> chosen = windowingBackend().runFileDialog(request);
  if (!chosen || chosen->empty()) return false;
  // A cut path would name another file; refuse it whole.
  if (chosen->size() >= filePath.size() || chosen->find('\0') != std::string::npos) {
    messageBox("File path too long!", BoxIcon::Stop, BoxButtons::Ok);
    return false;
  }
  std::memcpy(filePath.data(), chosen->data(), chosen->size());
  filePath[chosen->size()] = '\0';
  std::size_t slash = chosen->rfind('/');
  copyCut(fileTitle, slash == std::string::npos ? std::string_view(*chosen)
                                                : std::string_view(*chosen).substr(slash + 1));
  return true;
}

}  // namespace

std::span<const FileFilter> fileDialogFilters(int type) {
  switch (type) {
    case 0: return songFilters;
    case 1: return midiImportFilters;
    case 2: return midiExportFilters;
    case 3: return patternFilters;
    case 4: return trackFilters;
    default: return {};
  }
}

bool setFileDialogExtension(int type, std::string_view extension) {
  if (type < 0 || type >= FILE_DIALOG_TYPES) {
    messageBox("Error in set_file_dialog_extension()!", BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  dialogType = type;
  defaultExtension = std::string(extension);
  return true;
}

int fileDialogType() { return dialogType; }
std::string_view fileDialogDefaultExtension() { return defaultExtension; }

void setRememberPaths(bool on) { rememberPathsOn = on; }
bool rememberPaths() { return rememberPathsOn; }

bool chooseOpenFile(std::string_view directory, std::span<char> filePath, std::span<char> fileTitle) {
  return choose(FileDialogMode::Open, directory, filePath, fileTitle);
}

bool chooseSaveFile(std::string_view directory, std::span<char> filePath, std::span<char> fileTitle) {
  return choose(FileDialogMode::Save, directory, filePath, fileTitle);
}

void rememberDir(std::span<char> directory, std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::size_t length = slash == std::string_view::npos ? 0 : slash + 1;
  if (length >= directory.size()) return;
  std::memmove(directory.data(), path.data(), length);
  directory[length] = '\0';
}

void resetFileDialogState() {
  dialogType = 0;
  defaultExtension = std::string(INITIAL_EXTENSION);
  rememberPathsOn = true;
}
