// The standard open and save dialogs, set up for five kinds of file.
//
//   type 0  songs          "Song Files (*.SNG)", "All Files (*.*)"
//   type 1  MIDI import    "MIDI Files (*.MID)", "KARAOKE Files (*.KAR)", "All Files (*.*)"
//   type 2  MIDI export    "MIDI Files (*.MID)", "All Files (*.*)"
//   type 3  patterns       "Pattern Files (*.PAT)", "All Files (*.*)"
//   type 4  tracks         "Track Files (*.TRK)", "All Files (*.*)"
//
// The chosen type and default extension stay until the next setFileDialogExtension. The dialog
// itself is the active backend's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/windowing/windowing_backend.h"

inline constexpr int FILE_DIALOG_TYPES = 5;

// The filter lines of a type 0..4 (empty for any other).
std::span<const FileFilter> fileDialogFilters(int type);

// Selects the filter of `type` and the default extension for the next dialogs. Any other type
// shows "Error in set_file_dialog_extension()!" (exclamation) and changes nothing; returns
// whether the type was accepted.
bool setFileDialogExtension(int type, std::string_view defaultExtension);
int fileDialogType();
std::string_view fileDialogDefaultExtension();

// "R&emember File Paths": when on, the dialogs open in the directory they are given, otherwise
// in the current directory. On at start.
void setRememberPaths(bool on);
bool rememberPaths();

// Runs the open (the file must exist) or save (asks before replacing) dialog. `filePath` holds
// the proposed name and receives the chosen full path, of any length; `fileTitle` receives its
// file-name part. Returns false on cancel, leaving both as they were.
bool chooseOpenFile(std::string_view directory, std::string& filePath, std::string& fileTitle);
bool chooseSaveFile(std::string_view directory, std::string& filePath, std::string& fileTitle);

// Replaces `directory` with the directory part of `path`, trailing '/' included ("" when the path
// has none).
void rememberDir(std::string& directory, std::string_view path);
