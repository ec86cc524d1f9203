/*
 * Builds the request for an open or save dialog from settings kept between calls, runs it on the
 * active backend and hands back the chosen path. The type and default extension are set together
 * by setFileDialogExtension before a dialog is run, and both choose functions share one routine
 * that differs only in mode. The settings are plain globals without locking.
 */
#include "platform/windowing/file_dialogs.h"

#include <array>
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

bool choose(FileDialogMode mode, std::string_view directory, std::string& filePath, std::string& fileTitle) {
  FileDialogRequest request;
  request.mode = mode;
  // With remembering off, the initial directory keeps the request's own default and the caller's
  // directory is ignored.
  if (rememberPathsOn) request.initialDirectory = std::string(directory);
  request.proposedName = filePath;
  request.fileType = dialogType;
  // The setter refuses types outside 0..4, so this list is never empty here.
  request.filters = fileDialogFilters(dialogType);
  request.defaultExtension = defaultExtension;

  std::optional<std::string> chosen = windowingBackend().runFileDialog(request);
  // A zero inside a name would end it early for the system: no file of that name can be chosen.
  if (!chosen || chosen->empty() || chosen->find('\0') != std::string::npos) return false;
  // Written only once the choice is accepted, since until here filePath still holds the caller's
  // proposed name, which a cancel must leave alone.
  filePath = std::move(*chosen);
  const std::size_t slash = filePath.rfind('/');
  // "/a/b.sng" gives "b.sng"; a path without a slash is its own title.
  fileTitle = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
  return true;
}

}  // namespace

// The spans point at constant arrays that live as long as the program, so callers may keep them.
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
  // Checked before either setting changes, so a refused type leaves the earlier type and extension
  // paired.
  if (type < 0 || type >= FILE_DIALOG_TYPES) {
    messageBox("Error in set_file_dialog_extension()!", BoxIcon::Exclamation, BoxButtons::Ok);
    return false;
  }
  dialogType = type;
  defaultExtension = std::string(extension);
  return true;
}

int fileDialogType() { return dialogType; }
// A view into the stored string: copy it if it must outlast the next setFileDialogExtension or
// reset.
std::string_view fileDialogDefaultExtension() { return defaultExtension; }

void setRememberPaths(bool on) { rememberPathsOn = on; }
bool rememberPaths() { return rememberPathsOn; }

bool chooseOpenFile(std::string_view directory, std::string& filePath, std::string& fileTitle) {
  return choose(FileDialogMode::Open, directory, filePath, fileTitle);
}

bool chooseSaveFile(std::string_view directory, std::string& filePath, std::string& fileTitle) {
  return choose(FileDialogMode::Save, directory, filePath, fileTitle);
}

void rememberDir(std::string& directory, std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b.sng" gives "/a/" and "b.sng" gives "". The new string is complete before it is assigned,
  // so path may be a view of directory itself.
  directory = std::string(path.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
}

void resetFileDialogState() {
  dialogType = 0;
  defaultExtension = std::string(INITIAL_EXTENSION);
  rememberPathsOn = true;
}
